// Playing the way a desktop player expects: keys and a gamepad that step the pointer and
// stand in for the mouse buttons, Alt+Enter and F11 for full screen, the window's factor
// handed to the display, the pointer mapped back from an enlarged window, and the frame
// cap's beat.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "app/frame_cap.h"
#include "app/input_state.h"
#include "app/screens.h"
#include "app_test_support.h"

using namespace AppTest;
using Bounzel::CGame;
using Bounzel::GetGameClock;

namespace {

SDL_Event Key(bool down, int key, int mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(key);
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    return e;
}

SDL_Event Hat(int value) {
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.type = e.type;
    e.jhat.value = static_cast<Uint8>(value);
    return e;
}

SDL_Event Axis(int axis, int value) {
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.type = e.type;
    e.jaxis.axis = static_cast<Uint8>(axis);
    e.jaxis.value = static_cast<Sint16>(value);
    return e;
}

SDL_Event PadButton(bool down, int button) {
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.type = e.type;
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// A screen with a grid of 10-pixel steps (and a page that takes typed text).
class CGridMode : public CRecordingMode {
public:
    using CRecordingMode::CRecordingMode;
    bool StepPointer(int dx, int dy, int& x, int& y) override {
        ++steps;
        x += dx * 10;
        y += dy * 10;
        return true;
    }
    bool TakesTypedText() const override { return typing; }
    int steps = 0;
    bool typing = false;
};

class DesktopInput : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        game = std::make_unique<CGame>();
        game->SetDisplayPort(&display);
        while (GetGameClock().GetFrameCount() > 1) GetGameClock().PopFrame();
        GetGameClock().Reset();
        game->SetMode(&mode);
        game->MovePointer(100, 100);
    }
    void TearDown() override {
        game.reset();
        CAppTest::TearDown();
    }
    void Press(int key) {
        game->HandleEvent(Key(true, key));
        game->HandleEvent(Key(false, key));
    }
    std::pair<int, int> Pointer() const { return {game->GetMouseX(), game->GetMouseY()}; }

    CJournal journal;
    CFakeDisplay display;
    CGridMode mode{"grid", journal};
    std::unique_ptr<CGame> game;
};

}  // namespace

TEST_F(DesktopInput, ArrowsAndWasdStepThePointerAsTheScreenSays) {
    const struct {
        int key;
        int x, y;
    } steps[] = {{SDLK_RIGHT, 110, 100}, {SDLK_DOWN, 110, 110}, {SDLK_LEFT, 100, 110}, {SDLK_UP, 100, 100},
                 {SDLK_d, 110, 100},     {SDLK_s, 110, 110},    {SDLK_a, 100, 110},    {SDLK_w, 100, 100}};
    for (const auto& s : steps) {
        Press(s.key);
        EXPECT_EQ(Pointer(), std::make_pair(s.x, s.y)) << s.key;
        // The system pointer follows, so the mouse carries on from there.
        EXPECT_EQ(display.window.back(), "warp " + std::to_string(s.x) + "," + std::to_string(s.y));
    }
    EXPECT_EQ(mode.steps, 8);
    // The keys still reach the screen as keys.
    EXPECT_EQ(game->GetKeyDownCount(SDLK_RIGHT), 1u);
}

TEST_F(DesktopInput, EnterDeleteAndTabAreTheMouseButtonsUnlessTextIsTyped) {
    const struct {
        int key, button;
    } keys[] = {{SDLK_RETURN, 1}, {SDLK_KP_ENTER, 1}, {SDLK_DELETE, 2}, {SDLK_TAB, 3}};
    for (const auto& k : keys) {
        const uint32_t downs = game->GetInput().GetButtonDownCount(k.button);
        game->HandleEvent(Key(true, k.key));
        EXPECT_TRUE(game->IsButtonDown(k.button)) << k.key;
        game->HandleEvent(Key(false, k.key));
        EXPECT_FALSE(game->IsButtonDown(k.button)) << k.key;
        EXPECT_EQ(game->GetInput().GetButtonDownCount(k.button), downs + 1) << k.key;
    }
    // A name being typed: letters are letters and Enter is Enter.
    mode.typing = true;
    game->GetKeyPresses().clear();
    const int steps = mode.steps;
    const uint32_t clicks = game->GetInput().GetButtonDownCount(1);
    for (int key : {SDLK_w, SDLK_a, SDLK_s, SDLK_d, SDLK_RETURN}) Press(key);
    EXPECT_EQ(mode.steps, steps);
    EXPECT_EQ(game->GetInput().GetButtonDownCount(1), clicks);
    ASSERT_EQ(game->GetKeyPresses().size(), 5u);
    EXPECT_EQ(game->GetKeyPresses().front().key, SDLK_w);
    // The arrows still step: the name page has its keys as buttons too.
    Press(SDLK_RIGHT);
    EXPECT_EQ(mode.steps, steps + 1);
    // A button held as the text page came up still comes up with its key.
    mode.typing = false;
    game->HandleEvent(Key(true, SDLK_RETURN));
    mode.typing = true;
    game->HandleEvent(Key(false, SDLK_RETURN));
    EXPECT_FALSE(game->IsButtonDown(1));
}

TEST_F(DesktopInput, AGamepadGivesTheSameKeys) {
    // The pad: right, then down-right together, then let go.
    game->HandleEvent(Hat(SDL_HAT_RIGHT));
    EXPECT_TRUE(game->IsKeyDown(SDLK_RIGHT));
    EXPECT_EQ(Pointer(), std::make_pair(110, 100));
    game->HandleEvent(Hat(SDL_HAT_RIGHTDOWN));
    EXPECT_TRUE(game->IsKeyDown(SDLK_DOWN));
    EXPECT_EQ(Pointer(), std::make_pair(110, 110));
    game->HandleEvent(Hat(SDL_HAT_CENTERED));
    EXPECT_FALSE(game->IsKeyDown(SDLK_RIGHT));
    EXPECT_FALSE(game->IsKeyDown(SDLK_DOWN));
    // The stick leans past the threshold, rests between the two limits, and comes back.
    const struct {
        int axis, value;
        bool left, up;
        int x, y;
    } stick[] = {{0, -20000, true, false, 100, 110}, {0, -12000, true, false, 100, 110},
                 {0, -3000, false, false, 100, 110}, {1, -32768, false, true, 100, 100},
                 {1, 20000, false, false, 100, 110}, {1, 0, false, false, 100, 110}};
    for (const auto& s : stick) {
        game->HandleEvent(Axis(s.axis, s.value));
        EXPECT_EQ(game->IsKeyDown(SDLK_LEFT), s.left) << s.axis << " " << s.value;
        EXPECT_EQ(game->IsKeyDown(SDLK_UP), s.up) << s.axis << " " << s.value;
        EXPECT_EQ(Pointer(), std::make_pair(s.x, s.y)) << s.axis << " " << s.value;
    }
    // Buttons: place, remove, switch, and Start for the menu.
    const struct {
        int button, mouse;
    } buttons[] = {{0, 1}, {1, 2}, {2, 3}, {3, 3}};
    for (const auto& b : buttons) {
        game->HandleEvent(PadButton(true, b.button));
        EXPECT_TRUE(game->IsButtonDown(b.mouse)) << b.button;
        game->HandleEvent(PadButton(false, b.button));
        EXPECT_FALSE(game->IsButtonDown(b.mouse)) << b.button;
    }
    for (int start : {7, 9}) {
        const uint32_t escapes = game->GetKeyDownCount(SDLK_ESCAPE);
        game->HandleEvent(PadButton(true, start));
        game->HandleEvent(PadButton(false, start));
        EXPECT_EQ(game->GetKeyDownCount(SDLK_ESCAPE), escapes + 1);
    }
    game->HandleEvent(PadButton(true, 5));  // no meaning
    EXPECT_FALSE(game->IsButtonDown(1));
}

TEST_F(DesktopInput, AltEnterAndF11AskForTheOtherDisplayAndReachNoMode) {
    Bounzel::GetUserConfig().Set("depth", 16);
    game->HandleEvent(Key(true, SDLK_RETURN, KMOD_LALT));
    EXPECT_TRUE(game->IsDisplayChangeRequested());
    EXPECT_EQ(Bounzel::GetUserConfig().GetString("fullscreen"), "yes");
    game->HandleEvent(Key(false, SDLK_RETURN));
    EXPECT_EQ(game->GetKeyDownCount(SDLK_RETURN), 0u);
    EXPECT_EQ(game->GetInput().GetButtonDownCount(1), 0u);
    EXPECT_EQ(game->GetInput().GetButtonUpCount(1), 0u);
    EXPECT_TRUE(game->GetKeyPresses().empty());
    display.full = true;
    game->HandleEvent(Key(true, SDLK_F11));
    game->HandleEvent(Key(false, SDLK_F11));
    EXPECT_EQ(Bounzel::GetUserConfig().GetString("fullscreen"), "no");
    EXPECT_EQ(game->GetKeyDownCount(SDLK_F11), 0u);
    // Enter alone is still Enter.
    Press(SDLK_RETURN);
    EXPECT_EQ(game->GetKeyDownCount(SDLK_RETURN), 1u);
}

TEST_F(DesktopInput, AJumpedPointerStaysUntilTheMouseItselfMoves) {
    Bounzel::CInputState& input = game->GetInput();
    input.SetMouseSamplePeriod(0.04);
    input.SampleMouse(0.0, 300, 200);  // the mouse rests here (the jump in SetUp came first)
    input.SampleMouse(0.1, 300, 200);
    input.JumpPointer(0.2, 40, 60);
    const struct {
        double time;
        int x, y;      // the sample
        int mx, my;    // the pointer after it
    } samples[] = {{0.21, 300, 200, 40, 60},   // the warp has not landed yet
                   {0.22, 40, 60, 40, 60},     // now it has
                   {0.23, 300, 200, 40, 60},   // a late sample from before the jump
                   {0.30, 45, 60, 45, 60},     // the mouse moved: it leads again, unsmoothed at first
                   {0.31, 55, 60, 50, 60}};    // and smoothed as before
    for (const auto& s : samples) {
        input.SampleMouse(s.time, s.x, s.y);
        EXPECT_EQ(input.GetMouseX(), s.mx) << s.time;
        EXPECT_EQ(input.GetMouseY(), s.my) << s.time;
    }
    EXPECT_FALSE(input.IsPointerJumped());
}

TEST(FrameCap, FramesKeepAnEvenBeatAndAStallStartsItAgain) {
    Bounzel::CFrameCap cap;
    EXPECT_EQ(cap.Wait(5.0), 0.0);  // no cap: never waits
    cap.SetRate(100);
    const struct {
        double now, wait;
    } frames[] = {{1.000, 0.0},     // the first frame goes at once
                  {1.002, 0.008},   // the next one's slot is 10 ms after the first
                  {1.010, 0.010},
                  {1.025, 0.005},   // a late frame does not move the beat
                  {1.031, 0.009},
                  {1.500, 0.0},     // a stall: the beat starts again
                  {1.501, 0.009},
                  {0.200, 0.0}};    // a clock that went back starts it again too
    for (const auto& f : frames) EXPECT_NEAR(cap.Wait(f.now), f.wait, 1e-9) << f.now;
    cap.SetRate(0);
    EXPECT_EQ(cap.Wait(2.0), 0.0);
}

namespace {

class DesktopLoop : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        game = std::make_unique<CGame>();
        game->SetDisplayPort(&display);
        game->Init();
        while (GetGameClock().GetFrameCount() > 1) GetGameClock().PopFrame();
        display.onPresent = [this] {
            now += 1.0 / 60.0;
            ++frames;
            if (onFrame) onFrame(frames);
        };
        game->SetFrameCapTimeSource([this] { return now; });
    }
    void TearDown() override {
        game.reset();
        CAppTest::TearDown();
    }
    CJournal journal;
    CFakeDisplay display;
    std::unique_ptr<CGame> game;
    int frames = 0;
    std::function<void(int)> onFrame;
};

}  // namespace

TEST_F(DesktopLoop, DisplayChangesCarryTheWindowsFactorAndTheToggleKeepsIt) {
    CGridMode mode("m", journal);
    onFrame = [&](int n) {
        if (n == 5) game->HandleEvent(Key(true, SDLK_F11));
        if (n == 6) game->HandleEvent(Key(false, SDLK_F11));
        if (n == 10) game->HandleEvent(Key(true, SDLK_RETURN, KMOD_RALT));
        if (n == 11) game->HandleEvent(Key(false, SDLK_RETURN));
        if (n == 20) game->Quit(0);
    };
    mode.onTick = [&](int n) {
        // A mode asks from its Tick: recorded, carried out after the frame.
        if (n == 1) game->RequestDisplayChange(false, 32, 3);
        return true;
    };
    game->SetMode(&mode);
    game->Run();
    EXPECT_EQ(display.calls, (std::vector<std::string>{"0 640x480x32 0", "1 640x480x32 1", "0 640x480x32 0"}));
    EXPECT_EQ(display.scaleKey, 3);
    EXPECT_EQ(mode.quitRequests, 0);
    EXPECT_EQ(game->GetKeyDownCount(SDLK_RETURN), 0u);
}

TEST_F(DesktopLoop, APointerHeldOnAStepKeyRepeatsAfterAPause) {
    CGridMode mode("m", journal);
    onFrame = [&](int n) {
        if (n == 1) game->HandleEvent(Key(true, SDLK_RIGHT));
        if (n == 60) game->HandleEvent(Key(false, SDLK_RIGHT));
        if (n == 90) game->Quit(0);
    };
    game->SetMode(&mode);
    game->Run();
    // One step at once; then, held for a second in all, a step every 0.07 s after 0.35 s.
    EXPECT_GE(mode.steps, 1 + 8);
    EXPECT_LE(mode.steps, 1 + 11);
}

TEST_F(DesktopLoop, ThePointerOfAnEnlargedWindowIsReadInPicturePixels) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(1280, 960, 32, 0), nullptr) << SDL_GetError();
    display.layout = Bounzel::ChooseLayout(false, 2, 0, 0);
    SDL_WarpMouse(1001, 503);
    game->GetInput().SetMouseSamplePeriod(0.0);
    CGridMode mode("m", journal);
    onFrame = [&](int n) {
        if (n == 3) game->Quit(0);
    };
    game->SetMode(&mode);
    game->Run();
    SDL_Quit();
    EXPECT_GT(display.mappings, 0);
    EXPECT_EQ(game->GetMouseX(), 500);
    EXPECT_EQ(game->GetMouseY(), 251);
}

TEST_F(DesktopLoop, TheFrameCapComesFromTheCommandLineOverThePlayersKey) {
    const struct {
        const char* user;     // nullptr: no key
        const char* command;  // nullptr: not given
        int cap;
    } cases[] = {{nullptr, nullptr, 120}, {"60", nullptr, 60}, {"0", nullptr, 0}, {"60", "144", 144}, {"x", nullptr, 0}};
    for (const auto& c : cases) {
        Bounzel::GetUserConfig().Clear();
        Bounzel::GetStartupConfig().Clear();
        if (c.user) Bounzel::GetUserConfig().Set("maxfps", c.user);
        if (c.command) Bounzel::GetStartupConfig().Set("maxfps", c.command);
        CRecordingMode mode("m", journal);
        mode.onTick = [&](int) {
            game->Quit(0);
            return true;
        };
        game->SetMode(&mode);
        game->Run();
        EXPECT_EQ(game->GetFrameCap(), c.cap) << (c.user ? c.user : "-") << " " << (c.command ? c.command : "-");
    }
}
