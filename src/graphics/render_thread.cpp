#include "graphics/render_thread.h"

#include <SDL/SDL.h>

#include "foundation/output_stream.h"

namespace Bounzel {

bool CRenderThread::Begin(FFrame frame, Norv::CImage* image) {
    if (IsRunning()) {
        // The worker reads its job while it runs: a new one would be drawn half into the
        // old image, or twice.
        Norv::LogLine("Render thread: the previous frame is not joined yet, the new one is refused");
        return false;
    }
    m_failed = false;
    m_frame = std::move(frame);
    m_image = image;
    if (!Start()) {
        Norv::LogLine(Norv::CString("Render thread could not start: ") + SDL_GetError() + " (drawn on the main thread)");
        Run();
    }
    return true;
}

int CRenderThread::Run() {
    if (m_frame && m_image) {
        if (!m_frame(*m_image)) m_failed = true;
        if (m_overlay) m_overlay(*m_image);
    }
    return 1;
}

}  // namespace Bounzel
