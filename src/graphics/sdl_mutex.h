#pragma once
// CSDLMutex: the foundation's lock over an SDL mutex, re-entrant for the thread that holds
// it. The display takes it around every use of its surfaces and back-buffer index, and
// those uses nest (Present asks for the draw target while holding it).

#include <SDL/SDL.h>
#include <SDL/SDL_mutex.h>
#include <SDL/SDL_thread.h>

#include <atomic>

#include "foundation/lock.h"

namespace Bounzel {

class CSDLMutex : public Norv::CLock {
public:
    CSDLMutex();
    ~CSDLMutex() override;

    // The owner's nested calls only count; any other thread waits for the mutex.
    void Lock() override;
    void Unlock() override;
    unsigned GetCount() const { return m_count; }

private:
    SDL_mutex* m_mutex = nullptr;
    unsigned m_count = 0;
    // Which thread holds the mutex (0: none). Written only by the holder.
    std::atomic<Uint32> m_owner{0};
};

}  // namespace Bounzel
