// The re-entrant SDL mutex and the per-frame render worker.

#include <SDL/SDL.h>

#include <atomic>

#include "graphics/render_thread.h"
#include "graphics/sdl_mutex.h"
#include "graphics_test_support.h"

using Bounzel::CRenderThread;
using Bounzel::CSDLMutex;
using Bounzel::CSDLThread;

namespace {

// Takes the mutex on its own thread and notes when it got it.
class CTaker : public CSDLThread {
public:
    explicit CTaker(CSDLMutex& mutex) : m_mutex(mutex) {}
    int Run() override {
        m_mutex.Lock();
        got = true;
        m_mutex.Unlock();
        return 7;
    }
    std::atomic<bool> got{false};

private:
    CSDLMutex& m_mutex;
};

}  // namespace

TEST(SDLMutex, OwnerNestsAndOtherThreadsWaitForTheOutermostUnlock) {
    CSDLMutex mutex;
    mutex.Lock();
    mutex.Lock();  // nested: would deadlock if it took the SDL mutex again
    EXPECT_EQ(mutex.GetCount(), 2u);
    CTaker taker(mutex);
    ASSERT_TRUE(taker.Start());
    SDL_Delay(30);
    mutex.Unlock();
    SDL_Delay(30);
    EXPECT_FALSE(taker.got);  // still held once
    mutex.Unlock();
    EXPECT_EQ(taker.Wait(), 7);
    EXPECT_TRUE(taker.got);
    EXPECT_EQ(mutex.GetCount(), 0u);
    // A stray unlock by a thread that does not hold it changes nothing.
    mutex.Unlock();
    EXPECT_EQ(mutex.GetCount(), 0u);
    EXPECT_EQ(taker.Wait(), -1);  // nothing running
}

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
