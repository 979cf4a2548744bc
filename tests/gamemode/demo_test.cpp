// Demos in the game mode: recording an attempt, replaying it, the tutorial's
// demonstrations and their hand-over to the player, and demo mode.

#include "game_mode_test_support.h"

#include "app/settings.h"
#include "foundation/file.h"
#include "gamemode/verifier.h"

using namespace GameModeTest;
using Bounzel::CCell;
using Bounzel::CDemo;
using Bounzel::SDemoRecord;

namespace {

// Exercises recording, replay and demo playback in CGameMode through the CGameModeTest fixture,
// which builds levels from text pictures, steps ticks and reads cells. The helpers here build a
// level won only by placing a mirror, a demo that places it in its first tick and then idles, and
// a writer that puts a demo file beside a level. A recording is turned on by the startup config's
// "recorddemo" key before the level starts, and is written or left alone when the modes are
// cleared. The tutorial and demo-archive tests check, in order, the seed a demo sets, its
// playback, and the hand-over to live input.
class Demos : public CGameModeTest {
protected:
    // A level that is won only with a mirror A at (4, 1): the ball runs right along row 1
    // and must be sent down to the pill at (4, 3).
    static std::string MirrorLevel() { return Level({"", "#>.......#", "", "....P"}); }
    // Its winning demo: the mirror placed in the first tick, then ticks of nothing.
    static CDemo MirrorDemo(uint32_t seed, size_t ticks) {
        CDemo demo(seed);
        // Positions are in pixels over 20-pixel cells, aimed at the cell centre: x 4 * 20 + 10 =
        // 90 and y 1 * 20 + 10 = 30 fall in cell (4, 1).
        demo.Add(SDemoRecord{SDemoRecord::kPlace, 4 * 20 + 10, 1 * 20 + 10});
        // One record per tick, so the demo lasts exactly the given number of ticks. The records
        // after the first do nothing.
        for (size_t i = 1; i < ticks; ++i) demo.Add(SDemoRecord{SDemoRecord::kNone, 300, 300});
        return demo;
    }
    void WriteDemo(const fs::path& path, const CDemo& demo) {
        Norv::CDiskFile file(Norv::CString(path.string()), Norv::kModeWriteNew);
        // Asserting inside a void helper only ends the helper, not the test that calls it.
        ASSERT_TRUE(demo.Write(file));
    }
    std::string RecordPath() const { return (root / "record.bzdemo").string(); }
    // Runs until the run ends (the stack empties); the ticks it took, or -1.
    int TicksUntilTheRunEnds(int limit) {
        return TicksUntil(limit, [&] { return game->GetModeCount() == 0; });
    }
};

}  // namespace

TEST_F(Demos, ARecordingOfAHundredTicksIsFiveHundredAndFourBytes) {
    Bounzel::GetStartupConfig().Set("recorddemo", Norv::CString(RecordPath()));
    WritePack("p", 1, EndlessLevel());
    StartPack("p");
    // Setting "recorddemo" before the pack starts is what turns the recording on.
    ASSERT_TRUE(mode->IsRecording());
    StepTicks(100);
    const uint32_t seed = mode->GetLevel().GetSeed();
    game->ClearModes();  // leaving writes the recording
    const std::string bytes = BounzelTest::ReadTextFile(RecordPath());
    // A 4-byte seed followed by 100 ticks × 5 bytes per record = 504 bytes.
    ASSERT_EQ(bytes.size(), 504u);
    // The first four bytes rebuild the seed least significant byte first; the top byte is widened
    // to 32 bits before its shift.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8 |
                  static_cast<uint8_t>(bytes[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[3])) << 24,
              seed);
}

TEST_F(Demos, AWonRecordingEndsTheRunWithZeroAndProvesTheLevel) {
    Bounzel::GetStartupConfig().Set("recorddemo", Norv::CString(RecordPath()));
    StartUserLevel(MirrorLevel());
    Click(4 * 20 + 10, 1 * 20 + 10);
    const int ticks = TicksUntilTheRunEnds(1000);
    ASSERT_GT(ticks, 0);
    EXPECT_EQ(game->GetExitCode(), CGameMode::kRecordWonExitCode);

    // The verifier plays the recording to the same end, tick for tick.
    CDemo demo;
    Norv::CDiskFile file(Norv::CString(RecordPath()), Norv::kModeRead);
    ASSERT_TRUE(demo.Read(file));
    // One record per tick played, up to and including the winning tick, so the verifier's complete
    // tick matches the count.
    EXPECT_EQ(demo.GetCount(), static_cast<size_t>(ticks));
    Bounzel::CVerifier verifier(TestResources());
    const auto result = verifier.Verify("mirror.bzlevel", Norv::CString(MirrorLevel()), demo, false);
    EXPECT_EQ(result.outcome, Bounzel::SVerifyResult::kComplete);
    EXPECT_EQ(result.tick, static_cast<uint32_t>(ticks));
}

TEST_F(Demos, ALostRecordingLeavesAnEarlierDemoAlone) {
    ASSERT_TRUE(BounzelTest::WriteTextFile(RecordPath(), "an earlier demo"));
    Bounzel::GetStartupConfig().Set("recorddemo", Norv::CString(RecordPath()));
    // The lost run leaves the existing file's text untouched.
    StartUserLevel(DoomedLevel());
    ASSERT_GT(TicksUntilTheRunEnds(1000), 0);
    EXPECT_EQ(game->GetExitCode(), CGameMode::kRecordLostExitCode);
    EXPECT_EQ(BounzelTest::ReadTextFile(RecordPath()), "an earlier demo");
}

TEST_F(Demos, ARestartStartsTheRecordingAgain) {
    Bounzel::GetStartupConfig().Set("recorddemo", Norv::CString(RecordPath()));
    StartUserLevel(EndlessLevel());
    StepTicks(50);
    EXPECT_EQ(mode->GetRecording().GetCount(), 50u);
    // A restart empties the recording and reseeds it with the level's seed, so the recording
    // starts from the level as it begins again.
    mode->RestartLevel();
    EXPECT_EQ(mode->GetRecording().GetCount(), 0u);
    EXPECT_EQ(mode->GetRecording().GetSeed(), mode->GetLevel().GetSeed());
    StepTicks(10);
    EXPECT_EQ(mode->GetRecording().GetCount(), 10u);
}

TEST_F(Demos, AReplayGivesTheSameOutcomeEveryTime) {
    // Random cells and transporters decide this level: only the demo's seed wins it.
    const std::string level = Level({"", "#>..R......#", "", "....P", "", "....T...T..P"});
    Bounzel::CVerifier verifier(TestResources());
    CDemo demo(0);
    // 2000 records keep the demo running through the whole 2000-tick limit passed to Verify.
    for (int i = 0; i < 2000; ++i) demo.Add(SDemoRecord{0, 0, 0});
    std::vector<std::string> firsts;
    for (int replay = 0; replay < 2; ++replay) {
        std::string outcomes;
        // Eight seeds give eight reports joined into one string. Two passes over the same seeds
        // must give identical strings.
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            demo.SetSeed(seed);
            outcomes += verifier.Verify("r.bzlevel", Norv::CString(level), demo, false, 2000).Report();
        }
        firsts.push_back(outcomes);
    }
    EXPECT_EQ(firsts[0], firsts[1]);

    // In the game: the replay plays the held demo from the recorded seed again. The ball
    // bounces about a random cell in a closed box, so every draw shows in the state.
    StartUserLevel(Level({"########", "#>..R..#", "########", "", "P"}));
    // Seed 5 is played once to take a reference hash after 400 ticks. Each restart followed by
    // Replay must reach the same hash after the same 400 ticks.
    demo.SetSeed(5);
    mode->PlayDemo(demo);
    StepTicks(400);
    const std::string hash = Bounzel::HashText(mode->GetLevel(), mode->GetScore());
    for (int replay = 0; replay < 2; ++replay) {
        mode->RestartLevel();
        mode->Replay();
        StepTicks(400);
        EXPECT_EQ(Bounzel::HashText(mode->GetLevel(), mode->GetScore()), hash) << "replay " << replay;
    }
}

TEST_F(Demos, TheTutorialDemonstratesThenHandsOver) {
    WritePackConfig("tutorial", "tutorial= yes\n");
    WriteLevel("tutorial", "level1.bzlevel", MirrorLevel());
    WriteDemo(root / "levels" / "tutorial" / "level1.bzdemo", MirrorDemo(3, 600));
    StartPack("tutorial");
    // With "tutorial= yes" the first level starts by playing its .bzdemo, using the demo's seed of
    // 3.
    ASSERT_TRUE(mode->IsWatching());
    EXPECT_EQ(mode->GetLevel().GetSeed(), 3u);
    StepTick();
    // While the demonstration plays, the tutorial buttons are inactive.
    for (auto* b : mode->GetTutorialButtons()->GetButtons()) EXPECT_FALSE(b->IsActive());
    EXPECT_EQ(Cell(4, 1), CCell::kMirrorA);  // the demonstration's move

    ASSERT_GT(TicksUntil(600, [&] { return TopAs<Bounzel::CTextMode>() != nullptr; }), 0);
    EXPECT_EQ(TextLines(), (std::vector<std::string>{"Easy huh?", "Now you try..."}));
    EXPECT_FALSE(mode->IsWatching());
    // At hand-over the pointer sample is set to 320,240, and the window is warped there exactly
    // once.
    EXPECT_EQ(mode->GetSample().x, 320);
    EXPECT_EQ(mode->GetSample().y, 240);
    EXPECT_EQ(std::count(display.window.begin(), display.window.end(), "warp 320,240"), 1);
    ClickAway();
    ASSERT_TRUE(GameOnTop());
    StepTick();
    // The player's turn: the level as it began, the controls back.
    EXPECT_EQ(Cell(4, 1), CCell::kBlank);
    EXPECT_EQ(mode->GetSample().source, CGameMode::kLive);
    for (auto* b : mode->GetTutorialButtons()->GetButtons()) EXPECT_TRUE(b->IsActive());
    EXPECT_TRUE(mode->IsDemoWatched(0));
}

TEST_F(Demos, WhenTheDemonstrationRunsOutThePlayerTakesOver) {
    WritePackConfig("tutorial", "tutorial= yes\n");
    WriteLevel("tutorial", "level1.bzlevel", EndlessLevel());
    WriteDemo(root / "levels" / "tutorial" / "level1.bzdemo", MirrorDemo(3, 20));
    StartPack("tutorial");
    ASSERT_TRUE(mode->IsWatching());
    // The 20 records run out, and one tick later live input takes over without any text.
    StepTicks(21);
    EXPECT_FALSE(mode->IsWatching());
    EXPECT_EQ(mode->GetSample().source, CGameMode::kLive);
    for (auto* b : mode->GetTutorialButtons()->GetButtons()) EXPECT_TRUE(b->IsActive());
    // A click at the centre of cell (7, 12) places a mirror there on the next tick.
    Click(7 * 20 + 10, 12 * 20 + 10);
    StepTick();
    EXPECT_EQ(Cell(7, 12), CCell::kMirrorA);
}

TEST_F(Demos, ALevelWhoseDemoFailsToLoadHasNoDemoToReplay) {
    WritePackConfig("tutorial", "tutorial= yes\n");
    WriteLevel("tutorial", "level1.bzlevel", EndlessLevel());
    WriteLevel("tutorial", "level2.bzlevel", EndlessLevel());
    WriteDemo(root / "levels" / "tutorial" / "level1.bzdemo", MirrorDemo(3, 20));
    // "abc" is not a readable demo, so level 2 starts with no demonstration. Replay then has
    // nothing to play, since level 1's demo is not kept.
    ASSERT_TRUE(BounzelTest::WriteTextFile(root / "levels" / "tutorial" / "level2.bzdemo", "abc"));
    StartPack("tutorial");
    ASSERT_TRUE(mode->IsWatching());
    mode->SetNextLevelIndex(1);
    StepTick();
    ASSERT_EQ(mode->GetLevelIndex(), 1);
    EXPECT_FALSE(mode->IsWatching());
    mode->Replay();
    EXPECT_FALSE(mode->IsWatching()) << "level 1's demo replayed on level 2";
    EXPECT_EQ(mode->GetDemo().GetCount(), 0u);
}

TEST_F(Demos, DemoModePlaysTheArchivesLevelAgainAndAgain) {
    // No "demo.bzlevel" exists anywhere: the level can only come from the archive.
    const fs::path archive = root / "show.bzdemo";
    {
        Norv::CDiskFile file(Norv::CString(archive.string()), Norv::kModeWriteNew);
        ASSERT_TRUE(Bounzel::WriteDemoArchive(file, MirrorLevel(), MirrorDemo(9, 30)));
    }
    // Taking a demo archive as a file argument turns on demo mode. The level, the seed 9 and the
    // demo all come from the archive.
    ASSERT_TRUE(mode->TakeFileArgument(Norv::CString(archive.string())));
    ASSERT_TRUE(mode->IsDemoMode());
    game->SetMode(mode.get());
    EXPECT_EQ(mode->GetLevel().GetBalls().GetCount(), 1u);
    EXPECT_TRUE(mode->IsWatching());
    EXPECT_EQ(mode->GetLevel().GetSeed(), 9u);
    StepTick();
    EXPECT_EQ(Cell(4, 1), CCell::kMirrorA);
    // The stream runs out before the win: the level starts again and plays again.
    StepTicks(31);
    EXPECT_EQ(Cell(4, 1), CCell::kBlank);
    EXPECT_TRUE(mode->IsWatching());
    StepTick();
    EXPECT_EQ(Cell(4, 1), CCell::kMirrorA);

    PressEscape();
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Exit Demo", "Return to Demo"}));
    ChooseMenu(CGameMode::kMenuQuit);
    // Demo mode's menu offers "Exit Demo". Choosing quit and confirming empties the mode stack.
    ChooseMenu(CGameMode::kMenuQuitYes);
    EXPECT_EQ(game->GetModeCount(), 0u);
}

TEST_F(Demos, SeveralDemoArchivesAreShownInTurn) {
    // A second level with two balls, so the ball count tells which show is on.
    const std::string twoBalls = Level({"", "#>.......#", "#>.......#", "....P"});
    const std::pair<std::string, CDemo> shows[] = {{MirrorLevel(), MirrorDemo(9, 30)}, {twoBalls, MirrorDemo(4, 20)}};
    for (size_t i = 0; i < 2; ++i) {
        const fs::path archive = root / ("show" + std::to_string(i) + ".bzdemo");
        Norv::CDiskFile file(Norv::CString(archive.string()), Norv::kModeWriteNew);
        ASSERT_TRUE(Bounzel::WriteDemoArchive(file, shows[i].first, shows[i].second));
        ASSERT_TRUE(mode->TakeFileArgument(Norv::CString(archive.string())));
    }
    ASSERT_TRUE(mode->IsDemoMode());
    game->SetMode(mode.get());
    // Each time a stream runs out, the next show starts with its own level and seed, and
    // after the last the first comes round again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const bool first = round % 2 == 0;
        EXPECT_EQ(mode->GetLevel().GetBalls().GetCount(), first ? 1u : 2u);
        EXPECT_EQ(mode->GetLevel().GetSeed(), first ? 9u : 4u);
        EXPECT_TRUE(mode->IsWatching());
        StepTick();
        EXPECT_EQ(Cell(4, 1), CCell::kMirrorA);
        // 31 ticks for the 30-record show and 21 for the 20-record one, each one past its last
        // record. Rounds 0 and 2 show the first archive, round 1 the second.
        StepTicks(first ? 31 : 21);
    }
}

TEST_F(Demos, AWonDemoModeLevelIsShownAgainWithoutMovingOn) {
    const fs::path archive = root / "show.bzdemo";
    {
        Norv::CDiskFile file(Norv::CString(archive.string()), Norv::kModeWriteNew);
        // 900 records are enough for the mirror to win.
        ASSERT_TRUE(Bounzel::WriteDemoArchive(file, MirrorLevel(), MirrorDemo(9, 900)));
    }
    ASSERT_TRUE(mode->TakeFileArgument(Norv::CString(archive.string())));
    game->SetMode(mode.get());
    ASSERT_GT(TicksUntil(900, [&] { return TopAs<Bounzel::CLevelCompleteMode>() != nullptr; }), 0);
    ClickAway();
    ASSERT_TRUE(GameOnTop());
    // After the win the same level starts again at index 0, with its pill back and the demo
    // playing.
    EXPECT_EQ(mode->GetLevelIndex(), 0);
    EXPECT_TRUE(mode->IsWatching());
    EXPECT_EQ(mode->GetLevel().GetPillsRemaining(), 1);
}

TEST_F(Demos, FileArgumentsThatAreNeitherLevelNorDemoAreIgnored) {
    // A name that is neither .bzlevel nor .bzdemo is refused. So is a .bzdemo that fails to read
    // as an archive, and demo mode stays off.
    EXPECT_FALSE(mode->TakeFileArgument("notes.txt"));
    ASSERT_TRUE(BounzelTest::WriteTextFile(root / "broken.bzdemo", "not an archive"));
    EXPECT_FALSE(mode->TakeFileArgument(Norv::CString((root / "broken.bzdemo").string())));
    EXPECT_FALSE(mode->IsDemoMode());
    // A .bzlevel name is taken and kept as the user level path exactly as given.
    EXPECT_TRUE(mode->TakeFileArgument("mine.bzlevel"));
    EXPECT_EQ(mode->GetUserLevelPath(), "mine.bzlevel");
}
