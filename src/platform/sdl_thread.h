#pragma once
// CSDLThread: a thread object over SDL threads. Start runs the object's Run on a new
// thread; Wait joins it and gives Run's result.

#include "platform/sdl_mutex.h"

struct SDL_Thread;

namespace Bounzel {

class CSDLThread {
public:
    CSDLThread() = default;
    // A thread still running is joined first: Run must never outlive its object.
    virtual ~CSDLThread();
    CSDLThread(const CSDLThread&) = delete;
    CSDLThread& operator=(const CSDLThread&) = delete;

    virtual int Run() { return 1; }

    // False when SDL cannot make the thread (or one is already running).
    bool Start();
    // The thread's status; -1 when none was running.
    int Wait();
    bool IsRunning() const { return m_thread != nullptr; }
    CSDLMutex& GetMutex() { return m_mutex; }

private:
    static int Entry(void* self);

    SDL_Thread* m_thread = nullptr;
    CSDLMutex m_mutex;
};

}  // namespace Bounzel
