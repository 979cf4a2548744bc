// The per-frame render worker.

#include <SDL/SDL.h>

#include <atomic>

#include "graphics/render_thread.h"
#include "graphics_test_support.h"

using Bounzel::CRenderThread;

TEST(RenderThread, DrawsTheFrameAndTheOverlayOnAnotherThreadAndReportsFailure) {
    Norv::CImage image(4, 4, Norv::BGRA_8888);
    std::atomic<Uint32> frameThread{0};
    int overlays = 0;
    CRenderThread thread([&](Norv::CImage& target) {
        EXPECT_EQ(&target, &image);
        ++overlays;
    });
    bool answer = true;
    auto frame = [&](Norv::CImage& target) {
        frameThread = SDL_ThreadID();
        target.SetPixel(0, 0, 0xFFABCDEF);
        return answer;
    };
    thread.Begin(frame, &image);
    EXPECT_EQ(thread.Wait(), 1);
    EXPECT_FALSE(thread.Failed());
    EXPECT_NE(frameThread.load(), SDL_ThreadID());
    EXPECT_EQ(image.GetPixel(0, 0), 0xFFABCDEFu);
    EXPECT_EQ(overlays, 1);

    answer = false;
    thread.Begin(frame, &image);
    thread.Wait();
    EXPECT_TRUE(thread.Failed());
    EXPECT_EQ(overlays, 2);
    // The next frame starts with a clean slate.
    answer = true;
    thread.Begin(frame, &image);
    thread.Wait();
    EXPECT_FALSE(thread.Failed());
    // Without an image nothing is drawn.
    overlays = 0;
    thread.Begin(frame, nullptr);
    thread.Wait();
    EXPECT_EQ(overlays, 0);
}
