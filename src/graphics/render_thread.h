#pragma once
// CRenderThread: draws one frame of the top mode on a worker thread while the main thread
// presents the frame drawn before. The display must be double buffered with software back
// buffers: the worker draws into the buffer that Present does not read. A worker is
// started per frame and joined before the next.
//
// The worker knows the mode only as a frame function (the mode's Frame: false asks the
// game to leave the mode) and an overlay function (the game's frame overlay), so this
// folder stays below the application's.

#include <functional>

#include "foundation/image.h"
#include "platform/sdl_thread.h"

namespace Bounzel {

class CRenderThread : public CSDLThread {
public:
    using FFrame = std::function<bool(Norv::CImage&)>;
    using FOverlay = std::function<void(Norv::CImage&)>;

    CRenderThread() = default;
    explicit CRenderThread(FOverlay overlay) : m_overlay(std::move(overlay)) {}
    ~CRenderThread() override { Wait(); }

    // Clears the failed flag, stores the job and starts the worker. When no thread can be
    // made the frame is drawn here and now, so it is never lost. While the worker of the
    // previous frame still runs nothing changes: its job stays as it is and false comes
    // back (Wait first).
    bool Begin(FFrame frame, Norv::CImage* image);
    int Run() override;
    // The frame function returned false.
    bool Failed() const { return m_failed; }

private:
    FFrame m_frame;
    FOverlay m_overlay;
    Norv::CImage* m_image = nullptr;
    bool m_failed = false;
};

}  // namespace Bounzel
