// The per-frame render worker.

#include <SDL/SDL.h>

#include <atomic>

#include "graphics/render_thread.h"
#include "graphics_test_support.h"
#include "support/log_capture.h"

using Bounzel::CRenderThread;

// Begin hands a frame callback and an image to the worker, Wait joins it and returns 1 here, and
// Failed reports whether that frame's callback returned false. The overlay given to the
// constructor is called once per frame with the same image.
TEST(RenderThread, DrawsTheFrameAndTheOverlayOnAnotherThreadAndReportsFailure) {
    Norv::CImage image(4, 4, Norv::BGRA_8888);
    // Atomic because the frame callback writes it on the worker while the test thread reads it
    // after Wait.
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
    // The frame callback ran on a thread other than the test's own.
    EXPECT_NE(frameThread.load(), SDL_ThreadID());
    EXPECT_EQ(image.GetPixel(0, 0), 0xFFABCDEFu);
    EXPECT_EQ(overlays, 1);

    // Changed only after Wait, so no worker is reading it at that moment.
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
    // A null image: only the overlay count is checked, and it stays 0.
    thread.Begin(frame, nullptr);
    thread.Wait();
    EXPECT_EQ(overlays, 0);
}

// A Begin made while the previous frame still runs returns false, logs a line and drops its job,
// while the running frame finishes untouched.
TEST(RenderThread, BeginWhileTheWorkerRunsIsRefusedAndLeavesItsJobAlone) {
    BounzelTest::CLogCapture log;
    Norv::CImage first(4, 4, Norv::BGRA_8888), second(4, 4, Norv::BGRA_8888);
    first.Clear(Norv::CColour::FromPacked(0), false);
    second.Clear(Norv::CColour::FromPacked(0), false);
    std::atomic<bool> release{false};
    std::atomic<int> overlays{0}, secondFrames{0};
    CRenderThread thread([&](Norv::CImage&) { ++overlays; });
    // This frame spins until release is set, which keeps the worker busy for the refused Begin
    // below.
    ASSERT_TRUE(thread.Begin(
        [&](Norv::CImage& target) {
            while (!release) SDL_Delay(1);
            target.SetPixel(0, 0, 0xFF112233);
            return false;
        },
        &first));
    EXPECT_FALSE(thread.Begin(
        [&](Norv::CImage& target) {
            ++secondFrames;
            target.SetPixel(0, 0, 0xFF445566);
            return true;
        },
        &second));
    EXPECT_TRUE(log.HasLine("Render thread: the previous frame is not joined yet, the new one is refused"));
    release = true;
    EXPECT_EQ(thread.Wait(), 1);
    // The first job ran as it was given, once; the refused one never ran anywhere.
    EXPECT_EQ(first.GetPixel(0, 0), 0xFF112233u);
    EXPECT_EQ(second.GetPixel(0, 0), 0u);
    EXPECT_EQ(secondFrames.load(), 0);
    EXPECT_EQ(overlays.load(), 1);
    // Failed comes from the first frame, which returned false; the refused job has no say in it.
    EXPECT_TRUE(thread.Failed());
    // Once joined, the next frame is taken again.
    EXPECT_TRUE(thread.Begin([](Norv::CImage&) { return true; }, &second));
    thread.Wait();
    EXPECT_FALSE(thread.Failed());
}
