// The real executable: the verifier's command, and demo recording in the game, on the
// generated art of the staged game folder.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "puzzle/demo.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;
using Bounzel::CDemo;
using Bounzel::SDemoRecord;

namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A level in the generated tiles' names from a picture: # block, P pill, > ball going
// right, R random, K ball killer, A mirror a.
std::string Level(const std::vector<std::string>& rows) {
    std::string text = "properties=\n{\n\ttitle= Test\n}\nmap=\n{\n\trows=\n\t{\n";
    for (size_t y = 0; y < rows.size(); ++y) {
        std::string row;
        for (size_t x = 0; x < rows[y].size(); ++x) {
            if (x) row += ',';
            switch (rows[y][x]) {
            case '#': row += "block1"; break;
            case 'P': row += "pill"; break;
            case '>': row += "ball:direction right"; break;
            case 'R': row += "random"; break;
            case 'K': row += "ballkiller"; break;
            case 'A': row += "mirror a"; break;
            default: row += "_"; break;
            }
        }
        text += "\t\t#" + std::to_string(y) + "= \"" + row + "\"\n";
    }
    return text + "\t}\n}\n";
}

// Won only with a mirror A at (4, 1): the ball must be sent down to the pill.
const std::vector<std::string> kMirrorLevel = {"", "#>.......#", "", "....P"};

CDemo MirrorDemo(uint32_t seed, bool withMove = true) {
    CDemo demo(seed);
    if (withMove) demo.Add(SDemoRecord{SDemoRecord::kPlace, 4 * 20 + 10, 1 * 20 + 10});
    for (int i = 0; i < 20; ++i) demo.Add(SDemoRecord{0, 300, 300});
    return demo;
}

class GameExecutable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.Path().empty()); }

    struct SRun {
        int status = -1;
        std::string out, err;
    };
    // Runs the game of the staged folder from the scratch folder.
    SRun Run(const std::vector<std::string>& args, const fs::path& executable = BOUNZEL_EXECUTABLE) {
        const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
        std::string command = "cd " + Quote(scratch.Path().string()) + " && env SDL_VIDEODRIVER=dummy " +
                              "SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + Quote((scratch / "xdg").string()) + " " +
                              Quote(executable.string());
        for (const auto& a : args) command += " " + Quote(a);
        command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
        const int status = std::system(command.c_str());
        SRun run;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
        run.out = BounzelTest::ReadTextFile(out);
        run.err = BounzelTest::ReadTextFile(err);
        return run;
    }
    std::string WriteLevel(const std::string& name, const std::vector<std::string>& rows) {
        const fs::path path = scratch / name;
        EXPECT_TRUE(BounzelTest::WriteTextFile(path, Level(rows)));
        return path.string();
    }
    std::string WriteDemo(const std::string& name, const CDemo& demo) {
        const fs::path path = scratch / name;
        fs::create_directories(path.parent_path());
        Norv::CDiskFile file(Norv::CString(path.string()), Norv::kModeWriteNew);
        EXPECT_TRUE(demo.Write(file));
        return path.string();
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    BounzelTest::CScratchFolder scratch{"bounzel_gamemode_run"};
};

}  // namespace

TEST_F(GameExecutable, VerifierReportsTheThreeOutcomes) {
    const std::string mirror = WriteLevel("mirror.bzlevel", kMirrorLevel);
    const std::string proof = WriteDemo("mirror.bzdemo", MirrorDemo(1));

    SRun won = Run({"-verify", mirror, "-demo", proof});
    EXPECT_EQ(won.status, 0) << won.err;
    auto lines = Lines(won.out);
    ASSERT_EQ(lines.size(), 4u) << won.out;
    EXPECT_EQ(lines[0].rfind("complete at tick ", 0), 0u);
    EXPECT_EQ(lines[1], "pills 0");
    EXPECT_EQ(lines[2].rfind("score ", 0), 0u);
    EXPECT_EQ(lines[3].size(), 5u + 40u);

    // The same demo without its move: the ball runs to and fro for ever.
    SRun running = Run({"-verify", mirror, "-demo", WriteDemo("idle.bzdemo", MirrorDemo(1, false)), "-ticks", "700"});
    EXPECT_EQ(running.status, 1);
    EXPECT_EQ(Lines(running.out)[0], "running after 700 ticks");

    const std::string doomed = WriteLevel("doomed.bzlevel", {"", ">..K", "", "P"});
    SRun lost = Run({"-verify", doomed, "-demo", proof});
    EXPECT_EQ(lost.status, 1);
    EXPECT_EQ(Lines(lost.out)[0].rfind("life lost at tick ", 0), 0u);
    EXPECT_EQ(Lines(lost.out)[1], "pills 1");

    // -trace: every tick's number and hash, then the same four lines.
    SRun traced = Run({"-verify", mirror, "-demo", proof, "-trace"});
    const auto traceLines = Lines(traced.out);
    ASSERT_GT(traceLines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(traceLines.end() - 4, traceLines.end()), lines);
    EXPECT_EQ(traceLines[0].rfind("1 ", 0), 0u);
    EXPECT_EQ(traceLines[traceLines.size() - 5].substr(traceLines[traceLines.size() - 5].find(' ') + 1),
              lines[3].substr(5));
}

TEST_F(GameExecutable, VerifierRefusesADifferentlySeededOrEditedDemo) {
    // A random cell decides: up or right into a killer, down to the pill, left back again.
    const std::string level = WriteLevel("random.bzlevel", {"....K", "#>..R.K", "", "....P"});
    int won = -1, lostSeed = -1;
    for (uint32_t seed = 1; seed <= 12 && (won < 0 || lostSeed < 0); ++seed) {
        const SRun run = Run({"-verify", level, "-demo", WriteDemo("seed.bzdemo", MirrorDemo(seed, false))});
        (run.status == 0 ? won : lostSeed) = static_cast<int>(seed);
    }
    ASSERT_GT(won, 0);
    ASSERT_GT(lostSeed, 0);
    // The proof, then the proof with another seed.
    EXPECT_EQ(Run({"-verify", level, "-demo", WriteDemo("p.bzdemo", MirrorDemo(static_cast<uint32_t>(won), false))})
                  .status,
              0);
    EXPECT_EQ(Run({"-verify", level, "-demo", WriteDemo("p.bzdemo", MirrorDemo(static_cast<uint32_t>(lostSeed), false))})
                  .status,
              1);
    // An edited proof of the mirror level: the move one cell off.
    const std::string mirror = WriteLevel("mirror.bzlevel", kMirrorLevel);
    CDemo edited(1);
    edited.Add(SDemoRecord{SDemoRecord::kPlace, 5 * 20 + 10, 1 * 20 + 10});
    EXPECT_EQ(Run({"-verify", mirror, "-demo", WriteDemo("edited.bzdemo", edited), "-ticks", "3000"}).status, 1);
}

TEST_F(GameExecutable, VerifierTakesADemoArchiveAloneAndRefusesBadFiles) {
    const std::string mirror = WriteLevel("mirror.bzlevel", kMirrorLevel);
    const fs::path archive = scratch / "show.bzdemo";
    {
        Norv::CDiskFile file(Norv::CString(archive.string()), Norv::kModeWriteNew);
        ASSERT_TRUE(Bounzel::WriteDemoArchive(file, BounzelTest::ReadTextFile(mirror), MirrorDemo(1)));
    }
    EXPECT_EQ(Run({"-verify", archive.string()}).status, 0);

    ASSERT_TRUE(BounzelTest::WriteTextFile(scratch / "short.bzdemo", "abc"));
    SRun shortDemo = Run({"-verify", mirror, "-demo", (scratch / "short.bzdemo").string()});
    EXPECT_EQ(shortDemo.status, 2);
    EXPECT_NE(shortDemo.err.find("short.bzdemo"), std::string::npos) << shortDemo.err;
    EXPECT_EQ(shortDemo.out, "");

    SRun missing = Run({"-verify", mirror, "-demo", (scratch / "nothing.bzdemo").string()});
    EXPECT_EQ(missing.status, 2);
    SRun noDemo = Run({"-verify", mirror});
    EXPECT_EQ(noDemo.status, 2);
    EXPECT_NE(noDemo.err.find("-demo"), std::string::npos);
    SRun plainAlone = Run({"-verify", WriteDemo("plain.bzdemo", MirrorDemo(1))});
    EXPECT_EQ(plainAlone.status, 2);
    EXPECT_EQ(Run({"-verify", mirror, "-demo", archive.string(), "-ticks", "0"}).status, 2);
}

TEST_F(GameExecutable, VerifierChecksAPackAgainstItsProofs) {
    const fs::path pack = scratch / "packs" / "mine";
    ASSERT_TRUE(BounzelTest::WriteTextFile(pack / "level1.bzlevel", Level(kMirrorLevel)));
    ASSERT_TRUE(BounzelTest::WriteTextFile(pack / "level2.bzlevel", Level({"", "#>..P..#"})));
    WriteDemo("packs/mine/proofs/level1.bzdemo", MirrorDemo(1));
    WriteDemo("packs/mine/proofs/level1.kid.bzdemo", MirrorDemo(2));
    WriteDemo("packs/mine/proofs/level2.bzdemo", MirrorDemo(1, false));
    WriteDemo("packs/mine/proofs/level2.kid.bzdemo", MirrorDemo(1, false));
    SRun all = Run({"-verify", pack.string()});
    EXPECT_EQ(all.status, 0) << all.out << all.err;
    const auto lines = Lines(all.out);
    ASSERT_EQ(lines.size(), 4u) << all.out;
    EXPECT_EQ(lines[0].rfind("level1.bzlevel normal proofs/level1.bzdemo: complete at tick ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("level1.bzlevel kid proofs/level1.kid.bzdemo: complete at tick ", 0), 0u) << lines[1];

    // A proof that no longer wins, and a missing one, fail the pack.
    WriteDemo("packs/mine/proofs/level1.bzdemo", MirrorDemo(1, false));
    fs::remove(pack / "proofs" / "level2.kid.bzdemo");
    SRun broken = Run({"-verify", pack.string(), "-ticks", "2000"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.out.find("level1.bzlevel normal proofs/level1.bzdemo: running after 2000 ticks"),
              std::string::npos)
        << broken.out;
    EXPECT_NE(broken.out.find("level2.bzlevel kid: no proof (proofs/level2.kid.bzdemo)"), std::string::npos);
}

TEST_F(GameExecutable, RecordingADemoInTheGame) {
    // A game folder of its own with the generated art, read from its folders.
    const fs::path game = scratch / "game";
    fs::create_directories(game);
    fs::copy_file(BOUNZEL_EXECUTABLE, game / "bounzel");
    fs::create_directory_symlink(fs::path(BOUNZEL_GAME_DIR) / "assets", game / "assets");
    const std::string won = WriteLevel("won.bzlevel", {"", "#>..P..#"});
    const std::string lost = WriteLevel("lost.bzlevel", {"", ">..K", "", "P"});
    const std::string demo = (scratch / "recorded.bzdemo").string();

    // Won: the run ends with 0 and the demo proves the level. The level and the demo are
    // named from where the game is started (it then runs from its own folder).
    SRun recordWon = Run({"-disablearchive", "yes", "-recorddemo", "recorded.bzdemo", "won.bzlevel"}, game / "bounzel");
    EXPECT_EQ(recordWon.status, 0);
    ASSERT_TRUE(fs::exists(demo));
    EXPECT_FALSE(fs::exists(game / "recorded.bzdemo"));
    EXPECT_EQ((fs::file_size(demo) - 4) % 5, 0u);
    EXPECT_EQ(Run({"-verify", won, "-demo", demo}).status, 0);

    // Lost: the run ends with 1 and the demo already there stays as it was.
    const auto before = BounzelTest::ReadTextFile(demo);
    SRun recordLost = Run({"-disablearchive", "yes", "-recorddemo", demo, lost}, game / "bounzel");
    EXPECT_EQ(recordLost.status, 1);
    EXPECT_EQ(BounzelTest::ReadTextFile(demo), before);
    EXPECT_NE(BounzelTest::ReadTextFile(game / "logs" / "bounzel.log").find("The recorded attempt was lost"),
              std::string::npos);
}

TEST_F(GameExecutable, CheckCommandExitsByWhatItFinds) {
    SRun clean = Run({"-check", WriteLevel("mirror.bzlevel", kMirrorLevel), "-ticks", "2000"});
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("Pills: 1, worth 10 points"), std::string::npos) << clean.out;
    EXPECT_NE(clean.out.find("Problems: none"), std::string::npos) << clean.out;

    // Won with no input: a problem, so a non-zero status.
    SRun won = Run({"-check", WriteLevel("easy.bzlevel", {"", ">.P..#"})});
    EXPECT_EQ(won.status, 1) << won.out;
    EXPECT_NE(won.out.find("completes with no input"), std::string::npos) << won.out;

    // A level that does not load, and one that is not there.
    const fs::path broken = scratch / "broken.bzlevel";
    ASSERT_TRUE(BounzelTest::WriteTextFile(broken, "map=\n{\n\trows=\n\t{\n\t\t#2= \"_,_,wobble\"\n\t}\n}\n"));
    SRun refused = Run({"-check", broken.string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.out.find("row 2, column 2"), std::string::npos) << refused.out;
    EXPECT_EQ(Run({"-check", (scratch / "missing.bzlevel").string()}).status, 2);
}
