// The main loop with the real display: the render-thread path, screenshots, the blend
// fade prepared from the top mode, and the busy sign of the frame overlay.

#include <SDL/SDL.h>

#include <atomic>

#include "../app/app_test_support.h"
#include "app/display_adapter.h"
#include "app/locations.h"
#include "graphics/display.h"
#include "graphics_test_support.h"

using namespace AppTest;
using Bounzel::CDisplay;
using Bounzel::CDisplayAdapter;
using Bounzel::CGame;
using Bounzel::GetGameClock;

namespace {

// Always gives double-buffered hardware screens, whatever depth and flags are asked for, and
// limits how many back buffers can be made.
class CFlippingDevice : public Bounzel::CVideoDevice {
public:
    SDL_Surface* SetVideoMode(int width, int height, int, Uint32) override {
        SDL_Surface* s = SDL_CreateRGBSurface(0, width, height, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        if (s) s->flags |= SDL_HWSURFACE | SDL_DOUBLEBUF;
        return s;
    }
    int Flip(SDL_Surface*) override { return 0; }
    // Back buffers still to make; -1 makes all of them.
    SDL_Surface* CreateBackBuffer(int width, int height) override {
        // At 0 the back buffer is refused, and a positive count goes down by one for each buffer
        // made. With 1, the first call makes a buffer and the second gets null. At -1 the count
        // never changes, so every call succeeds.
        if (backBuffersLeft == 0) return nullptr;
        if (backBuffersLeft > 0) --backBuffersLeft;
        return CVideoDevice::CreateBackBuffer(width, height);
    }
    int backBuffersLeft = -1;
};

// Paints its frames in one colour and notes the thread that drew them.
class CPaintMode : public Bounzel::CMode {
public:
    explicit CPaintMode(uint32_t colour) : m_colour(colour) {}
    void Start() override {}
    void End() override {}
    // Each tick is counted. Once finishAfter ticks have passed the mode marks itself finished;
    // with the default of 0 it never does.
    bool Tick(double) override {
        ++ticks;
        if (finishAfter > 0 && ticks >= finishAfter) SetFinished();
        return true;
    }
    // Records the id of the thread that draws, so tests can tell whether a render thread did it.
    void Draw(Norv::CImage& image) override {
        drawThread = SDL_ThreadID();
        ++draws;
        image.Clear(Norv::CColour::FromPacked(m_colour), false);
    }
    bool QuitRequest() override { return false; }

    // Atomic because Draw may run on the render thread while the test reads these on the main
    // thread.
    std::atomic<Uint32> drawThread{0};
    std::atomic<int> draws{0};
    int ticks = 0;
    int finishAfter = 0;

private:
    uint32_t m_colour;
};

class GameDisplay : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        // Video is started for every test and shut down in TearDown.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        while (GetGameClock().GetFrameCount() > 1) GetGameClock().PopFrame();
    }
    // The game is released first because it holds the adapter, and the adapter holds the display.
    // SDL_Quit comes after all three are gone.
    void TearDown() override {
        game.reset();
        adapter.reset();
        display.reset();
        SDL_Quit();
        CAppTest::TearDown();
    }
    void MakeGame(bool flipping) {
        // A flipping game uses the fixture's device, full screen, with back buffers; otherwise no
        // device is passed and the window has no back buffer.
        display = std::make_unique<CDisplay>(flipping ? &device : nullptr);
        adapter = std::make_unique<CDisplayAdapter>(*display);
        ASSERT_TRUE(adapter->SetDisplay(flipping, 640, 480, 32, flipping));
        game = std::make_unique<CGame>();
        game->SetDisplayPort(adapter.get());
        game->Init();
    }
    // Runs the loop for some frames of a sixtieth of a second each, then quits.
    int RunFrames(int frames) {
        int n = 0;
        Bounzel::CGameClock& clock = GetGameClock();
        (void)clock;
        // Called from CCountingMode::Draw once a frame. Each call moves the fixture's clock on by
        // a sixtieth of a second, and the frames-th call quits with code 0, which Run returns.
        quitHook = [this, frames, &n] {
            now += 1.0 / 60.0;
            if (++n == frames) game->Quit(0);
        };
        return game->Run();
    }

    CFlippingDevice device;
    std::unique_ptr<CDisplay> display;
    std::unique_ptr<CDisplayAdapter> adapter;
    std::unique_ptr<CGame> game;
    std::function<void()> quitHook;
};

// A mode that moves time on and quits after a number of frames, standing in for the
// fake display's present hook of the application tests.
class CCountingMode : public CPaintMode {
public:
    // Keeps a reference to the fixture's quitHook, so it calls whatever hook RunFrames installs
    // later.
    CCountingMode(uint32_t colour, std::function<void()>& hook) : CPaintMode(colour), m_hook(hook) {}
    void Draw(Norv::CImage& image) override {
        CPaintMode::Draw(image);
        m_hook();
    }

private:
    std::function<void()>& m_hook;
};

}  // namespace

// Only "Yes" and "TRUE" on a flipping display with back buffers give a render thread. "no", "on",
// and "yes" in a window all draw on the main thread, which is seen by comparing the drawing
// thread's id with this one.
TEST_F(GameDisplay, RenderThreadDrawsWhenDoubleBufferedWithBackBuffersAndTheOptionIsOn) {
    struct SCase {
        const char* option;
        bool flipping;
        bool threaded;
    } cases[] = {{"Yes", true, true}, {"TRUE", true, true}, {"no", true, false}, {"on", true, false},
                 {"yes", false, false}};
    for (const auto& c : cases) {
        Bounzel::GetUserConfig().Set("renderthread", c.option);
        MakeGame(c.flipping);
        CCountingMode mode(0xFF336699, quitHook);
        game->SetMode(&mode);
        EXPECT_EQ(RunFrames(5), 0);
        EXPECT_EQ(game->UsesRenderThread(), c.threaded) << c.option << " " << c.flipping;
        EXPECT_GE(mode.draws.load(), 5);
        EXPECT_EQ(mode.drawThread.load() != SDL_ThreadID(), c.threaded) << c.option << " " << c.flipping;
        // The game goes before the next MakeGame replaces the display and adapter it points to.
        game.reset();
    }
}

TEST_F(GameDisplay, FrameThatFailsOnTheRenderThreadLeavesTheMode) {
    Bounzel::GetUserConfig().Set("renderthread", "yes");
    MakeGame(true);
    CPaintMode mode(0xFF000000);
    mode.finishAfter = 1;
    game->SetMode(&mode);
    now = 0.0;
    // The loop's own frames need time to pass for a tick to come due.
    GetGameClock().SetTimeSource([this] { return now += 0.02; });
    // The mode finishes after one tick and is removed, and the empty stack ends Run with 1, not
    // the quit code.
    EXPECT_EQ(game->Run(), 1);  // the stack emptied: the initial exit code
    EXPECT_EQ(game->GetModeCount(), 0u);
    EXPECT_NE(mode.drawThread.load(), SDL_ThreadID());
}

TEST_F(GameDisplay, ScreenshotSavesTheFrameShownAsABmpFile) {
    for (bool flipping : {false, true}) {
        Bounzel::GetUserConfig().Set("renderthread", "no");
        MakeGame(flipping);
        CCountingMode mode(0xFF204080, quitHook);
        game->SetMode(&mode);
        RunFrames(3);
        Norv::CString path = game->TakeScreenshot();
        ASSERT_FALSE(path.IsEmpty()) << LogText();
        EXPECT_TRUE(path.StartsWith("screenshots/bzscreenshot "));
        EXPECT_TRUE(path.EndsWith(".bmp"));
        // The name must hold no colon, so the path stays relative and valid on every file system.
        EXPECT_EQ(path.Find(':'), Norv::CString::npos);
        Norv::CDiskFile file(path, Norv::kModeRead);
        Norv::CImage shot;
        ASSERT_TRUE(shot.Load(file, Norv::BGRA_8888));
        EXPECT_EQ(shot.GetWidth(), 640);
        EXPECT_EQ(shot.GetPixel(100, 100) & 0xFFFFFF, 0x204080u) << flipping;
        EXPECT_TRUE(Logged("Screenshot " + path.ToStdString()));
        // The root drive stays where it was.
        EXPECT_EQ(game->GetRootDrive().GetCurrentDir(), "/");
        game.reset();
        // Removes the folder so the next pass, and the installed check below, start without one.
        fs::remove_all(root / "screenshots");
    }
    // An installed game saves them in the player's pictures folder, made when missing.
    Bounzel::SWriteLocations installed;
    installed.installed = true;
    installed.screenshots = (root / "Pictures" / "Bounzel").string() + "/";
    Bounzel::SetWriteLocations(installed);
    MakeGame(false);
    CCountingMode mode(0xFF204080, quitHook);
    game->SetMode(&mode);
    RunFrames(3);
    Norv::CString path = game->TakeScreenshot();
    // The default locations are restored at once so later tests do not write into the pictures
    // folder.
    Bounzel::SetWriteLocations(Bounzel::SWriteLocations{});
    EXPECT_TRUE(path.StartsWith(installed.screenshots + "bzscreenshot ")) << path.GetText() << LogText();
    EXPECT_TRUE(fs::exists(path.ToStdString()));
    // The relative screenshots folder must not be made when the game is installed.
    EXPECT_FALSE(fs::exists(root / "screenshots"));
    game.reset();
}

TEST(ScreenshotName, DateTimeAndTicksWithoutSlashesOrColons) {
    struct tm t {};
    // tm_year counts from 1900 and tm_mon from zero, so 126 and 11 print as 26 and 12. The ticks
    // appear as 34 for 1234 and as 7 for 7, with no padding.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 15;
    t.tm_min = 6;
    t.tm_sec = 46;
    EXPECT_EQ(CGame::ScreenshotName(t, 1234), "bzscreenshot 12_31_26 15_06_46_34.bmp");
    EXPECT_EQ(CGame::ScreenshotName(t, 7), "bzscreenshot 12_31_26 15_06_46_7.bmp");
}

TEST_F(GameDisplay, TransitionIsPreparedFromTheTopModeOnceAndStartedByTheModeChange) {
    Bounzel::GetUserConfig().Set("renderthread", "no");
    MakeGame(false);
    CPaintMode first(0xFF0000FF), second(0xFFFF0000);
    game->SetMode(&first);
    // The fade's snapshot is the top mode drawn, here first's blue. It stays inactive until
    // SetMode starts it at the clock's current time.
    game->RequestTransition(true);
    ASSERT_TRUE(display->HasTransition());
    auto* fade = dynamic_cast<Bounzel::CBlendFade*>(display->GetTransition());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetSnapshot()->GetPixel(5, 5), 0xFF0000FFu);  // the old screen
    EXPECT_FALSE(fade->IsActive());
    // While one is installed, another request installs nothing new.
    game->RequestTransition(true);
    EXPECT_EQ(display->GetTransition(), fade);
    EXPECT_FALSE(game->IsTransitionPending());
    game->SetMode(&second);
    EXPECT_TRUE(fade->IsActive());
    EXPECT_DOUBLE_EQ(fade->GetStartTime(), GetGameClock().GetTime());
}

TEST_F(GameDisplay, BusySignIsDrawnDuringAFullRedrawOrWhenBusy) {
    WriteTextFile(root / "assets" / "system" / "cd.sprite" / "sprite.cfg",
              "sequences=\n{\n\tspin=\n\t{\n\t\tbasename= cd\n\t\tfiletype= tga\n\t}\n}\n");
    GraphicsTest::WriteSolidFrame(root / "assets" / "system" / "cd.sprite" / "cd1.tga", 4, 2, 0xFF00FF00);
    // With archives off, the sprite comes from the files written above.
    Bounzel::GetStartupConfig().Set("disablearchive", "yes");
    MakeGame(false);
    ASSERT_EQ(game->GetBusySprite()->GetFrameCount(), 1);
    EXPECT_EQ(game->GetCursorSprite()->GetFrameCount(), 0);
    EXPECT_TRUE(Logged("Sprite '/system/mousecursor.sprite': no sprite.cfg"));
    Norv::CImage image(640, 480, Norv::BGRA_8888);
    game->DrawOverlay(image, false);
    // Not busy: nothing is drawn, so the centre stays at zero.
    EXPECT_EQ(image.GetPixel(320, 240), 0u);
    game->DrawOverlay(image, true);
    // Centred: 640 / 2 - 4 / 2 = 318 and 480 / 2 - 2 / 2 = 239. The 4 x 2 sprite covers x 318 to
    // 321 and y 239 to 240, so 322 stays at zero.
    EXPECT_EQ(image.GetPixel(318, 239), 0xFF00FF00u);  // centred: 4 x 2 from (318, 239)
    EXPECT_EQ(image.GetPixel(321, 240), 0xFF00FF00u);
    EXPECT_EQ(image.GetPixel(322, 240), 0u);
}

TEST_F(GameDisplay, WithoutItsBackBuffersTheDisplayIsDrawnIntoOnTheMainThread) {
    // A flipping screen needs both buffers: with none, or with only the first, the frames
    // go straight into the screen and the game runs on.
    for (int made : {0, 1}) {
        // 0 refuses both back buffers and 1 allows only the first. Either way CDisplay drops back
        // buffering altogether and logs it.
        device.backBuffersLeft = made;
        Bounzel::GetUserConfig().Set("renderthread", "yes");
        MakeGame(true);
        EXPECT_FALSE(display->IsSoftwareBackBuffer()) << made;
        EXPECT_EQ(display->GetBackBuffer(0).GetSurface(), nullptr);
        EXPECT_TRUE(Logged("No software back buffer: frames are drawn on the main thread into the screen (32 bits)"))
            << LogText();
        CCountingMode mode(0xFF336699, quitHook);
        game->SetMode(&mode);
        EXPECT_EQ(RunFrames(5), 0);
        EXPECT_FALSE(game->UsesRenderThread());
        EXPECT_GE(mode.draws.load(), 5) << made;
        EXPECT_EQ(mode.drawThread.load(), SDL_ThreadID());
        ASSERT_TRUE(display->GetScreen().Lock());
        // The mode's colour in the screen shows that frames were drawn straight into it.
        EXPECT_EQ(display->GetScreen().View().GetPixel(10, 10) & 0xFFFFFF, 0x336699u) << made;
        display->GetScreen().Unlock();
        game.reset();
    }
}
