// The screens other screens hand over to: the text between lives, the level complete and
// game over screen, and the pause screen, each run in a real application on manual time.

#include <gtest/gtest.h>

#include "app/screens.h"
#include "scene/effects.h"
#include "sound/soundtrack_manager.h"
#include "ui/level_complete_mode.h"
#include "ui/message_lines.h"
#include "ui/pause_mode.h"
#include "ui/text_mode.h"
#include "ui_test_support.h"

using namespace Bounzel;
using namespace UiTest;

namespace {

// The screen covered: its ticks are counted, so a test can see it stood still.
class CGameStandIn : public CMode {
public:
    void Start() override {}
    void End() override {}
    bool Tick(double) override {
        ++ticks;
        return true;
    }
    void Draw(Norv::CImage& image) override { image.Clear(Norv::CColour(255, 255, 255, 255)); }
    bool QuitRequest() override { return true; }
    void Resume() override { ++resumes; }
    int ticks = 0, resumes = 0;
};

// A mode that may follow the level complete screen.
class CNextMode : public CMode {
public:
    explicit CNextMode(int& ends) : m_ends(ends) {}
    void Start() override { ++starts; }
    void End() override {
        ++m_ends;
        CMode::End();
    }
    bool Tick(double) override { return true; }
    void Draw(Norv::CImage&) override {}
    bool QuitRequest() override { return true; }
    int starts = 0;

private:
    int& m_ends;
};

class SmallScreens : public CGameTest {
protected:
    void SetUp() override {
        CGameTest::SetUp();
        StartGame();
        game->SetMode(&below);
        screen.Clear(Norv::CColour(255, 255, 255, 255));
    }
    // A click released at the current time: seen by the next tick.
    void ClickNow() {
        Press();
        Release();
    }
    // Floating texts of a screen's entities.
    static int TextCount(CEntityManager& entities) {
        int n = 0;
        for (CGameEntity* e : entities.GetEntities()) n += dynamic_cast<CFloatingTextEntity*>(e) != nullptr;
        return n;
    }

    CGameStandIn below;
    Norv::CImage screen{640, 480, Norv::BGRA_8888};
};

}  // namespace

TEST_F(SmallScreens, TextModeEndsAtExactlyFiveSecondsAndIgnoresAnEarlyClick) {
    auto* text = new CTextMode(screen);
    text->AddLine("Life lost :(");
    text->AddLine("You have one life left!");
    game->PushMode(text);
    EXPECT_EQ(TextCount(text->GetEntities()), 2);
    // The backdrop is the screen frosted: white becomes grey 143.
    EXPECT_EQ(text->GetBackdrop().GetPixel(10, 10) & 0x00FFFFFFu, 0x008F8F8Fu);

    ASSERT_TRUE(RunFor(0.39));
    ClickNow();                 // seen at 0.40: too early
    ASSERT_TRUE(RunFor(4.60));  // up to 4.99
    EXPECT_FALSE(text->IsFinished());
    EXPECT_EQ(GetGameClock().GetTicks(), 499u);
    EXPECT_FALSE(Frame());  // tick 500: five seconds
    EXPECT_TRUE(text->IsFinished());
    game->ApplyQueue();
    EXPECT_EQ(game->GetTopMode(), &below);
    EXPECT_EQ(below.ticks, 0);  // the game stood still under the message
}

TEST_F(SmallScreens, TextModeEndsOnAClickFromHalfASecond) {
    auto* text = new CTextMode(screen);
    text->AddLine("Easy huh?");
    game->PushMode(text);
    ASSERT_TRUE(RunFor(0.49));
    ClickNow();
    EXPECT_FALSE(Frame());  // seen at 0.50
    EXPECT_TRUE(text->IsFinished());
    EXPECT_TRUE(text->QuitRequest());  // Escape changes nothing
    game->ApplyQueue();
}

TEST_F(SmallScreens, MessageLinesAreCentredFiftyPixelsApart) {
    // Line height 14 (the fixture font): two lines around y = 240.
    EXPECT_EQ(MessageLineY(14, 2, 0), (14 - 100 + 530) / 2);
    EXPECT_EQ(MessageLineY(14, 2, 1), (14 - 100 + 530) / 2 + 50);
    EXPECT_EQ(MessageLineY(14, 3, 0), (14 - 150 + 530) / 2);

    auto* text = new CTextMode(screen);
    text->AddLine("Out of Bounzels!");  // 16 characters: 128 pixels
    game->PushMode(text);
    MoveMouse(700, 700);
    ASSERT_TRUE(RunFor(1.0));
    // The wave text has swept in: the line's first glyph stands near x = (640 - 128) / 2.
    Norv::CImage& picture = display.GetPicture();
    int lit = 0;
    for (int y = 200; y < 280; ++y)
        for (int x = 256; x < 262; ++x) lit += (picture.GetPixel(x, y) & 0xFF) > 0xA0;
    EXPECT_GT(lit, 5);
    game->PopMode();
}

TEST_F(SmallScreens, LevelCompleteIgnoresClicksBeforeAQuarterSecondAndShowsLinesAtTick100) {
    auto* complete = new CLevelCompleteMode(screen);
    complete->AddLine("Good job! :)");
    const char jingle[] = "not really music";
    complete->SetJingle(std::make_unique<Norv::CMemFile>("/gamemode/music/complete.mp3", jingle, sizeof jingle));
    game->PushMode(complete);
    // The jingle went to the soundtrack manager as it started (silent without sound).
    EXPECT_EQ(Str(GetSoundtrackManager().GetCurrentName()), "/gamemode/music/complete.mp3");
    GetSoundtrackManager().StopAll(false);
    ASSERT_NE(complete->GetFallingPicture(), nullptr);
    EXPECT_EQ(TextCount(complete->GetEntities()), 0);

    ASSERT_TRUE(RunFor(0.20));
    ClickNow();  // seen at 0.21
    ASSERT_TRUE(RunFor(0.79));
    EXPECT_FALSE(complete->IsDone());
    EXPECT_EQ(TextCount(complete->GetEntities()), 0);  // tick 99
    ASSERT_TRUE(Frame());                              // tick 100
    EXPECT_EQ(TextCount(complete->GetEntities()), 1);
    ClickNow();
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(complete->IsDone());
    EXPECT_TRUE(complete->IsFinished());  // no next mode: it leaves, the game goes on
    EXPECT_TRUE(game->IsTransitionPending());
    EXPECT_FALSE(game->GetFullRedraw());
    game->ApplyQueue();
    EXPECT_EQ(game->GetTopMode(), &below);
}

TEST_F(SmallScreens, LevelCompleteEndsByItselfAtThirtySeconds) {
    auto* complete = new CLevelCompleteMode(screen, "gamemode/misc/game over.sprite", 295.0f);
    complete->SetBusyOnEnd(true);
    game->PushMode(complete);
    ASSERT_TRUE(RunFor(29.99));
    EXPECT_FALSE(complete->IsDone());
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(complete->IsDone());
    EXPECT_TRUE(game->GetFullRedraw());   // the busy sign shows on the way out
    EXPECT_FALSE(complete->Tick(30.01));  // nothing more happens
    game->ApplyQueue();
    EXPECT_EQ(game->GetTopMode(), &below);
}

TEST_F(SmallScreens, LevelCompleteHandsOverToItsNextModeBySetOrReplace) {
    for (bool replaceAll : {false, true}) {
        game->SetMode(&below);
        int ends = 0;
        auto* next = new CNextMode(ends);
        auto* complete = new CLevelCompleteMode(screen);
        complete->SetNextMode(next, replaceAll);
        game->PushMode(complete);
        ASSERT_TRUE(RunFor(0.30));
        ClickNow();
        EXPECT_TRUE(Frame());  // not finished: replaced after the frame
        EXPECT_TRUE(complete->IsDone());
        EXPECT_TRUE(game->GetFullRedraw());
        EXPECT_TRUE(game->IsTransitionPending());
        EXPECT_FALSE(complete->IsFinished());  // it is replaced, not popped
        game->ApplyQueue();
        EXPECT_EQ(game->GetTopMode(), next);
        EXPECT_EQ(next->starts, 1);
        // Replace keeps the game below; Set clears the stack.
        EXPECT_EQ(game->GetModeCount(), replaceAll ? 1u : 2u) << replaceAll;
        game->SetFullRedraw(false);
        game->ClearModes();
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(SmallScreens, LevelCompleteEndedEarlyEndsItsNextModeToo) {
    int ends = 0;
    auto* complete = new CLevelCompleteMode(screen);
    complete->SetNextMode(new CNextMode(ends), true);
    game->PushMode(complete);
    game->ClearModes();  // the run ends before the screen does
    EXPECT_EQ(ends, 1);
}

TEST_F(SmallScreens, PauseScreenShowsTheFrostedGameAndTwoLines) {
    RegisterScreen(EScreen::kPause, [](const SScreenRequest& r) -> CMode* {
        return r.backdrop ? new CPauseMode(*r.backdrop) : nullptr;
    });
    game->Pause();
    auto* pause = dynamic_cast<CPauseMode*>(game->GetTopMode());
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(game->IsPaused());
    // The game's white screen, frosted.
    EXPECT_EQ(pause->GetBackdrop().GetPixel(0, 0) & 0x00FFFFFFu, 0x008F8F8Fu);
    // Drawn into both buffers: the lines centred at rows 230 and 290.
    Norv::CImage& picture = display.GetPicture();
    const int titleLeft = (640 - 18 * 8) / 2, hintLeft = (640 - 26 * 8) / 2;
    EXPECT_EQ(picture.GetPixel(titleLeft - 1, 230 - 4) & 0x00FFFFFFu, 0x008F8F8Fu);
    EXPECT_GT(picture.GetPixel(titleLeft, 230 - 4) & 0xFF, 0xF0u);
    EXPECT_GT(picture.GetPixel(hintLeft, 290 - 4) & 0xFF, 0xF0u);
    EXPECT_EQ(picture.GetPixel(hintLeft - 1, 290 - 4) & 0x00FFFFFFu, 0x008F8F8Fu);

    // Escape in the pause screen ends the pause; it leaves after the frame.
    game->GetInput().KeyDown(27);
    Frame();
    EXPECT_FALSE(game->IsPaused());
    game->ApplyQueue();
    EXPECT_EQ(game->GetTopMode(), &below);
    RegisterScreen(EScreen::kPause, nullptr);
}
