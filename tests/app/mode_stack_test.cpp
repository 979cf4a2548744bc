/*
 * Exercises CGame's mode stack one frame at a time, without Run or Init. The fixture gives the
 * game the fake display and resets the game clock to one frame at normal speed, unpaused. Its
 * Frame helper runs the top mode's Frame once into the display's picture. The tests check the
 * Start, Suspend, Resume and End entries in the journal. They also check that pushes and pops keep
 * the clock's frame count in step with the stack, and that queued changes apply in order,
 * including changes queued from inside Start. Further cases cover the per-frame tick cap, deleting
 * modes on end, and the cases where ticks or drawing stop.
 */
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "app/game.h"
#include "app/game_clock.h"

using namespace AppTest;
using Bounzel::CGame;
using Bounzel::GetGameClock;

namespace {

class ModeStack : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        game = std::make_unique<CGame>();
        game->SetDisplayPort(&display);
        // Whatever earlier tests left on the clock: back to one frame.
        while (GetGameClock().GetFrameCount() > 1) GetGameClock().PopFrame();
        // Speed and pause are reset as well, since an earlier test may have changed them.
        GetGameClock().SetSpeed(1.0);
        GetGameClock().SetPaused(false);
    }
    void TearDown() override {
        game.reset();
        CAppTest::TearDown();
    }
    // One frame of the top mode, as the main loop runs it, into the display's picture.
    bool Frame() { return game->GetTopMode()->Frame(display.GetPicture()); }

    CJournal journal;
    CFakeDisplay display;
    std::unique_ptr<CGame> game;
};

}  // namespace

TEST_F(ModeStack, PushSuspendsTheTopAndGivesTheNewModeAFreshClockFrame) {
    CRecordingMode a("a", journal), b("b", journal);
    game->SetMode(&a);
    now = 0.5;
    Frame();
    // Half a second on the clock gives the mode 50 ticks, a hundred a second.
    EXPECT_EQ(a.ticks, 50);

    // The push adds a clock frame whose ticks start at zero for the new mode.
    game->PushMode(&b);
    EXPECT_EQ(GetGameClock().GetFrameCount(), 2u);
    EXPECT_EQ(GetGameClock().GetTicks(), 0u);
    EXPECT_EQ(journal, (CJournal{"a Start", "a Suspend", "b Start"}));
    EXPECT_EQ(display.transitions, 2);

    // Covered for a minute; the pushed mode's ticks start at zero.
    now = 60.5;
    Frame();
    // A minute is due, but one frame takes at most 100 ticks, ending the pushed mode's clock at
    // 1.0 s.
    EXPECT_EQ(b.ticks, 100);
    EXPECT_DOUBLE_EQ(b.lastTickTime, 1.0);

    // PopMode returns the mode left on top.
    EXPECT_EQ(game->PopMode(), &a);
    EXPECT_EQ(GetGameClock().GetFrameCount(), 1u);
    EXPECT_FALSE(GetGameClock().IsPaused());
    EXPECT_EQ(journal.back(), "a Resume");
    // No jump: the covered mode goes on from tick 50.
    now = 60.52;
    Frame();
    // From 60.5 to 60.52 is two more ticks, 50 to 52, at 0.52 s of the revealed mode's own time.
    EXPECT_EQ(a.ticks, 52);
    EXPECT_NEAR(a.lastTickTime, 0.52, 1e-9);
}

// With a full redraw pending, the pop leaves the display's transition count unchanged.
TEST_F(ModeStack, PopDuringAFullRedrawStartsNoTransition) {
    CRecordingMode a("a", journal), b("b", journal);
    game->SetMode(&a);
    game->PushMode(&b);
    int before = display.transitions;
    game->SetFullRedraw(true);
    game->PopMode();
    EXPECT_EQ(display.transitions, before);
}

TEST_F(ModeStack, SetOverThreeModesEndsEachTopFirstAndLeavesOneClockFrame) {
    CRecordingMode a("a", journal), b("b", journal), c("c", journal), d("d", journal);
    game->SetMode(&a);
    game->PushMode(&b);
    game->PushMode(&c);
    ASSERT_EQ(GetGameClock().GetFrameCount(), 3u);
    journal.clear();
    game->SetMode(&d);
    EXPECT_EQ(journal, (CJournal{"c End", "b End", "a End", "d Start"}));
    EXPECT_EQ(GetGameClock().GetFrameCount(), 1u);
    EXPECT_EQ(game->GetModeCount(), 1u);
    EXPECT_EQ(game->GetTopMode(), &d);
}

// The replaced mode had ticked to 30 by 0.3 s. The new one keeps its clock frame, with the ticks
// back at zero.
TEST_F(ModeStack, ReplaceKeepsTheClockFrameButRestartsItsTicks) {
    CRecordingMode a("a", journal), b("b", journal), c("c", journal);
    game->SetMode(&a);
    game->PushMode(&b);
    now = 0.3;
    Frame();
    journal.clear();
    game->ReplaceMode(&c);
    EXPECT_EQ(journal, (CJournal{"b End", "c Start"}));
    EXPECT_EQ(GetGameClock().GetFrameCount(), 2u);
    EXPECT_EQ(GetGameClock().GetTicks(), 0u);
    EXPECT_EQ(game->GetMode(0), &a);
    EXPECT_EQ(game->GetTopMode(), &c);
}

// Ending the modes pops none of the clock frames, so both stay.
TEST_F(ModeStack, ClearEndsEveryModeAndLeavesTheClockFrames) {
    CRecordingMode a("a", journal), b("b", journal);
    game->SetMode(&a);
    game->PushMode(&b);
    journal.clear();
    game->ClearModes();
    EXPECT_EQ(journal, (CJournal{"b End", "a End"}));
    EXPECT_EQ(game->GetModeCount(), 0u);
    EXPECT_EQ(GetGameClock().GetFrameCount(), 2u);
}

TEST_F(ModeStack, PopToStopsAtTheModeAndIgnoresOneNotOnTheStack) {
    CRecordingMode a("a", journal), b("b", journal), c("c", journal), stranger("s", journal);
    game->SetMode(&a);
    game->PushMode(&b);
    game->PushMode(&c);
    game->PopToMode(&stranger);
    EXPECT_EQ(game->GetModeCount(), 3u);
    EXPECT_TRUE(Logged("PopToMode: the mode is not on the stack (ignored)"));
    game->PopToMode(&a);
    EXPECT_EQ(game->GetModeCount(), 1u);
    EXPECT_EQ(GetGameClock().GetFrameCount(), 1u);
    // Popping a, the last mode, leaves nothing on top, so the result is null.
    EXPECT_EQ(game->PopMode(), nullptr);
    EXPECT_EQ(game->PopMode(), nullptr);  // an empty stack stays empty
}

// Applying the queue first pushes b, whose Start queues c behind the pop. The pop to a then ends b
// and resumes a, and only after that is c pushed.
TEST_F(ModeStack, QueueIsAppliedInOrderIncludingWhatStartQueues) {
    CRecordingMode a("a", journal), b("b", journal), c("c", journal);
    game->SetMode(&a);
    b.onStart = [&] { game->QueuePush(&c); };
    game->QueuePush(&b);
    game->QueuePopTo(&a);  // applied after b's Start queued c: pops b only
    journal.clear();
    game->ApplyQueue();
    EXPECT_EQ(journal, (CJournal{"a Suspend", "b Start", "b End", "a Resume", "a Suspend", "c Start"}));
    EXPECT_TRUE(game->IsQueueEmpty());
    EXPECT_EQ(game->GetTopMode(), &c);
}

TEST_F(ModeStack, ModesDeleteThemselvesWhenTheyLeave) {
    auto* owned = new CRecordingMode("owned", journal);
    owned->deleteOnEnd = true;
    game->SetMode(owned);
    // The quit is queued and applied by ApplyQueue, which ends the mode and lets it delete itself.
    game->Quit(0);
    game->ApplyQueue();
    EXPECT_EQ(journal, (CJournal{"owned Start", "owned End", "owned deleted"}));
    EXPECT_EQ(game->GetExitCode(), 0);
}

// Three seconds make 300 ticks due, taken 100 per frame over three frames. The fourth frame has
// none due but still draws.
TEST_F(ModeStack, FrameTakesAtMostAHundredTicksAndDrawsOnce) {
    CRecordingMode a("a", journal);
    game->SetMode(&a);
    now = 3.0;
    EXPECT_TRUE(Frame());
    EXPECT_EQ(a.ticks, 100);
    EXPECT_EQ(a.draws, 1);
    Frame();
    Frame();
    EXPECT_EQ(a.ticks, 300);
    Frame();
    EXPECT_EQ(a.ticks, 300);
    EXPECT_EQ(a.draws, 4);
}

// At 0.1 s ten ticks are due. Ticking stops after the third, which queued the push, yet the frame
// still draws.
TEST_F(ModeStack, ModeThatQueuesAChangeGetsNoFurtherTicks) {
    CRecordingMode a("a", journal), b("b", journal);
    game->SetMode(&a);
    a.onTick = [&](int n) {
        if (n == 3) game->QueuePush(&b);
        return true;
    };
    now = 0.1;
    EXPECT_TRUE(Frame());
    EXPECT_EQ(a.ticks, 3);
    EXPECT_EQ(a.draws, 1);  // drawn, then the change happens
    EXPECT_EQ(game->GetTopMode(), &a);
    game->ApplyQueue();
    EXPECT_EQ(game->GetTopMode(), &b);
}

// Either way ticking stops at the second tick and nothing is drawn. Finishing makes Frame answer
// false, while Tick answering false leaves it true.
TEST_F(ModeStack, FinishedOrFailingTickStopsTheFrame) {
    struct {
        bool finish;
        bool frameResult;
    } cases[] = {{true, false}, {false, true}};
    for (auto& c : cases) {
        CRecordingMode a("a", journal);
        game->SetMode(&a);
        a.onTick = [&](int n) {
            if (n < 2) return true;
            if (c.finish) a.SetFinished();
            return c.finish;  // either finished, or Tick answered false
        };
        now += 0.1;
        EXPECT_EQ(Frame(), c.frameResult);
        EXPECT_EQ(a.ticks, 2);
        EXPECT_EQ(a.draws, 0);
        game->ClearModes();
    }
}

// The skip applies to one frame only: five ticks without a draw, the flag cleared, and the next
// frame drawn.
TEST_F(ModeStack, SkipNextDrawTicksWithoutDrawingOnce) {
    CRecordingMode a("a", journal);
    game->SetMode(&a);
    a.SetSkipNextDraw();
    now = 0.05;
    Frame();
    EXPECT_EQ(a.ticks, 5);
    EXPECT_EQ(a.draws, 0);
    EXPECT_FALSE(a.GetSkipNextDraw());
    Frame();
    EXPECT_EQ(a.draws, 1);
}
