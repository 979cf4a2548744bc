// The verifier: a level played headless with a demo, exactly as the game plays it.

#include "game_mode_test_support.h"

#include "gamemode/verifier.h"

using namespace GameModeTest;
using Bounzel::CDemo;
using Bounzel::CVerifier;
using Bounzel::SDemoRecord;
using Bounzel::SVerifyResult;

namespace {

class Verifier : public ::testing::Test {
protected:
    SVerifyResult Verify(const std::string& level, const CDemo& demo, uint32_t ticks = CVerifier::kDefaultTicks,
                         bool kid = false) {
        return verifier.Verify("test.bzlevel", Norv::CString(level), demo, kid, ticks);
    }
    // A demo of n ticks with one action at a tick (1 is the first).
    static CDemo Demo(uint32_t seed, size_t n, size_t at = 0, SDemoRecord action = {}) {
        CDemo demo(seed);
        for (size_t t = 1; t <= n; ++t) demo.Add(t == at ? action : SDemoRecord{0, 600, 400});
        return demo;
    }
    static SDemoRecord PlaceAt(int cx, int cy) {
        return SDemoRecord{SDemoRecord::kPlace, static_cast<uint16_t>(cx * 20 + 10), static_cast<uint16_t>(cy * 20 + 10)};
    }

    BounzelTest::CLogCapture log;
    CVerifier verifier{TestResources()};
};

}  // namespace

TEST(VerifierHash, Sha1OfKnownTexts) {
    EXPECT_EQ(Bounzel::Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Bounzel::Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST_F(Verifier, HashTextListsCellsBallsPillsAndScore) {
    CGameMode mode(TestResources());
    mode.SetHeadless(true);
    mode.SetUserLevelFromMemory("t.bzlevel", Norv::CString(Level({"#", ".>", "", "..P"})));
    mode.Start();
    const std::string text = Bounzel::HashText(mode.GetLevel(), 7);
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), 24u + 1 + 1 + 2);
    EXPECT_EQ(lines[0].substr(0, 4), "2,0,");
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), 31);
    EXPECT_EQ(lines[3].substr(0, 6), "0,0,11");
    EXPECT_EQ(lines[24], "balls 1");
    // The ball at the centre of cell (1, 1): pixel (30, 30), moving right at speed 2.
    EXPECT_EQ(lines[25], "60 60 1 2 0");
    EXPECT_EQ(lines[26], "pills 1");
    EXPECT_EQ(lines[27], "score 7");
    mode.End();
}

TEST_F(Verifier, ThreeOutcomes) {
    const SVerifyResult complete = Verify(EasyLevel(), Demo(1, 0));
    EXPECT_EQ(complete.outcome, SVerifyResult::kComplete);
    EXPECT_EQ(complete.pills, 0);
    EXPECT_EQ(complete.score, 10);
    EXPECT_EQ(complete.Report().substr(0, 17), "complete at tick ");
    EXPECT_EQ(complete.hash.size(), 40u);

    const SVerifyResult lost = Verify(DoomedLevel(), Demo(1, 5));
    EXPECT_EQ(lost.outcome, SVerifyResult::kLifeLost);
    EXPECT_EQ(lost.pills, 1);
    EXPECT_EQ(lost.Report().substr(0, 18), "life lost at tick ");

    const SVerifyResult running = Verify(EndlessLevel(), Demo(1, 5), 500);
    EXPECT_EQ(running.outcome, SVerifyResult::kRunning);
    EXPECT_EQ(running.Report(), "running after 500 ticks\npills 1\nscore 0\nhash " + running.hash + "\n");
}

TEST_F(Verifier, OutcomeTicksAreThoseOfTheGame) {
    // The game posts the completion 1.5 s after the last pill and the loss 1 s after the
    // last ball; the verifier reports the tick it arrived in.
    Bounzel::CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(EasyLevel()));
    sim.RunUntilOver(1000);
    EXPECT_EQ(Verify(EasyLevel(), Demo(1, 0)).tick, sim.GetCompleteShownTick());
    ASSERT_TRUE(sim.LoadLevel(DoomedLevel()));
    sim.RunUntilOver(1000);
    EXPECT_EQ(Verify(DoomedLevel(), Demo(1, 0)).tick, sim.GetLifeLostTick());
}

TEST_F(Verifier, AnEditedDemoDoesNotProveTheLevel) {
    // Won only with a mirror at (4, 1) sending the ball down to the pill.
    const std::string level = Level({"", "#>.......#", "", "....P"});
    const CDemo proof = Demo(1, 10, 1, PlaceAt(4, 1));
    EXPECT_EQ(Verify(level, proof).outcome, SVerifyResult::kComplete);
    struct SEdit {
        const char* what;
        CDemo demo;
    };
    const SEdit edits[] = {
        {"the move one cell off", Demo(1, 10, 1, PlaceAt(5, 1))},
        {"the move too late", Demo(1, 200, 150, PlaceAt(4, 1))},
        {"the move taken out", Demo(1, 10)},
        {"a switch before the move", [] {
             CDemo d(1);
             d.Add(SDemoRecord{SDemoRecord::kSwitch, 0, 0});
             d.Add(PlaceAt(4, 1));
             return d;
         }()},
    };
    for (const SEdit& e : edits)
        EXPECT_NE(Verify(level, e.demo, 3000).outcome, SVerifyResult::kComplete) << e.what;
}

TEST_F(Verifier, ADifferentlySeededDemoDoesNotProveASeededLevel) {
    // A random cell decides where the ball goes: only some seeds bring it to the pill.
    const std::string level = Level({"", "#>..R", "", "....P", "", "", "", "", "", "K"});
    std::vector<uint32_t> winning, losing;
    for (uint32_t seed = 1; seed <= 40; ++seed)
        (Verify(level, Demo(seed, 0), 3000).outcome == SVerifyResult::kComplete ? winning : losing).push_back(seed);
    ASSERT_FALSE(winning.empty());
    ASSERT_FALSE(losing.empty());
    CDemo demo = Demo(winning.front(), 0);
    EXPECT_EQ(Verify(level, demo, 3000).outcome, SVerifyResult::kComplete);
    demo.SetSeed(losing.front());
    EXPECT_NE(Verify(level, demo, 3000).outcome, SVerifyResult::kComplete);
}

TEST_F(Verifier, KidModeIsPlayedAsKids) {
    // A speed-up lane: at top speed a ball ricochets off the mirror instead of turning,
    // and kid mode's top speed is lower.
    const std::string level = Level({"", "#>+++++++A", "", "", "", "", "", "", "", "P"});
    const SVerifyResult normal = Verify(level, Demo(1, 0), 3000, false);
    const SVerifyResult kid = Verify(level, Demo(1, 0), 3000, true);
    EXPECT_NE(normal.hash, kid.hash);
}

TEST_F(Verifier, TraceGivesEveryTicksHash) {
    std::vector<std::pair<uint32_t, std::string>> trace;
    const SVerifyResult result = verifier.Verify(
        "t.bzlevel", Norv::CString(EasyLevel()), Demo(1, 0), false, CVerifier::kDefaultTicks,
        [&](uint32_t tick, const std::string& hash) { trace.emplace_back(tick, hash); });
    ASSERT_EQ(trace.size(), result.tick);
    EXPECT_EQ(trace.front().first, 1u);
    EXPECT_EQ(trace.back().second, result.hash);
    EXPECT_NE(trace.front().second, trace.back().second);
}

TEST_F(Verifier, ABrokenLevelIsPlayedAsTheEmptyLevel) {
    const SVerifyResult result = Verify("map=\n{\n\trows=\n\t{\n\t\t#0= \"nosuchtile\"\n\t}\n}\n", Demo(1, 0));
    EXPECT_EQ(result.outcome, SVerifyResult::kLifeLost);
    EXPECT_TRUE(log.Contains("nosuchtile"));
}
