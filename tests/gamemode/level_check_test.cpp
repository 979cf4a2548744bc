// The level check: what it finds in a level, on the standard headless tiles.

#include "game_mode_test_support.h"

#include "gamemode/level_check.h"

using namespace GameModeTest;
using Bounzel::CheckLevel;
using Bounzel::SLevelCheck;

namespace {

// The puzzle tests' legend, and "5" a pill worth 50.
std::string Picture(const std::vector<std::string>& rows) {
    return BounzelTest::LevelPicture(rows, {{'5', "pill50"}});
}

SLevelCheck Check(const std::string& level, uint32_t ticks = 3000) {
    return CheckLevel(TestResources(), "test.bzlevel", Norv::CString(level), false, ticks);
}

bool HasProblemAt(const SLevelCheck& check, int x, int y) {
    for (const auto& p : check.problems)
        if (p.x == x && p.y == y) return true;
    return false;
}

}  // namespace

TEST(LevelCheck, ReportsPillsBallsAndTheWayWithoutMirrors) {
    BounzelTest::CLogCapture log;
    // A ball running to and fro on row 1; one pill in its way, a gold one below it.
    const SLevelCheck check = Check(Picture({"", "#>..P..#", "", "", "...5"}));
    ASSERT_TRUE(check.loaded);
    ASSERT_EQ(check.pills.size(), 2u);
    EXPECT_EQ(check.pills[0].x, 4);
    EXPECT_EQ(check.pills[0].points, 10);
    EXPECT_EQ(check.pills[1].y, 4);
    EXPECT_EQ(check.pills[1].points, 50);
    ASSERT_EQ(check.balls.size(), 1u);
    EXPECT_EQ(check.balls[0].x, 1);
    EXPECT_EQ(check.balls[0].direction, 1);
    ASSERT_EQ(check.pillsMissedWithoutMirrors.size(), 1u);
    EXPECT_EQ(check.pillsMissedWithoutMirrors[0].y, 4);
    EXPECT_GT(check.reachedWithoutMirrors, 3);
    EXPECT_LT(check.reachedWithoutMirrors, check.openCells);
    EXPECT_EQ(check.idle, SLevelCheck::kRunning);
    EXPECT_TRUE(check.problems.empty());
    const std::string report = check.Report();
    EXPECT_NE(report.find("Pills: 2, worth 60 points"), std::string::npos) << report;
    EXPECT_NE(report.find("row 4, column 3: 50 points"), std::string::npos) << report;
    EXPECT_NE(report.find("Problems: none"), std::string::npos) << report;
}

// Whether the one pill counts as out of reach whatever mirrors are placed. The ball runs
// right along row 1 over open ground; what stands around the pill decides.
TEST(LevelCheck, PillsOutOfReachWhateverTheMirrors) {
    BounzelTest::CLogCapture log;
    struct SCase {
        const char* what;
        std::vector<std::string> rows;
        bool outOfReach;
    };
    const std::vector<SCase> cases = {
        {"walled in", {"", ">.....", "", "..###", "..#P#", "..###"}, true},
        {"behind fire", {"", ">.....", "", "..#F#", "..#P#", "..###"}, true},
        {"behind a shield wall", {"", ">.....", "", "..SSS", "..SP.", "..SSS"}, false},
        {"a block an explosive can blow away", {"", ">.....", "", "..#X#", "..#P#", "..###"}, false},
        {"behind glass", {"", ">.....", "", "..###", "..GP#", "..###"}, false},
        {"walled in with a transporter", {"", ">..T..", "", "..###", "..#PT", "..###"}, false},
        {"behind ice", {"", ">.....", "", "..###", "..IP#", "..###"}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SLevelCheck check = Check(Picture(c.rows));
        ASSERT_TRUE(check.loaded);
        EXPECT_EQ(check.pillsOutOfReach.size(), c.outOfReach ? 1u : 0u);
        EXPECT_EQ(HasProblemAt(check, 3, 4), c.outOfReach);
    }
}

TEST(LevelCheck, ProblemsOfTheWholeLevel) {
    BounzelTest::CLogCapture log;
    const SLevelCheck won = Check(EasyLevel());
    EXPECT_EQ(won.idle, SLevelCheck::kComplete);
    ASSERT_EQ(won.problems.size(), 1u);
    EXPECT_NE(won.problems[0].text.find("completes with no input"), std::string::npos);

    const SLevelCheck lost = Check(DoomedLevel());
    EXPECT_EQ(lost.idle, SLevelCheck::kLifeLost);

    const SLevelCheck empty = Check(Picture({"", "#>...#"}));
    ASSERT_TRUE(empty.loaded);
    ASSERT_EQ(empty.problems.size(), 1u);
    EXPECT_NE(empty.problems[0].text.find("no pills"), std::string::npos);

    // Without a ball no pill can be reached either.
    const SLevelCheck noBall = Check(Picture({"", "...P"}));
    ASSERT_EQ(noBall.problems.size(), 2u);
    EXPECT_NE(noBall.problems[0].text.find("no balls"), std::string::npos);
    EXPECT_EQ(noBall.problems[1].x, 3);
}

TEST(LevelCheck, WhatTheReaderRefusesIsAProblemWithItsCell) {
    BounzelTest::CLogCapture log;
    const SLevelCheck check = Check(BounzelTest::LevelPicture({"", ">..P", "", "....Z"}, {{'Z', "wobble"}}));
    EXPECT_FALSE(check.loaded);
    ASSERT_FALSE(check.problems.empty());
    EXPECT_NE(check.problems[0].text.find("row 3, column 4"), std::string::npos) << check.problems[0].text;
    EXPECT_EQ(check.Report().rfind("The level does not load:\n", 0), 0u);

    // Text the reader makes nothing of is an empty level: a level without pills or balls.
    const SLevelCheck garbage = Check("this is { not a level");
    ASSERT_TRUE(garbage.loaded);
    EXPECT_EQ(garbage.problems.size(), 2u);
}
