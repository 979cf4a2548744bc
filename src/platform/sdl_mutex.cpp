#include "platform/sdl_mutex.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mutex.h>
#include <SDL/SDL_thread.h>

namespace Bounzel {

CSDLMutex::CSDLMutex() : m_mutex(SDL_CreateMutex()) {}

CSDLMutex::~CSDLMutex() {
    if (m_mutex) SDL_DestroyMutex(m_mutex);
}

bool CSDLMutex::IsHeldByCaller() const {
    // Only the holder can find its own id here (it is cleared before the mutex is let go);
    // every other thread sees another id or 0.
    return m_owner.load(std::memory_order_acquire) == SDL_ThreadID();
}

void CSDLMutex::Lock() {
    const Uint32 self = SDL_ThreadID();
    if (m_owner.load(std::memory_order_acquire) == self) {
        ++m_count;
        return;
    }
    if (m_mutex) SDL_mutexP(m_mutex);
    m_owner.store(self, std::memory_order_release);
    m_count = 1;
}

void CSDLMutex::Unlock() {
    if (!IsHeldByCaller()) return;
    if (--m_count == 0) {
        m_owner.store(0, std::memory_order_release);
        if (m_mutex) SDL_mutexV(m_mutex);
    }
}

}  // namespace Bounzel
