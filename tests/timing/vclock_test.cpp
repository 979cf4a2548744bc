/*
 * Tests Tockle::CVClock using CManualClock, whose real time is the field now and whose tick is
 * 0.01 seconds. TakeFrame stands in for a mode's frame, taking at most 100 pending ticks. The
 * tests trace whole ticks and fractions, catching up after a stall, speed, fixed steps, and the
 * frame stack as modes cover and uncover each other. Each frame keeps its own tick count, and a
 * separate counter runs across all frames.
 */
#include "timing/vclock.h"

#include <gtest/gtest.h>

using Tockle::CVClock;

namespace {
// Real time moves only when the test says so.
class CManualClock : public CVClock {
public:
    CManualClock() : CVClock(0.01) {}
    double GetTime() override { return now; }
    double now = 0.0;
};

// What a mode's frame does with the clock: at most 100 ticks, then the rest waits.
int TakeFrame(CVClock& clock) {
    int ticks = clock.GetPendingTicks();
    if (ticks > 100) ticks = 100;
    for (int i = 0; i < ticks; ++i) clock.NextTick();
    return ticks;
}
}  // namespace

TEST(VClock, WholeTicksAndTheFractionOfTheNext) {
    CManualClock clock;
    clock.now = 5.0;
    clock.Reset();
    struct {
        double at;
        int ticks;
        double fraction;
    } steps[] = {{5.0, 0, 0.0}, {5.035, 3, 0.5}, {5.04, 1, 0.0}, {5.0449, 0, 0.49}, {6.0, 96, 0.0}};
    uint32_t total = 0;
    for (auto& s : steps) {
        clock.now = s.at;
        EXPECT_EQ(TakeFrame(clock), s.ticks) << "at " << s.at;
        total += static_cast<uint32_t>(s.ticks);
        EXPECT_NEAR(clock.GetFraction(), s.fraction, 1e-6) << "at " << s.at;
    }
    EXPECT_EQ(clock.GetTicks(), total);
    // 100 ticks of 0.01 seconds each.
    EXPECT_NEAR(clock.GetVirtualTime(), 1.0, 1e-12);
}

TEST(VClock, NextTickReturnsTheTicksTime) {
    CManualClock clock;
    clock.Reset();
    clock.now = 0.05;
    EXPECT_DOUBLE_EQ(clock.NextTick(), 0.01);
    EXPECT_DOUBLE_EQ(clock.NextTick(), 0.02);
    // 0.05 seconds is 5 ticks and 2 are taken, so the fraction is 3.0: it counts all the ticks
    // still owed, not just part of one.
    EXPECT_NEAR(clock.GetFraction(), 3.0, 1e-9);
}

TEST(VClock, StallIsCaughtUpAtAHundredTicksPerFrameWithoutLoss) {
    CManualClock clock;
    clock.Reset();
    // Three seconds is 300 ticks, taken 100 a frame over three frames with none dropped.
    clock.now = 3.0;
    EXPECT_EQ(TakeFrame(clock), 100);
    EXPECT_EQ(TakeFrame(clock), 100);
    EXPECT_EQ(TakeFrame(clock), 100);
    EXPECT_EQ(TakeFrame(clock), 0);
    EXPECT_EQ(clock.GetTicks(), 300u);
}

TEST(VClock, SpeedScalesGameTimeAndPushedFramesInheritIt) {
    CManualClock clock;
    clock.Reset();
    clock.SetSpeed(2.0);
    // Half a second at speed 2 is 100 ticks.
    clock.now = 0.5;
    EXPECT_EQ(TakeFrame(clock), 100);

    clock.PushFrame();
    clock.Reset();
    EXPECT_DOUBLE_EQ(clock.GetSpeed(), 2.0);
    clock.now = 1.0;
    // Another half second on the new frame at the inherited speed 2 is again 100 ticks.
    EXPECT_EQ(TakeFrame(clock), 100);
}

TEST(VClock, CoveredFrameContinuesWhereItStopped) {
    CManualClock clock;
    clock.Reset();
    clock.now = 0.5;
    TakeFrame(clock);
    ASSERT_EQ(clock.GetTicks(), 50u);

    // Covered for a minute by another frame.
    clock.SetPaused(true);
    clock.PushFrame();
    clock.SetPaused(false);
    clock.Reset();
    EXPECT_EQ(clock.GetTicks(), 0u);
    clock.now = 60.5;
    // 60 seconds are owed, but this frame takes only its cap of 100.
    EXPECT_EQ(TakeFrame(clock), 100);

    // Uncovered: how the mode stack pops a frame.
    clock.PopFrame();
    clock.SetPaused(false);
    // Restarting the frame's real time from now skips the minute it was covered, so it resumes at
    // 50 ticks with none owed.
    clock.Current().lastRealTime = clock.GetFrameTime();
    EXPECT_EQ(clock.GetTicks(), 50u);
    EXPECT_EQ(TakeFrame(clock), 0);
    clock.now = 60.53;
    // 0.03 seconds later: 3 ticks, making 53 in this frame.
    EXPECT_EQ(TakeFrame(clock), 3);
    EXPECT_EQ(clock.GetTicks(), 53u);
    EXPECT_EQ(clock.GetTickCounter(), 153u);  // counts every frame's ticks, never reset
}

TEST(VClock, BottomFrameIsNeverPopped) {
    CManualClock clock;
    clock.PopFrame();
    EXPECT_EQ(clock.GetFrameCount(), 1u);
}

TEST(VClock, FixedStepIgnoresRealTime) {
    CManualClock clock;
    clock.Reset();
    clock.SetFixedStep(true, 0.02);
    // The count goes from 2 to 4 whatever real time does; the 100 seconds add nothing.
    EXPECT_EQ(clock.GetPendingTicks(), 2);  // one update, one step
    clock.now = 100.0;
    EXPECT_EQ(clock.GetPendingTicks(), 4);
}

TEST(VClock, ResetKeepsTheSpeed) {
    CManualClock clock;
    clock.SetSpeed(0.5);
    clock.now = 1.0;
    clock.Reset();
    EXPECT_DOUBLE_EQ(clock.GetSpeed(), 0.5);
    EXPECT_TRUE(clock.Current().started);
    clock.now = 1.2;
    // 0.2 seconds after Reset at speed 0.5 is 0.1 seconds of game time, which is 10 ticks.
    EXPECT_EQ(clock.GetPendingTicks(), 10);
}
