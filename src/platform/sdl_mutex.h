#pragma once
// CSDLMutex: a mutex over SDL's, re-entrant for the thread that holds it. The display
// takes it around every use of its surfaces and back-buffer index, and those uses nest
// (Present asks for the draw target while holding it). Owners that take the foundation's
// lock interface get it through Norv::CMutexLock.

#include <atomic>
#include <cstdint>

struct SDL_mutex;

namespace Bounzel {

class CSDLMutex {
public:
    CSDLMutex();
    ~CSDLMutex();
    CSDLMutex(const CSDLMutex&) = delete;
    CSDLMutex& operator=(const CSDLMutex&) = delete;

    // The owner's nested calls only count; any other thread waits for the mutex.
    void Lock();
    // Undoes one Lock of the calling thread; a thread that does not hold the mutex
    // changes nothing.
    void Unlock();
    // True when the calling thread holds the mutex.
    bool IsHeldByCaller() const;
    unsigned GetCount() const { return m_count; }

private:
    SDL_mutex* m_mutex = nullptr;
    unsigned m_count = 0;
    // Which thread holds the mutex (0: none). Written only by the holder.
    std::atomic<uint32_t> m_owner{0};
};

}  // namespace Bounzel
