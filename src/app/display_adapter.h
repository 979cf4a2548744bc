#pragma once
// CDisplayAdapter: the real display (CDisplay) behind the port start-up and the main loop
// use. It remembers which surface each lock took, because Present may toggle the back
// buffers between a lock and its unlock (the render-thread path).

#include <SDL/SDL.h>

#include "app/display_port.h"
#include "graphics/display.h"

namespace Bounzel {

class CDisplayAdapter : public IDisplayPort {
public:
    explicit CDisplayAdapter(CDisplay& display) : m_display(display) {}

    bool SetDisplay(bool fullscreen, int width, int height, int depth, bool softwareBackBuffer) override {
        return m_display.SetDisplay(fullscreen, width, height, depth, softwareBackBuffer);
    }
    bool IsFullScreen() const override { return m_display.IsFullScreen(); }
    Norv::CImage* LockDrawTarget() override { return LockInto(m_display.GetDrawTarget(), m_drawTarget); }
    void UnlockDrawTarget() override { UnlockFrom(m_drawTarget); }
    void Present() override { m_display.Present(); }
    bool HasTransition() const override { return m_display.HasTransition(); }
    void StartTransition() override { m_display.StartTransition(); }
    bool IsDoubleBuffered() const override { return m_display.IsDoubleBuffered(); }
    bool IsSoftwareBackBuffer() const override { return m_display.IsSoftwareBackBuffer(); }
    Norv::CImage* LockFrontBuffer() override { return LockInto(m_display.GetFrontBuffer(), m_frontBuffer); }
    void UnlockFrontBuffer() override { UnlockFrom(m_frontBuffer); }
    // Once Present has toggled a double-buffered display, the buffer it showed is the one
    // GetDrawTarget does not give; everywhere else the draw target is what was shown.
    Norv::CImage* LockShownFrame() override {
        CDisplaySurface& shown = m_display.IsDoubleBuffered() && m_display.IsSoftwareBackBuffer()
                                     ? m_display.GetFrontBuffer()
                                     : m_display.GetDrawTarget();
        return LockInto(shown, m_shown);
    }
    void UnlockShownFrame() override { UnlockFrom(m_shown); }
    void SetTransition(std::unique_ptr<CScreenTransition> transition) override {
        m_display.SetTransition(std::move(transition));
    }
    void ShowPicture(const Norv::CImage& picture) override { m_display.ShowPicture(picture); }
    void SetCaption(const char* caption) override { SDL_WM_SetCaption(caption, caption); }
    void ShowSystemCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }
    void GrabInput(bool grab) override { SDL_WM_GrabInput(grab ? SDL_GRAB_ON : SDL_GRAB_OFF); }
    void WarpPointer(int x, int y) override {
        m_display.GetLayout().PictureToWindow(x, y);
        SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
    }
    void SetScaleKey(int key) override { m_display.SetScaleKey(key); }
    void WindowToPicture(int& x, int& y) const override { m_display.GetLayout().WindowToPicture(x, y); }

    CDisplay& GetDisplay() { return m_display; }

private:
    static Norv::CImage* LockInto(CDisplaySurface& surface, CDisplaySurface*& slot) {
        if (!surface.Lock()) return nullptr;
        slot = &surface;
        return &surface.View();
    }
    static void UnlockFrom(CDisplaySurface*& slot) {
        if (slot) slot->Unlock();
        slot = nullptr;
    }

    CDisplay& m_display;
    CDisplaySurface* m_drawTarget = nullptr;
    CDisplaySurface* m_frontBuffer = nullptr;
    CDisplaySurface* m_shown = nullptr;
};

}  // namespace Bounzel
