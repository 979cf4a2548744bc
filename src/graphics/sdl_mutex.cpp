#include "graphics/sdl_mutex.h"

namespace Bounzel {

CSDLMutex::CSDLMutex() : m_mutex(SDL_CreateMutex()) {}

CSDLMutex::~CSDLMutex() {
    if (m_mutex) SDL_DestroyMutex(m_mutex);
}

void CSDLMutex::Lock() {
    const Uint32 self = SDL_ThreadID();
    // Only the holder can find its own id here (it is cleared before the mutex is let go);
    // every other thread sees another id or 0 and waits for the mutex.
    if (m_owner.load(std::memory_order_acquire) == self) {
        ++m_count;
        ++m_depth;
        return;
    }
    if (m_mutex) SDL_mutexP(m_mutex);
    m_owner.store(self, std::memory_order_release);
    m_count = 1;
    ++m_depth;
}

void CSDLMutex::Unlock() {
    if (m_count == 0 || m_owner.load(std::memory_order_acquire) != SDL_ThreadID()) return;
    if (m_depth > 0) --m_depth;
    if (--m_count == 0) {
        m_owner.store(0, std::memory_order_release);
        if (m_mutex) SDL_mutexV(m_mutex);
    }
}

}  // namespace Bounzel
