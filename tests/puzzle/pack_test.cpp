// Level packs read from a folder on disk (order, demos, proofs, backgrounds, music, and
// the damage a hand-made pack can have), the play list, and progress in the user
// document written and read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/scratch_folder.h"
#include "puzzle/pack.h"
#include "puzzle/simulation.h"
#include "puzzle_test_util.h"

using namespace Bounzel;
using namespace BounzelTest;

namespace {

namespace fs = std::filesystem;

class PackTest : public ::testing::Test {
protected:
    // Writes a file under the scratch levels folder, making its folders.
    void Put(const std::string& path, const std::string& text = "") {
        // An ASSERT inside a helper only ends the helper, so the test carries on after a failed
        // write.
        ASSERT_TRUE(WriteTextFile(scratch / path, text));
    }
    Norv::CDiskDrive& Drive() {
        // The drive is made on first use, rooted at the scratch folder. Because it is declared
        // after the scratch folder, it is destroyed before the folder.
        if (!drive) drive = std::make_unique<Norv::CDiskDrive>(Norv::CString(scratch.Path().string().c_str()));
        return *drive;
    }
    // Turns pack names into std::string so whole lists can be compared with EXPECT_EQ.
    static std::vector<std::string> Names(const std::vector<Norv::CString>& a) {
        std::vector<std::string> out;
        for (const auto& s : a) out.emplace_back(s.View());
        return out;
    }

    CScratchFolder scratch{"bounzel_pack"};
    std::unique_ptr<Norv::CDiskDrive> drive;
};

// A ball in row 3, column 1 and a pill in column 3.
const std::string kPlayable = LevelText({{3, "_,ball,_,pill"}});

}  // namespace

TEST_F(PackTest, LevelsPlayInNaturalOrderWithTheirDemosAndProofs) {
    Put("Sample/pack.cfg", "tutorial= Yes\n");
    // The names cover mixed case, a double dot, a bare "bzlevel" with no dot, a text file and a
    // demo file, so that only true level files are kept.
    for (const char* name : {"level10.bzlevel", "level2.bzlevel", "Level1.BZLEVEL", "a.b.bzlevel", "bzlevel",
                             "notes.txt", "level1.bzdemo"})
        Put(std::string("Sample/") + name, kPlayable);
    Put("Sample/folder.bzlevel/inside.bzlevel", kPlayable);  // a folder is no level
    CPack pack;
    ASSERT_TRUE(pack.Load(Drive(), "Sample"));
    EXPECT_TRUE(pack.IsTutorial());
    EXPECT_EQ(Names(pack.GetLevelFiles()),
              (std::vector<std::string>{"a.b.bzlevel", "Level1.BZLEVEL", "level2.bzlevel", "level10.bzlevel"}));
    EXPECT_EQ(pack.GetLevelPath(3), "/Sample/level10.bzlevel");
    // "a.b.bzlevel" has the stem "a", so its demo is a.bzdemo.
    EXPECT_EQ(pack.GetDemoPath(0), "/Sample/a.bzdemo");  // the stem ends at the first dot
    EXPECT_EQ(pack.GetDemoPath(1), "/Sample/Level1.bzdemo");
    EXPECT_EQ(pack.GetProofPath(2, false), "/Sample/proofs/level2.bzdemo");
    EXPECT_EQ(pack.GetProofPath(2, true), "/Sample/proofs/level2.kid.bzdemo");
    // −1 and 4 are just outside the four levels, and each path lookup gives an empty string for
    // them.
    for (int outside : {-1, 4}) {
        EXPECT_TRUE(pack.GetLevelPath(outside).IsEmpty());
        EXPECT_TRUE(pack.GetDemoPath(outside).IsEmpty());
        EXPECT_TRUE(pack.GetProofPath(outside, false).IsEmpty());
    }
    // Loading leaves the drive where it was.
    EXPECT_EQ(Drive().GetCurrentDir(), "/");
}

TEST_F(PackTest, BackgroundsAndSoundtracksAreTakenInTurn) {
    Put("Music/pack.cfg", "tutorial= no\n");
    Put("Music/one.bzlevel", kPlayable);
    // Only .png files are backgrounds, whatever the case of the extension, and ".png" itself
    // counts.
    for (const char* name : {"backgrounds/sky10.png", "backgrounds/sky2.PNG", "backgrounds/sky1.png",
                             "backgrounds/readme.txt", "backgrounds/.png", "soundtracks/b.mp3", "soundtracks/a.mp3"})
        Put(std::string("Music/") + name);
    CPack pack;
    ASSERT_TRUE(pack.Load(Drive(), "Music"));
    EXPECT_FALSE(pack.IsTutorial());
    EXPECT_EQ(Names(pack.GetBackgrounds()), (std::vector<std::string>{".png", "sky1.png", "sky2.PNG", "sky10.png"}));
    EXPECT_EQ(pack.GetBackgroundPath(1), "/Music/backgrounds/sky1.png");
    // Indexes wrap: 5 of 4 backgrounds is 5 % 4 = 1, which is sky1.png.
    EXPECT_EQ(pack.GetBackgroundPath(5), "/Music/backgrounds/sky1.png");
    EXPECT_EQ(pack.GetSoundtrackPath(0), "/Music/soundtracks/a.mp3");
    // 9 of 2 soundtracks is 9 % 2 = 1, the second name in order, b.mp3.
    EXPECT_EQ(pack.GetSoundtrackPath(9), "/Music/soundtracks/b.mp3");

    Put("Bare/pack.cfg", "tutorial= no\n");
    Put("Bare/one.bzlevel", kPlayable);
    // Loading a second pack into the same object must drop the first pack's lists, as the empty
    // paths below show.
    ASSERT_TRUE(pack.Load(Drive(), "Bare"));
    EXPECT_TRUE(pack.GetBackgroundPath(0).IsEmpty());  // the game's own background then
    EXPECT_TRUE(pack.GetSoundtrackPath(0).IsEmpty());  // the music plays on
}

TEST_F(PackTest, DamagedPacksPlayAsFarAsTheyCan) {
    // A check that loads each level as the game would: the broken one is left out.
    CPack::FLevelCheck loads = [](Norv::CFile& file) {
        // Loads each level as the game would, so the level with an unknown tile is refused by this
        // check.
        std::vector<uint8_t> bytes;
        CSimulation sim;
        return file.ReadAll(bytes) &&
               sim.LoadLevel(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    };
    Put("NoCfg/level1.bzlevel", kPlayable);
    // The key "Tutorial" is accepted despite its case, but "maybe" reads as no.
    Put("OddKeys/pack.cfg", "colour= red\nTutorial= maybe\n");
    Put("OddKeys/level1.bzlevel", kPlayable);
    // The stray brace stops reading, yet "tutorial= yes" was read first and still counts.
    Put("Garbled/pack.cfg", "tutorial= yes\n}\n");
    Put("Garbled/level1.bzlevel", kPlayable);
    Put("Empty/pack.cfg", "tutorial= no\n");
    Put("Broken/pack.cfg", "tutorial= no\n");
    Put("Broken/level1.bzlevel", kPlayable);
    Put("Broken/level2.bzlevel", LevelText({{3, "_,teleporter"}}));
    Put("Broken/level3.bzlevel", kPlayable);
    Put("Many/pack.cfg", "tutorial= no\n");
    // Twelve levels, two more than a pack plays.
    for (int i = 1; i <= 12; ++i) Put("Many/level" + std::to_string(i) + ".bzlevel", kPlayable);

    struct SCase {
        const char* pack;
        bool loads, tutorial;
        int levels;
        std::vector<std::string> log;
    } cases[] = {
        {"NoCfg", true, false, 1, {"Pack \"NoCfg\" has no pack.cfg; played as an ordinary pack"}},
        {"OddKeys",
         true,
         false,
         1,
         {"pack.cfg has the key \"colour\", which packs do not use", "\"tutorial\" is \"maybe\", which reads as no"}},
        {"Garbled", true, true, 1, {"pack.cfg cannot be read to its end; what was read is used"}},
        {"Empty", true, false, 0, {"Pack \"Empty\" has no level it can play"}},
        {"Broken", true, false, 2, {"the level \"level2.bzlevel\" does not load; left out"}},
        {"Many", true, false, 10, {"has 2 more levels than the 10 a pack plays"}},
        {"Missing", false, false, 0, {"Pack \"Missing\": its folder cannot be entered"}},
        {"../Many", false, false, 0, {"not a name a pack folder can have"}},
        {"", false, false, 0, {"not a name a pack folder can have"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pack);
        CLogCapture log;
        CPack pack;
        // Every case that uses the check, failures included, must leave the drive at its root.
        EXPECT_EQ(pack.Load(Drive(), c.pack, loads), c.loads);
        EXPECT_EQ(pack.IsTutorial(), c.tutorial);
        EXPECT_EQ(pack.GetLevelCount(), c.levels);
        for (const std::string& line : c.log) EXPECT_TRUE(log.Contains(line)) << log.Text();
        EXPECT_EQ(Drive().GetCurrentDir(), "/");
    }
    CPack many;
    ASSERT_TRUE(many.Load(Drive(), "Many"));
    // Natural order makes level10 the tenth level kept, at index 9.
    EXPECT_EQ(many.GetLevelPath(9), "/Many/level10.bzlevel");
    CPack broken;
    ASSERT_TRUE(broken.Load(Drive(), "Broken", loads));
    // With level2 left out, level3 moves up to index 1.
    EXPECT_EQ(broken.GetLevelPath(1), "/Broken/level3.bzlevel");
}

TEST_F(PackTest, TheLevelSelectListsOrdinaryPacksInNaturalOrder) {
    Put("tutorial/pack.cfg", "tutorial= yes\n");
    Put("Pack 10/pack.cfg", "tutorial= no\n");
    // "Not a pack" has no pack.cfg and "stray.bzlevel" is a file, so neither is listed.
    Put("Pack 9/pack.cfg", "\n");  // no key "tutorial": an ordinary pack
    Put("Not a pack/level1.bzlevel", kPlayable);
    Put("stray.bzlevel", kPlayable);
    EXPECT_EQ(Names(ListPacks(Drive())), (std::vector<std::string>{"Pack 9", "Pack 10"}));
    // Passing true adds the tutorial pack, which this list shows after "Pack 10".
    EXPECT_EQ(Names(ListPacks(Drive(), true)), (std::vector<std::string>{"Pack 9", "Pack 10", "tutorial"}));
}

TEST(PlayList, OrdinalsAndTheNextPackWrapAround) {
    const std::vector<Norv::CString> list{"Ice", "Fireworks", "Slime"};
    // Names match without regard to case.
    EXPECT_EQ(FindPackOrdinal(list, "fireworks"), 1);
    EXPECT_EQ(FindPackOrdinal(list, "Slime"), 2);
    // An unknown name gives 0, the same as the first pack.
    EXPECT_EQ(FindPackOrdinal(list, "Elsewhere"), 0);
    EXPECT_EQ(NextPackName(list, "Ice"), "Fireworks");
    EXPECT_EQ(NextPackName(list, "SLIME"), "Ice");            // after the last comes the first
    EXPECT_EQ(NextPackName(list, "Elsewhere"), "Fireworks");  // as if it were the first
    EXPECT_EQ(NextPackName({"Solo"}, "Solo"), "Solo");
    // An empty list has no next pack.
    EXPECT_TRUE(NextPackName({}, "Solo").IsEmpty());
}

TEST(Progress, CompletedLevelsNeverGoDown) {
    Norv::CConfig user;
    EXPECT_EQ(GetCompletedLevels(user, "Fireworks"), 0);
    // Recording level 0 on a fresh document changes nothing, so it returns false.
    EXPECT_FALSE(RecordLevelReached(user, "Fireworks", 0));
    EXPECT_TRUE(RecordLevelReached(user, "Fireworks", 3));
    EXPECT_FALSE(RecordLevelReached(user, "Fireworks", 1));  // an earlier level replayed
    EXPECT_EQ(GetCompletedLevels(user, "fireworks"), 3);
    EXPECT_EQ(user.GetString("levels.Fireworks.completed"), "3");
    // A negative value written by hand reads as 0.
    user.Set("levels.Hand.completed", "-4");
    EXPECT_EQ(GetCompletedLevels(user, "Hand"), 0);
    // Progress is read and written by absolute key, whatever frame the document is in.
    user.PushFrame("sound");
    EXPECT_TRUE(RecordLevelReached(user, "Fireworks", 4));
    user.PopFrame();
    EXPECT_EQ(GetCompletedLevels(user, "Fireworks"), 4);
}

TEST(Progress, UnlocksSurviveAReloadWhateverOrderThePacksWereFinishedIn) {
    // Each order unlocks mini-games 1..3 in a different sequence, some only partly.
    const std::vector<std::vector<int>> orders = {{3}, {3, 1}, {2, 1}, {1, 2, 3}, {2}, {1, 3, 2}};
    for (const auto& order : orders) {
        std::string trace;
        for (int n : order) trace += std::to_string(n) + " ";
        SCOPED_TRACE(trace);
        Norv::CConfig user;
        // An unrelated key means the document holds more than progress.
        user.Set("depth", 32);
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_TRUE(UnlockMiniGame(user, order[i]));
            EXPECT_TRUE(RecordLevelReached(user, "Pack " + std::to_string(order[i]), static_cast<int>(i) + 1));
            // Saved after every change, as the game does, and read back each time.
            Norv::CMemFile saved("user.cfg", Norv::kModeReadWriteNew);
            // Each step writes the document to memory and reads it back, and the next step builds
            // on the copy that was read.
            ASSERT_TRUE(user.Write(saved, true, false));
            saved.Seek(0, Norv::kSeekSet);
            Norv::CConfig reloaded;
            ASSERT_TRUE(reloaded.Read(saved));
            // The games unlocked so far are the first i + 1 entries of the order, and only those
            // may read as unlocked.
            const std::set<int> done(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            for (int n = 1; n <= 3; ++n) EXPECT_EQ(IsMiniGameUnlocked(reloaded, n), done.count(n) == 1) << n;
            EXPECT_EQ(GetCompletedLevels(reloaded, "Pack " + std::to_string(order[i])), static_cast<int>(i) + 1);
            user = reloaded;
        }
        EXPECT_FALSE(UnlockMiniGame(user, order.front()));  // already unlocked: nothing to save
    }
    Norv::CConfig user;
    // Game 0 can neither be unlocked nor read as unlocked.
    EXPECT_FALSE(UnlockMiniGame(user, 0));
    EXPECT_FALSE(IsMiniGameUnlocked(user, 0));
}
