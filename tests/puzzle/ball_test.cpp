// Balls: half-pixel steps, centres, edges and blocks, speeds and ricochets, suspension.

#include <gtest/gtest.h>

#include "puzzle/simulation.h"
#include "puzzle_test_util.h"

using namespace Bounzel;
using namespace BounzelTest;

TEST(Ball, SpeedTwoReachesTheNextCentreAfterTwentyTicks) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{5, "_,ball"}})));
    sim.Tick();
    EXPECT_FLOAT_EQ(sim.GetBallStates()[0].x, 31.0f);
    sim.Run(19);
    EXPECT_FLOAT_EQ(sim.GetBallStates()[0].x, 50.0f);
    EXPECT_EQ(sim.GetLevel().GetBalls().GetBalls()[0]->GetCell(), CCoord(2, 5));
}

TEST(Ball, SpeedSevenMovesThreeAndAHalfPixelsPerTick) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{5, "_,ball:speed 7\ndirection down"}})));
    sim.Run(4);
    EXPECT_FLOAT_EQ(sim.GetBallStates()[0].y, 110.0f + 14.0f);
    EXPECT_FLOAT_EQ(sim.GetBallStates()[0].x, 30.0f);
}

TEST(Ball, EdgeAndBlockHitsReverseWithTheirSounds) {
    CSimulation sim;
    // A ball at the right of the grid runs into the edge; another into a block.
    ASSERT_TRUE(sim.LoadLevel(LevelText({{3, std::string(30, ',') + "ball"}, {6, "block,_,ball:direction left"}})));
    sim.Run(30);  // 610 -> 640: the first ball crosses into the edge in the last step
    auto balls = sim.GetBallStates();
    EXPECT_EQ(balls[0].direction, kLeft);
    EXPECT_FLOAT_EQ(balls[0].x, 640.0f);
    EXPECT_EQ(balls[1].direction, kLeft);
    sim.Tick();  // 50 -> 19.5: the second ball enters the block in the first step of tick 31
    balls = sim.GetBallStates();
    EXPECT_FLOAT_EQ(balls[0].x, 639.0f);
    EXPECT_EQ(balls[1].direction, kRight);
    EXPECT_FLOAT_EQ(balls[1].x, 20.0f);
    ASSERT_EQ(sim.CountSounds("edgehit"), 1u);
    ASSERT_EQ(sim.CountSounds("blockhit"), 1u);
    for (const auto& s : sim.GetSounds()) {
        if (s.name == "edgehit") {
            EXPECT_EQ(s.x, 650);
        }
        if (s.name == "blockhit") {
            EXPECT_EQ(s.x, 10);
        }
    }
    // Nothing else made a noise: blank cells entered again do nothing.
    EXPECT_EQ(sim.GetSounds().size(), 2u);
}

TEST(Ball, GlassBreaksOnlyAtTopSpeed) {
    for (bool kid : {false, true}) {
        for (int speed : {4, 5, 6, 7}) {
            SCOPED_TRACE(testing::Message() << "kid " << kid << " speed " << speed);
            CSimulation sim;
            sim.SetKidMode(kid);
            ASSERT_TRUE(sim.LoadLevel(
                LevelText({{2, "_,ball:speed " + std::to_string(speed) + ",_,_,glass,_,_,_,_,_,_,_,_,_,block"}})));
            const bool top = speed >= (kid ? 5 : 7);
            sim.Run(30);
            EXPECT_EQ(sim.GetCellType(4, 2), top ? CCell::kBlank : CCell::kGlass);
            EXPECT_EQ(sim.CountSounds("mirrorbreak"), top ? 1u : 0u);
            EXPECT_EQ(sim.CountSounds("blockhit"), top ? 0u : 1u);
        }
    }
}

TEST(Ball, TopSpeedTurnsRicochetAndMirrorsStaySilent) {
    for (int speed : {6, 7}) {
        SCOPED_TRACE(speed);
        CSimulation sim;
        ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,ball:speed " + std::to_string(speed) + ",_,_,mirror a"}})));
        sim.Run(20);
        EXPECT_EQ(sim.GetBallStates()[0].direction, kDown);
        EXPECT_EQ(sim.CountSounds("ricochet"), speed == 7 ? 1u : 0u);
        EXPECT_EQ(sim.CountSounds("ping"), speed == 7 ? 0u : 1u);
        size_t sparks = 0;
        for (auto* e : sim.GetEntities().GetEntities())
            if (auto* x = dynamic_cast<CExplosionEntity*>(e)) sparks += x->GetParticles().size() == 7 ? 1 : 0;
        EXPECT_EQ(sparks, speed == 7 ? 1u : 0u);
    }
}

TEST(Ball, SpeedCellsKeepWithinOneAndMaxSpeed) {
    struct SCase {
        const char* tile;
        int speed, expect;
        bool kid;
    } cases[] = {{"speedup", 2, 3, false}, {"speedup", 7, 7, false}, {"speedup", 5, 5, true},
                 {"slowdown", 3, 2, false}, {"slowdown", 1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tile << " " << c.speed);
        CSimulation sim;
        sim.SetKidMode(c.kid);
        ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,ball:speed " + std::to_string(c.speed) + ",_," + c.tile}})));
        RunUntil(sim, 200, [&] { return sim.GetBallStates()[0].x > 75.0f; });
        const CBall& ball = *sim.GetLevel().GetBalls().GetBalls()[0];
        EXPECT_EQ(ball.GetSpeed(), c.expect);
        EXPECT_EQ(ball.GetSpinners().size(), 1u);
        if (std::string(c.tile) == "speedup") {
            EXPECT_EQ(sim.CountSounds("poof"), 1u);
            EXPECT_GT(ball.GetSparkTimer(), 40);
        } else {
            EXPECT_EQ(sim.CountSounds("slowdown"), 1u);
        }
    }
}

TEST(Ball, TintRunsFromBlueWhenSlowToRedWhenFast) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "ball:speed 1,ball:speed 7,ball:speed 4"}})));
    auto balls = sim.GetLevel().GetBalls().GetBalls();
    EXPECT_EQ(balls[0]->GetTint(), PackColour(0, 0, 128, 0));
    EXPECT_EQ(balls[1]->GetTint(), PackColour(160, 0, 0, 0));
    EXPECT_EQ(balls[2]->GetTint(), PackColour(80, 0, 64, 0));
}

TEST(Ball, SuspendedBallWaitsUntilItsWayIsClear) {
    CSimulation sim;
    // The suspended ball at (2,3) faces the block at (2,2); the second ball blows up the
    // explosive beside that block.
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,_,block,explosive"},
                                         {3, "_,_,ball:suspended yes\ndirection up"},
                                         {8, "_,_,_,ball:direction up"}})));
    EXPECT_EQ(sim.GetLevel().GetBalls().CountMoving(), 1);
    uint32_t boom = RunUntil(sim, 300, [&] { return sim.CountSounds("explosion") > 0; });
    ASSERT_GT(boom, 0u);
    EXPECT_FLOAT_EQ(sim.GetBallStates()[0].y, 70.0f);  // it never moved
    EXPECT_TRUE(sim.GetBallStates()[0].suspended);
    EXPECT_EQ(sim.GetCellType(2, 2), CCell::kBlank);
    sim.Tick();
    auto balls = sim.GetBallStates();
    EXPECT_FALSE(balls[0].suspended);
    EXPECT_FLOAT_EQ(balls[0].y, 69.0f);
    EXPECT_EQ(sim.CountSounds("poof"), 1u);
    EXPECT_EQ(sim.GetLevel().GetBalls().GetBalls()[0]->GetSparkTimer(), 49);
    EXPECT_EQ(sim.GetLevel().GetBalls().CountMoving(), 2);
}

TEST(Ball, AWaitingBallFrozenByTheLastPillKeepsWaiting) {
    // The first ball takes the last pill and freezes every ball; the waiting ball, stepped
    // later in the same tick, has no way out and must not be released.
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(
        LevelText({{2, "_,ball,pill"}, {5, "_,_,_,block"}, {6, "_,_,_,ball:suspended yes\ndirection up"}})));
    ASSERT_EQ(RunUntil(sim, 100, [&] { return sim.IsComplete(); }), 20u);
    auto balls = sim.GetBallStates();
    ASSERT_EQ(balls.size(), 2u);
    EXPECT_TRUE(balls[1].suspended);
    EXPECT_FLOAT_EQ(balls[1].y, 130.0f);
    EXPECT_EQ(sim.CountSounds("poof"), 0u);
    sim.Run(200);
    EXPECT_EQ(sim.CountSounds("poof"), 0u);
    EXPECT_EQ(sim.GetLivesLost(), 0);
}

TEST(Ball, OnlySuspendedBallsCountAsNoneMoving) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "block"}, {3, "ball:suspended yes\ndirection up,_,pill"}})));
    EXPECT_EQ(sim.GetLevel().GetBalls().CountMoving(), 0);
    sim.Run(200);
    EXPECT_EQ(sim.GetLivesLost(), 1);
    EXPECT_EQ(sim.GetLifeLostTick(), 101u);  // judged at the end of the first tick, lost 1 s later
}

TEST(Ball, BallKillerAndFireKill) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,ball,_,ballkiller"}, {4, "_,ball,_,fire"}, {6, "_,ball,_,_,_,block"}})));
    sim.Run(40);
    EXPECT_EQ(sim.GetLevel().GetBalls().GetCount(), 1u);
    EXPECT_EQ(sim.GetCellType(3, 2), CCell::kBlank);  // the mine is used up
    EXPECT_EQ(sim.GetCellType(3, 4), CCell::kFire);   // the fire stays
    EXPECT_EQ(sim.CountSounds("explosion"), 2u);
    EXPECT_EQ(sim.GetLivesLost(), 0);
}

TEST(Ball, AKilledBallLeavesTheSparkOfItsLastHalfStep) {
    // Speed 1 to the speed-up at column 2 (40 ticks), then 20 sparking ticks of two
    // half-steps each into the fire at column 3's centre: 40 sparks, the last one where
    // the ball died.
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,ball:speed 1,speedup,fire"}})));
    ASSERT_EQ(RunUntil(sim, 100, [&] { return sim.GetLevel().GetBalls().GetCount() == 0; }), 60u);
    size_t sparks = 0;
    for (CGameEntity* e : sim.GetEntities().GetEntities())
        if (auto* emitter = dynamic_cast<CParticleEmitter*>(e)) sparks += emitter->GetParticleCount();
    EXPECT_EQ(sparks, 40u);
}
