// The mutex lock owners are handed where other threads share their object.

#include <gtest/gtest.h>

#include <functional>

#include "foundation/lock.h"
#include "platform/sdl_thread.h"

namespace {

// Runs a function on a thread of its own and gives its result.
int OnAnotherThread(std::function<int()> work) {
    struct CWorker : Bounzel::CSDLThread {
        std::function<int()> work;
        int Run() override { return work(); }
    } worker;
    worker.work = std::move(work);
    EXPECT_TRUE(worker.Start());
    return worker.Wait();
}

}  // namespace

TEST(MutexLock, DepthFollowsTheHoldersNestingAndOnlyTheHolderCanUnlock) {
    Norv::CMutexLock lock;
    lock.Lock();
    lock.Lock();
    EXPECT_EQ(lock.GetDepth(), 2);
    OnAnotherThread([&] {
        lock.Unlock();  // not the holder: nothing happens
        return 0;
    });
    EXPECT_EQ(lock.GetDepth(), 2);
    lock.Unlock();
    lock.Unlock();
    EXPECT_EQ(lock.GetDepth(), 0);
    lock.Unlock();  // one too many
    EXPECT_EQ(lock.GetDepth(), 0);
    // Let go for real: another thread takes it without waiting.
    EXPECT_EQ(OnAnotherThread([&] {
                  Norv::CLockScope scope(lock);
                  return lock.GetDepth();
              }),
              1);
    EXPECT_EQ(lock.GetDepth(), 0);
}
