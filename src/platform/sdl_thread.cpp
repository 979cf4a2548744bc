#include "platform/sdl_thread.h"

#include <SDL/SDL.h>
#include <SDL/SDL_thread.h>

namespace Bounzel {

CSDLThread::~CSDLThread() {
    // A derived Run may already be gone by now; joining here still keeps the thread from
    // running on into freed memory, and a Wait before destruction is the rule.
    Wait();
}

int CSDLThread::Entry(void* self) { return static_cast<CSDLThread*>(self)->Run(); }

bool CSDLThread::Start() {
    if (m_thread) return false;
    m_thread = SDL_CreateThread(&CSDLThread::Entry, this);
    return m_thread != nullptr;
}

int CSDLThread::Wait() {
    if (!m_thread) return -1;
    int status = 0;
    SDL_WaitThread(m_thread, &status);
    m_thread = nullptr;
    return status;
}

}  // namespace Bounzel
