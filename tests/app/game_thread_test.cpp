// The main loop on the render-thread path: a mode's Frame runs on the worker while the
// main thread presents, and whatever the mode asks of the display, the window or the
// music in its Tick is carried out by the main thread after the worker is joined. Under
// ThreadSanitizer this test also proves the two threads share nothing unguarded. The same
// run drawn on the main thread must come out the same.

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "app/screens.h"
#include "app_test_support.h"
#include "foundation/file.h"
#include "sound/soundtrack_manager.h"

using namespace AppTest;
using Bounzel::CGame;
using Bounzel::GetGameClock;

namespace {

// Paints every frame in its colour and notes the thread that drew it.
class CPainterMode : public CRecordingMode {
public:
    CPainterMode(std::string name, CJournal& journal, uint32_t colour)
        : CRecordingMode(std::move(name), journal), m_colour(colour) {}
    void Draw(Norv::CImage& image) override {
        CRecordingMode::Draw(image);
        if (std::this_thread::get_id() != mainThread) ++drawsOffMainThread;
        image.Clear(Norv::CColour::FromPacked(m_colour), false);
    }

    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> drawsOffMainThread{0};

private:
    uint32_t m_colour;
};

// The parameter: whether the display flips with software back buffers, which sends the
// frames to the render worker.
class GameThread : public CAppTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        Bounzel::GetUserConfig().Set("renderthread", "yes");
        display.doubleBuffered = GetParam();
        game = std::make_unique<CGame>();
        game->SetDisplayPort(&display);
        game->Init();
        while (GetGameClock().GetFrameCount() > 1) GetGameClock().PopFrame();
        // The worker reads the clock while the main thread presents: the time is atomic,
        // and only the main thread moves it on, a sixtieth of a second per presented frame.
        // Relaxed, as the host's counter is: the test's clock must not order the threads
        // where the game does not.
        GetGameClock().SetTimeSource([this] { return time.load(std::memory_order_relaxed); });
        display.onPresent = [this] {
            time.store(time.load(std::memory_order_relaxed) + 1.0 / 60.0, std::memory_order_relaxed);
            frames.fetch_add(1, std::memory_order_relaxed);
        };
    }
    void TearDown() override {
        Bounzel::RegisterScreen(Bounzel::EScreen::kPause, nullptr);
        game.reset();
        CAppTest::TearDown();
    }

    std::atomic<double> time{0.0};
    std::atomic<int> frames{0};
    CJournal journal;
    CFakeDisplay display;
    std::unique_ptr<CGame> game;
};

}  // namespace

TEST_P(GameThread, WhatTickAsksOfTheDisplayWindowAndMusicIsCarriedOutOnTheMainThread) {
    constexpr int kFrames = 300;
    CPainterMode splash("splash", journal, 0xFFFF0000), playing("game", journal, 0xFF0000FF);
    CRecordingMode* pauseScreen = nullptr;
    Bounzel::RegisterScreen(Bounzel::EScreen::kPause, [&](const Bounzel::SScreenRequest& request) {
        // Made over a picture of the game.
        EXPECT_TRUE(request.backdrop && request.backdrop->GetPixel(10, 10) == 0xFF0000FFu);
        pauseScreen = new CRecordingMode("pause", journal);
        pauseScreen->deleteOnEnd = true;
        // The pause screen's own way out (Escape, a click on it) after a few ticks.
        pauseScreen->onTick = [this](int n) {
            if (n == 5) game->RequestUnPause();
            return true;
        };
        return pauseScreen;
    });
    // The splash hands over to the game through a cross-fade, as the real one does.
    splash.onTick = [&](int n) {
        if (n < 20) return true;
        game->RequestTransition(true);
        game->QueueReplace(&playing);
        return false;
    };
    playing.onTick = [&](int n) {
        if (n == 30) game->RequestDisplayChange(true, 16);
        if (n == 40) {
            game->RequestMusic(std::make_unique<Norv::CMemFile>("music/game.ogg", "ogg", 3), true);
            game->RequestCaption("Bounzel - Level 1");
            game->RequestGrab(true);
            game->RequestPointerWarp(320, 240);
        }
        if (n == 60) game->RequestPause();
        if (frames.load(std::memory_order_relaxed) >= kFrames) game->Quit(0);
        return true;
    };
    // The first picture of the fade is still mostly the splash.
    uint32_t firstBlend = 0;
    display.onPresent = [&, inner = display.onPresent] {
        if (display.transitionFrames == 1 && firstBlend == 0) firstBlend = display.GetShown().GetPixel(10, 10);
        inner();
    };
    game->SetMode(&splash);

    EXPECT_EQ(game->Run(), 0);

    EXPECT_GE(frames.load(), kFrames);
    EXPECT_EQ(display.callsOffMainThread.load(), 0);
    EXPECT_EQ(game->UsesRenderThread(), GetParam());
    if (GetParam()) EXPECT_GT(playing.drawsOffMainThread.load(), kFrames / 2);
    else EXPECT_EQ(playing.drawsOffMainThread.load(), 0);
    // The fade: made once from the splash's picture, then run to its end.
    EXPECT_EQ(display.transitionsInstalled, 1);
    EXPECT_EQ(display.transitionsEnded, 1);
    EXPECT_GE(display.transitionFrames, 30);
    EXPECT_GT((firstBlend >> 16) & 0xFF, 200u) << std::hex << firstBlend;
    // The display change, after the frame that asked for it.
    EXPECT_EQ(display.calls, std::vector<std::string>{"1 640x480x16 1"});
    // The pause screen came and went, in that order.
    auto at = [&](const std::string& entry) { return std::find(journal.begin(), journal.end(), entry) - journal.begin(); };
    EXPECT_LT(at("game Suspend"), at("pause Start"));
    EXPECT_LT(at("pause Start"), at("pause End"));
    EXPECT_LT(at("pause End"), at("game Resume"));
    EXPECT_LT(at("game Resume"), static_cast<long>(journal.size()));
    EXPECT_TRUE(Logged("CGame::Pause"));
    EXPECT_TRUE(Logged("CGame::UnPause"));
    EXPECT_FALSE(game->IsPaused());
    // The window, in the order asked: the pointer hidden after the display change, then
    // the game's own requests, then the pause and its end (full screen: no pointer).
    EXPECT_EQ(display.window,
              (std::vector<std::string>{"cursor 0", "caption Bounzel - Level 1", "grab 1", "warp 320,240",
                                        "caption Bounzel (Paused)", "cursor 0", "caption Bounzel"}));
    EXPECT_EQ(Bounzel::GetSoundtrackManager().GetCurrentName(), "music/game.ogg");
    EXPECT_EQ(game->GetRequestCount(), 0u);
    EXPECT_EQ(display.locks, display.unlocks);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, GameThread, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "RenderThread" : "MainThread";
                         });
