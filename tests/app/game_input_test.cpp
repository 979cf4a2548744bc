#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "app/input_state.h"
#include "app/screens.h"
#include "app_test_support.h"

using namespace AppTest;
using Bounzel::CGame;
using Bounzel::GetGameClock;

namespace {

SDL_Event KeyEvent(Uint8 type, int key) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(key);
    return e;
}

SDL_Event ButtonEvent(Uint8 type, int button) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

class GameInput : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        game = std::make_unique<CGame>();
        while (GetGameClock().GetFrameCount() > 1) GetGameClock().PopFrame();
        GetGameClock().Reset();
    }
    void TearDown() override {
        Bounzel::RegisterScreen(Bounzel::EScreen::kPause, nullptr);
        game.reset();
        CAppTest::TearDown();
    }
    void Tick() { GetGameClock().NextTick(); }

    std::unique_ptr<CGame> game;
};

}  // namespace

// ---------------------------------------------------------------- the input state alone

namespace {

// The input state on a tick counter the test steps by hand.
class InputState : public ::testing::Test {
protected:
    void Tick() { ++tick; }

    uint32_t tick = 1;
    Bounzel::CInputState input{[this] { return tick; }};
};

}  // namespace

TEST_F(InputState, KeyCountsAsPressedDuringTheFirstTickAfterItWentDown) {
    input.KeyDown('a');
    EXPECT_TRUE(input.IsKeyDown('a'));
    EXPECT_FALSE(input.IsKeyPressed('a'));  // not before the tick
    Tick();
    EXPECT_TRUE(input.IsKeyPressed('a'));
    Tick();
    EXPECT_FALSE(input.IsKeyPressed('a'));
    EXPECT_TRUE(input.IsKeyDown('a'));
    input.KeyUp('a');
    Tick();
    EXPECT_FALSE(input.IsKeyDown('a'));
    EXPECT_FALSE(input.IsKeyPressed('a'));
}

TEST_F(InputState, KeyTappedBetweenTicksIsOnlyInTheQueue) {
    input.KeyDown('x');
    input.KeyUp('x');
    Tick();
    EXPECT_FALSE(input.IsKeyPressed('x'));
    ASSERT_EQ(input.GetKeyPresses().size(), 1u);
    EXPECT_EQ(input.GetKeyPresses().front().key, 'x');
}

TEST_F(InputState, KeyPressQueueKeepsOnlyTheNewestEntries) {
    const size_t limit = Bounzel::CInputState::kMaxKeyPresses;
    for (size_t i = 0; i < limit + 10; ++i) input.KeyDown(static_cast<int>('a' + i % 20));
    EXPECT_EQ(input.GetKeyPresses().size(), limit);
    // The ten oldest went: the queue now starts with the eleventh key.
    EXPECT_EQ(input.GetKeyPresses().front().key, 'a' + 10);
    EXPECT_EQ(input.GetKeyPresses().back().key, 'a' + (limit + 9) % 20);
}

TEST_F(InputState, UnknownKeysAndButtonsAreHarmless) {
    input.KeyDown(400);
    EXPECT_FALSE(input.IsKeyDown(400));
    EXPECT_EQ(input.GetKeyPresses().size(), 1u);  // typed all the same
    EXPECT_FALSE(input.IsKeyDown(-1));
    input.KeyUp(-5);
    for (int b : {-1, 0, 4, 99}) {
        input.SetButton(b, true);
        EXPECT_FALSE(input.IsButtonDown(b)) << b;
        EXPECT_FALSE(input.IsButtonPressed(b)) << b;
        EXPECT_FALSE(input.IsButtonReleased(b)) << b;
    }
}

TEST_F(InputState, UntouchedKeysAndButtonsDidNothingOnAnyTick) {
    // The counter starts where a stamp of zero would look like "changed last tick".
    for (uint32_t t : {0u, 1u, 2u}) {
        tick = t;
        for (int b = 1; b < Bounzel::CInputState::kButtonCount; ++b) {
            EXPECT_FALSE(input.IsButtonReleased(b)) << "button " << b << " tick " << t;
            EXPECT_FALSE(input.IsButtonPressed(b)) << "button " << b << " tick " << t;
        }
        EXPECT_FALSE(input.IsKeyPressed('a'));
    }
    // The same after a reset.
    input.SetButton(1, true);
    input.Reset();
    tick = 1;
    EXPECT_FALSE(input.IsButtonReleased(1));
}

TEST_F(InputState, ButtonPressAndReleaseAreSeenForOneTick) {
    input.SetButton(1, true);
    Tick();
    EXPECT_TRUE(input.IsButtonDown(1));
    EXPECT_TRUE(input.IsButtonPressed(1));
    EXPECT_FALSE(input.IsButtonReleased(1));
    input.SetButton(1, false);
    Tick();
    EXPECT_FALSE(input.IsButtonDown(1));
    EXPECT_FALSE(input.IsButtonPressed(1));
    EXPECT_TRUE(input.IsButtonReleased(1));
    Tick();
    EXPECT_FALSE(input.IsButtonReleased(1));
}

TEST_F(InputState, ClicksBetweenTicksStillCount) {
    // A click pressed and let go between two ticks leaves no "pressed" behind, but the
    // counts show it, so a reader that remembers them sees every click.
    input.SetButton(1, true);
    input.SetButton(1, false);
    input.SetButton(1, true);
    input.SetButton(1, false);
    Tick();
    EXPECT_FALSE(input.IsButtonPressed(1));
    EXPECT_EQ(input.GetButtonDownCount(1), 2u);
    EXPECT_EQ(input.GetButtonUpCount(1), 2u);
    // A release without a press (the click that ended a pause) is no click.
    input.SetButton(3, false);
    EXPECT_EQ(input.GetButtonUpCount(3), 0u);
    EXPECT_EQ(input.GetButtonDownCount(9), 0u);
    input.KeyDown(' ');
    input.KeyUp(' ');
    EXPECT_EQ(input.GetKeyDownCount(' '), 1u);
    EXPECT_EQ(input.GetKeyDownCount(-1), 0u);
}

TEST_F(InputState, ResetLetsGoOfEverythingButThePointer) {
    input.KeyDown('q');
    input.SetButton(3, true);
    input.SetMouseSamplePeriod(0.0);
    input.SampleMouse(1.0, 30, 40);
    input.Reset();
    EXPECT_FALSE(input.IsKeyDown('q'));
    EXPECT_FALSE(input.IsButtonDown(3));
    EXPECT_TRUE(input.GetKeyPresses().empty());
    EXPECT_EQ(input.GetMouseX(), 30);
    EXPECT_EQ(input.GetMouseY(), 40);
}

TEST_F(InputState, MouseIsSmoothedOverTheSamplePeriod) {
    input.SetMouseSamplePeriod(0.0625);  // times that are exact in binary keep the weights exact
    input.SampleMouse(1.0, 100, 50);
    EXPECT_EQ(input.GetMouseX(), 100);  // one sample: the raw position
    EXPECT_EQ(input.GetMouseY(), 50);
    EXPECT_DOUBLE_EQ(input.GetLastMouseMoveTime(), 1.0);

    // The sample half a period old weighs half as much as the new one: a third of the
    // way from 200 back to 100, rounded down.
    input.SampleMouse(1.03125, 200, 50);
    EXPECT_EQ(input.GetMouseX(), 166);
    EXPECT_EQ(input.GetMouseY(), 50);
    EXPECT_EQ(input.GetPreviousMouseX(), 100);
    EXPECT_DOUBLE_EQ(input.GetLastMouseMoveTime(), 1.03125);

    // A sample three quarters of a period old: weights 25 and 100, toward the new one.
    input.SampleMouse(1.078125, 0, 10);
    EXPECT_EQ(input.GetMouseX(), 40);
    EXPECT_EQ(input.GetMouseY(), 18);

    // Samples older than the period are dropped.
    input.SampleMouse(1.2, 10, 20);
    EXPECT_EQ(input.GetMouseX(), 10);
    EXPECT_EQ(input.GetMouseY(), 20);

    // Standing still: the position and the time of the last movement stay.
    input.SampleMouse(1.3, 10, 20);
    EXPECT_EQ(input.GetPreviousMouseX(), 10);
    EXPECT_DOUBLE_EQ(input.GetLastMouseMoveTime(), 1.2);
}

TEST_F(InputState, NoSamplePeriodMeansNoSmoothing) {
    for (double period : {0.0, -1.0}) {
        input.SetMouseSamplePeriod(period);
        input.SampleMouse(1.0, 100, 100);
        input.SampleMouse(1.001, 300, 7);
        EXPECT_EQ(input.GetMouseX(), 300);
        EXPECT_EQ(input.GetMouseY(), 7);
    }
}

// ---------------------------------------------------------------- events through the game

TEST_F(GameInput, EventsReachTheInputStateOnTheGameClock) {
    EXPECT_TRUE(game->HandleEvent(KeyEvent(SDL_KEYDOWN, 'x')));
    EXPECT_TRUE(game->IsKeyDown('x'));
    Tick();
    EXPECT_TRUE(game->IsKeyPressed('x'));
    EXPECT_TRUE(game->HandleEvent(KeyEvent(SDL_KEYUP, 'x')));
    EXPECT_FALSE(game->IsKeyDown('x'));
    ASSERT_EQ(game->GetKeyPresses().size(), 1u);
    EXPECT_EQ(game->GetKeyPresses().front().key, 'x');

    EXPECT_TRUE(game->HandleEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, 3)));
    Tick();
    EXPECT_TRUE(game->IsButtonPressed(3));
    EXPECT_TRUE(game->HandleEvent(ButtonEvent(SDL_MOUSEBUTTONUP, 3)));
    Tick();
    EXPECT_TRUE(game->IsButtonReleased(3));
    game->HandleEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, 4));  // the wheel is not a button here
    EXPECT_FALSE(game->IsButtonDown(4));
}

TEST_F(GameInput, PauseWithoutAPauseScreenStillHoldsTheGame) {
    // No screen registered for the pause (the application alone): the game is paused all
    // the same, nothing is pushed, and the top mode's time stands still until UnPause.
    CJournal journal;
    CRecordingMode game_mode("game", journal);
    game->SetMode(&game_mode);
    game->HandleEvent(KeyEvent(SDL_KEYDOWN, 'p'));
    EXPECT_TRUE(game->IsPaused());
    EXPECT_FALSE(game->HasPauseScreen());
    EXPECT_EQ(game->GetModeCount(), 1u);
    EXPECT_TRUE(Logged("CGame::Pause"));

    now += 10.0;  // ten seconds paused
    EXPECT_FALSE(game->HandleEvent(KeyEvent(SDL_KEYDOWN, 'p')));
    EXPECT_FALSE(game->IsPaused());
    EXPECT_TRUE(Logged("CGame::UnPause"));
    game->ApplyQueue();
    EXPECT_EQ(game->GetTopMode(), &game_mode);  // nothing popped
    now += 0.05;
    EXPECT_EQ(GetGameClock().GetPendingTicks(), 5);  // the paused time does not count
}

TEST_F(GameInput, PauseAndUnPauseThroughKeysAndClicks) {
    CJournal journal;
    CFakeDisplay display;
    game->SetDisplayPort(&display);
    CRecordingMode playing("game", journal);
    game->SetMode(&playing);
    CRecordingMode* pauseScreen = nullptr;
    playing.onDraw = [](Norv::CImage& image) { image.SetPixel(5, 5, 0xFF123456u); };
    Bounzel::RegisterScreen(Bounzel::EScreen::kPause, [&](const Bounzel::SScreenRequest& request) {
        // Made over a picture of the paused mode.
        EXPECT_TRUE(request.backdrop && request.backdrop->GetPixel(5, 5) == 0xFF123456u);
        pauseScreen = new CRecordingMode("pause", journal);
        pauseScreen->deleteOnEnd = true;
        return pauseScreen;
    });

    // "p" pauses: the pause screen is pushed at once and drawn into both buffers.
    EXPECT_TRUE(game->HandleEvent(KeyEvent(SDL_KEYDOWN, 'p')));
    EXPECT_TRUE(game->IsPaused());
    EXPECT_EQ(game->GetTopMode(), pauseScreen);
    EXPECT_EQ(display.presents, 3);
    EXPECT_EQ(pauseScreen->draws, 2);
    EXPECT_TRUE(Logged("CGame::Pause"));

    // "p" again unpauses; the pause screen leaves at the end of the frame.
    EXPECT_FALSE(game->HandleEvent(KeyEvent(SDL_KEYDOWN, 'p')));
    EXPECT_FALSE(game->IsPaused());
    EXPECT_TRUE(Logged("CGame::UnPause"));
    game->ApplyQueue();
    EXPECT_EQ(game->GetTopMode(), &playing);

    // Losing the focus pauses; releasing a mouse button unpauses and stops the polling,
    // and the release itself is recorded once the game is no longer paused.
    SDL_Event focus{};
    focus.type = SDL_ACTIVEEVENT;
    focus.active.gain = 0;
    focus.active.state = SDL_APPINPUTFOCUS;
    EXPECT_FALSE(game->HandleEvent(focus));
    EXPECT_TRUE(game->IsPaused());
    EXPECT_FALSE(game->HandleEvent(ButtonEvent(SDL_MOUSEBUTTONUP, 1)));
    EXPECT_FALSE(game->IsPaused());
    game->ApplyQueue();
    EXPECT_EQ(game->GetTopMode(), &playing);

    // Escape released while paused unpauses too.
    game->Pause();
    EXPECT_FALSE(game->HandleEvent(KeyEvent(SDL_KEYUP, 27)));
    EXPECT_FALSE(game->IsPaused());
    game->ApplyQueue();
    EXPECT_EQ(game->GetModeCount(), 1u);
}

TEST_F(GameInput, ButtonsAreIgnoredWhilePaused) {
    CJournal journal;
    CRecordingMode playing("game", journal);
    game->SetMode(&playing);
    Bounzel::RegisterScreen(Bounzel::EScreen::kPause, [&](const Bounzel::SScreenRequest&) {
        auto* m = new CRecordingMode("pause", journal);
        m->deleteOnEnd = true;
        return m;
    });
    game->Pause();
    game->HandleEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, 1));
    EXPECT_FALSE(game->IsButtonDown(1));
    game->UnPause();
    game->ApplyQueue();
}

TEST_F(GameInput, EscapeReachesTheTopModeOncePerPressEvenWhenTappedBetweenTicks) {
    CJournal journal;
    CRecordingMode playing("game", journal);
    game->SetMode(&playing);
    Norv::CImage image;
    auto frame = [&](CRecordingMode& mode) {
        now += 0.01;
        mode.Frame(image);
    };
    frame(playing);
    EXPECT_EQ(playing.quitRequests, 0);

    // Down and up before the next tick: the key is not down at any tick, yet it counts.
    game->HandleEvent(KeyEvent(SDL_KEYDOWN, 27));
    game->HandleEvent(KeyEvent(SDL_KEYUP, 27));
    frame(playing);
    EXPECT_EQ(playing.quitRequests, 1);
    // Held over many ticks: one request.
    game->HandleEvent(KeyEvent(SDL_KEYDOWN, 27));
    for (int i = 0; i < 5; ++i) frame(playing);
    game->HandleEvent(KeyEvent(SDL_KEYUP, 27));
    frame(playing);
    EXPECT_EQ(playing.quitRequests, 2);

    // A menu over the game answers the presses made while it is on top; when it leaves,
    // the game does not answer them again.
    CRecordingMode menu("menu", journal);
    game->PushMode(&menu);
    frame(menu);
    game->HandleEvent(KeyEvent(SDL_KEYDOWN, 27));
    game->HandleEvent(KeyEvent(SDL_KEYUP, 27));
    frame(menu);
    EXPECT_EQ(menu.quitRequests, 1);
    game->PopMode();
    frame(playing);
    EXPECT_EQ(playing.quitRequests, 2);
}
