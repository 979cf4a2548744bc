// The headless simulation against the game mode's tick: one input sample per tick, the
// timeline before the sample's action, the ending tick played whole, and demos recorded
// and played back tick for tick.

#include <gtest/gtest.h>

#include <string>

#include "puzzle/simulation.h"
#include "puzzle_test_util.h"

using namespace Bounzel;
using namespace BounzelTest;

namespace {

// Everything of the play that a replay must reproduce, after every tick.
std::string Trace(CSimulation& sim, uint32_t ticks) {
    std::string out;
    for (uint32_t i = 0; i < ticks && sim.Tick(); ++i) {
        out += std::to_string(sim.GetTick()) + ":" + std::to_string(sim.GetScore()) + "," +
               std::to_string(sim.GetPillsRemaining());
        for (const auto& b : sim.GetBallStates())
            out += ";" + std::to_string(b.x) + "," + std::to_string(b.y) + "," + std::to_string(b.direction);
        for (const auto& c : sim.GetLevel().GetSlime()) out += "/" + std::to_string(c.x) + "," + std::to_string(c.y);
        out += "\n";
    }
    return out;
}

}  // namespace

TEST(Simulation, TheTickThatEndsTheAttemptStillActsOnItsInput) {
    // The last pill goes at tick 20; the level-complete message arrives 1.5 s later, in
    // tick 170, and that tick's click still places its mirror before the game moves on.
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,ball,pill"}, {8, "_,_,pill50"}})));
    sim.GetLevel().CollectPill(sim.GetLevel().GetCell(2, 8));  // the 50 points, so a mirror costs one
    sim.Schedule(170, CSimulation::kPlace, 10, 10);
    EXPECT_EQ(sim.Run(400), 169u);
    EXPECT_EQ(sim.GetCompleteTick(), 20u);
    EXPECT_EQ(sim.GetCompleteShownTick(), 170u);
    EXPECT_EQ(sim.GetCellType(10, 10), CCell::kMirrorA);
    EXPECT_EQ(sim.GetScore(), 59);
    EXPECT_EQ(sim.GetRecording().GetCount(), 170u);
    EXPECT_FALSE(sim.Tick());
    EXPECT_EQ(sim.GetTick(), 170u);
}

TEST(Simulation, TheTimelineGoesBeforeTheTicksAction) {
    // The ball sets off the explosive in tick 10; its neighbour goes off half a second
    // later, in tick 60, and a mirror placed in that tick lands on the cleared cell.
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,ball,explosive,explosive"}, {3, "_,_,pill"}})));
    sim.Schedule(60, CSimulation::kPlace, 3, 2);
    sim.Run(60);
    EXPECT_EQ(sim.CountSounds("explosion"), 2u);
    EXPECT_EQ(sim.CountSounds("nomirror"), 0u);
    EXPECT_EQ(sim.GetCellType(3, 2), CCell::kMirrorA);
}

TEST(Simulation, OneActionPerTickInTheOrderQueued) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,ball:suspended yes\ndirection up"}, {1, "_,block"}})));
    sim.SchedulePlace(3, 5, 5, 1);  // a switch at 3, the mirror at 4
    sim.Schedule(3, CSimulation::kPlace, 6, 5);
    sim.Schedule(2, CSimulation::kRemove, 40, 5);  // off the screen: a tick without an action
    sim.Run(6);
    const auto& records = sim.GetRecording().GetRecords();
    ASSERT_EQ(records.size(), 6u);
    const SDemoRecord expected[6] = {{0, 320, 240}, {0, 320, 240}, {3, 110, 110},
                                     {2, 110, 110}, {2, 130, 110}, {0, 130, 110}};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(records[i], expected[i]) << "tick " << i + 1;
    EXPECT_EQ(sim.GetCellType(5, 5), CCell::kMirrorB);
    EXPECT_EQ(sim.GetCellType(6, 5), CCell::kMirrorB);
}

TEST(Simulation, ADemoRecordedHereReplaysTheSameGame) {
    // The busy level draws from its generator (random cells, transporters, slime); the
    // replay starts from another seed and takes the demo's.
    CSimulation first;
    first.SetSeed(4242);
    ASSERT_TRUE(first.LoadLevelFile(BOUNZEL_FIXTURES "/levels/busy.bzlevel"));
    first.SchedulePlace(30, 12, 3, 1);
    first.SchedulePlace(200, 20, 8, 0);
    first.Schedule(400, CSimulation::kRemove, 12, 3);
    const std::string original = Trace(first, 1500);
    const CDemo demo = first.GetRecording();
    EXPECT_EQ(demo.GetSeed(), 4242u);
    EXPECT_EQ(demo.GetBytes().size(), 4u + 5u * first.GetTick());

    for (int replay = 0; replay < 2; ++replay) {
        CSimulation again;
        again.SetSeed(99);
        ASSERT_TRUE(again.LoadLevelFile(BOUNZEL_FIXTURES "/levels/busy.bzlevel"));
        again.PlayDemo(demo);
        EXPECT_EQ(Trace(again, 1500), original) << "replay " << replay;
    }
    // The same input under another seed is another game.
    CSimulation other;
    ASSERT_TRUE(other.LoadLevelFile(BOUNZEL_FIXTURES "/levels/busy.bzlevel"));
    CDemo reseeded = demo;
    reseeded.SetSeed(4243);
    other.PlayDemo(reseeded);
    EXPECT_NE(Trace(other, 1500), original);
}

TEST(Simulation, AfterTheLastRecordTheLevelGoesOnWithoutInput) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,ball,_,_,_,_,_,_,_,_,_,_,_,_,_,pill"}, {6, "_,pill"}})));
    CDemo demo(5);
    for (int i = 0; i < 9; ++i) demo.Add({0, 200, 60});
    demo.Add({SDemoRecord::kPlace, 205, 55});  // tick 10: a mirror A at (10, 2) sends the ball down
    sim.PlayDemo(demo);
    sim.Run(10);
    EXPECT_FALSE(sim.IsPlayingDemo());
    EXPECT_EQ(sim.GetCellType(10, 2), CCell::kMirrorA);
    sim.Run(400);
    const auto& records = sim.GetRecording().GetRecords();
    ASSERT_GT(records.size(), 10u);
    for (size_t i = 10; i < records.size(); ++i) ASSERT_EQ(records[i], (SDemoRecord{0, 205, 55})) << i;
    EXPECT_EQ(sim.GetPillsRemaining(), 2);
    EXPECT_EQ(sim.GetLivesLost(), 0);  // the ball bounces on below the mirror
}
