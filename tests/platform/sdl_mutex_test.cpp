// The re-entrant SDL mutex and the thread object the render worker is made from.

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <atomic>

#include "platform/sdl_mutex.h"
#include "platform/sdl_thread.h"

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
    EXPECT_FALSE(mutex.IsHeldByCaller());
    mutex.Lock();
    mutex.Lock();  // nested: would deadlock if it took the SDL mutex again
    EXPECT_EQ(mutex.GetCount(), 2u);
    EXPECT_TRUE(mutex.IsHeldByCaller());
    CTaker taker(mutex);
    ASSERT_TRUE(taker.Start());
    EXPECT_FALSE(taker.Start());  // one thread at a time
    SDL_Delay(30);
    mutex.Unlock();
    SDL_Delay(30);
    EXPECT_FALSE(taker.got);  // still held once
    mutex.Unlock();
    EXPECT_EQ(taker.Wait(), 7);
    EXPECT_TRUE(taker.got);
    EXPECT_EQ(mutex.GetCount(), 0u);
    EXPECT_FALSE(mutex.IsHeldByCaller());
    // A stray unlock by a thread that does not hold it changes nothing.
    mutex.Unlock();
    EXPECT_EQ(mutex.GetCount(), 0u);
    EXPECT_EQ(taker.Wait(), -1);  // nothing running
}

TEST(SDLMutex, UnlockFromAThreadThatDoesNotHoldItLeavesTheHolderHoldingIt) {
    CSDLMutex mutex;
    mutex.Lock();
    struct CStray : CSDLThread {
        explicit CStray(CSDLMutex& m) : mutex(m) {}
        int Run() override {
            bool held = mutex.IsHeldByCaller();
            mutex.Unlock();
            return held ? 1 : 0;
        }
        CSDLMutex& mutex;
    } stray(mutex);
    ASSERT_TRUE(stray.Start());
    EXPECT_EQ(stray.Wait(), 0);
    EXPECT_EQ(mutex.GetCount(), 1u);
    EXPECT_TRUE(mutex.IsHeldByCaller());
    mutex.Unlock();
    // Released for real: another thread gets it at once.
    CTaker taker(mutex);
    ASSERT_TRUE(taker.Start());
    EXPECT_EQ(taker.Wait(), 7);
    EXPECT_TRUE(taker.got);
}
