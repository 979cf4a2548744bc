#include <SDL/SDL.h>
#include <gtest/gtest.h>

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
        game.reset();
        CAppTest::TearDown();
    }
    void Tick() { GetGameClock().NextTick(); }

    std::unique_ptr<CGame> game;
};

}  // namespace

TEST_F(GameInput, KeyCountsAsPressedDuringTheFirstTickAfterItWentDown) {
    EXPECT_TRUE(game->HandleEvent(KeyEvent(SDL_KEYDOWN, 'a')));
    EXPECT_TRUE(game->IsKeyDown('a'));
    EXPECT_FALSE(game->IsKeyPressed('a'));  // not before the tick
    Tick();
    EXPECT_TRUE(game->IsKeyPressed('a'));
    Tick();
    EXPECT_FALSE(game->IsKeyPressed('a'));
    EXPECT_TRUE(game->IsKeyDown('a'));
}

TEST_F(GameInput, KeyPressedAndReleasedBetweenFramesIsOnlyInTheQueue) {
    game->HandleEvent(KeyEvent(SDL_KEYDOWN, 'x'));
    game->HandleEvent(KeyEvent(SDL_KEYUP, 'x'));
    Tick();
    EXPECT_FALSE(game->IsKeyPressed('x'));
    ASSERT_EQ(game->GetKeyPresses().GetSize(), 1u);
    EXPECT_EQ(game->GetKeyPresses().GetHead().key, 'x');
}

TEST_F(GameInput, KeyPressQueueKeepsOnlyTheNewestEntries) {
    for (size_t i = 0; i < CGame::kMaxKeyPresses + 10; ++i) game->HandleEvent(KeyEvent(SDL_KEYDOWN, 'a' + i % 20));
    EXPECT_EQ(game->GetKeyPresses().GetSize(), CGame::kMaxKeyPresses);
    EXPECT_EQ(game->GetKeyPresses().GetTail().key, 'a' + (CGame::kMaxKeyPresses + 9) % 20);
}

TEST_F(GameInput, UnknownKeysAndButtonsAreHarmless) {
    EXPECT_TRUE(game->HandleEvent(KeyEvent(SDL_KEYDOWN, 400)));
    EXPECT_FALSE(game->IsKeyDown(400));
    EXPECT_FALSE(game->IsKeyDown(-1));
    for (int b : {-1, 4, 99}) {
        EXPECT_FALSE(game->IsButtonDown(b));
        EXPECT_FALSE(game->IsButtonPressed(b));
        EXPECT_FALSE(game->IsButtonReleased(b));
    }
    game->HandleEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, 4));  // the wheel is not a button here
    EXPECT_FALSE(game->IsButtonDown(4));
}

TEST_F(GameInput, ButtonPressAndReleaseAreSeenForOneTick) {
    game->HandleEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, 1));
    Tick();
    EXPECT_TRUE(game->IsButtonDown(1));
    EXPECT_TRUE(game->IsButtonPressed(1));
    EXPECT_FALSE(game->IsButtonReleased(1));
    game->HandleEvent(ButtonEvent(SDL_MOUSEBUTTONUP, 1));
    Tick();
    EXPECT_FALSE(game->IsButtonDown(1));
    EXPECT_FALSE(game->IsButtonPressed(1));
    EXPECT_TRUE(game->IsButtonReleased(1));
    Tick();
    EXPECT_FALSE(game->IsButtonReleased(1));
}

TEST_F(GameInput, MouseIsSmoothedOverTheSamplePeriod) {
    game->SetMouseSamplePeriod(0.0625);  // times that are exact in binary keep the weights exact
    game->SampleMouse(1.0, 100, 50);
    EXPECT_EQ(game->GetMouseX(), 100);  // one sample: the raw position
    EXPECT_EQ(game->GetMouseY(), 50);
    EXPECT_DOUBLE_EQ(game->GetLastMouseMoveTime(), 1.0);

    // Weights floor((1 - age / period) * 100): 50 for the sample half a period old, 100 for
    // the new one.
    game->SampleMouse(1.03125, 200, 50);
    EXPECT_EQ(game->GetMouseX(), (50 * 100 + 100 * 200) / 150);
    EXPECT_EQ(game->GetPreviousMouseX(), 100);

    // Samples older than the period are dropped.
    game->SampleMouse(1.1, 10, 20);
    EXPECT_EQ(game->GetMouseX(), 10);
    EXPECT_EQ(game->GetMouseY(), 20);

    // Standing still: the position and the time of the last movement stay.
    game->SampleMouse(1.2, 10, 20);
    EXPECT_DOUBLE_EQ(game->GetLastMouseMoveTime(), 1.1);
}

TEST_F(GameInput, NoSamplePeriodMeansNoSmoothing) {
    for (double period : {0.0, -1.0}) {
        game->SetMouseSamplePeriod(period);
        game->SampleMouse(1.0, 100, 100);
        game->SampleMouse(1.001, 300, 7);
        EXPECT_EQ(game->GetMouseX(), 300);
        EXPECT_EQ(game->GetMouseY(), 7);
    }
}

TEST_F(GameInput, PauseNeedsAPauseScreen) {
    CJournal journal;
    CRecordingMode game_mode("game", journal);
    game->SetMode(&game_mode);
    game->HandleEvent(KeyEvent(SDL_KEYDOWN, 'p'));
    EXPECT_FALSE(game->IsPaused());
    EXPECT_EQ(game->GetModeCount(), 1u);
}

TEST_F(GameInput, PauseAndUnPauseThroughKeysAndClicks) {
    CJournal journal;
    CFakeDisplay display;
    game->SetDisplayPort(&display);
    CRecordingMode playing("game", journal);
    game->SetMode(&playing);
    CRecordingMode* pauseScreen = nullptr;
    game->SetPauseModeFactory([&](Bounzel::CMode* covered) {
        EXPECT_EQ(covered, &playing);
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
    game->SetPauseModeFactory([&](Bounzel::CMode*) {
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
