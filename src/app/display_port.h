#pragma once
// IDisplayPort: what start-up and the main loop need of the display: setting the video
// mode, a locked picture to draw the next frame into, presenting it, the screen
// transition that follows a change of mode, and the window's caption, pointer and grab.
// Only the main thread calls it. The display implements this
// (CDisplayAdapter); the main loop and start-up use nothing else of it, and tests stand
// in a display of their own.

#include <memory>

#include "graphics/screen_transition.h"

namespace Norv {
class CImage;
}

namespace Bounzel {

class IDisplayPort {
public:
    virtual ~IDisplayPort() = default;

    // Sets the video mode; false when the host refuses it. softwareBackBuffer asks for
    // frames to be drawn into 32-bit back buffers in system memory rather than straight
    // into the screen (full screen asks for them; the render thread needs them).
    virtual bool SetDisplay(bool fullscreen, int width, int height, int depth, bool softwareBackBuffer) = 0;
    virtual bool IsFullScreen() const = 0;
    // The picture the next frame is drawn into, locked; nullptr when it cannot be locked.
    virtual Norv::CImage* LockDrawTarget() = 0;
    virtual void UnlockDrawTarget() = 0;
    // Shows the frame drawn last.
    virtual void Present() = 0;
    // Whether a screen transition is installed, and starting it.
    virtual bool HasTransition() const = 0;
    virtual void StartTransition() = 0;

    // The render-thread path needs a double-buffered display with software back buffers.
    virtual bool IsDoubleBuffered() const { return false; }
    virtual bool IsSoftwareBackBuffer() const { return false; }
    // The back buffer Present does not read this time, locked; the render thread draws
    // into it while the main thread presents the other one.
    virtual Norv::CImage* LockFrontBuffer() { return nullptr; }
    virtual void UnlockFrontBuffer() {}
    // The picture shown last, locked (screenshots).
    virtual Norv::CImage* LockShownFrame() { return LockDrawTarget(); }
    virtual void UnlockShownFrame() { UnlockDrawTarget(); }
    // Installs a transition (the display owns it from now on).
    virtual void SetTransition(std::unique_ptr<CScreenTransition> transition) { (void)transition; }
    // Puts a picture on the screen at once, in every buffer (the start screen).
    virtual void ShowPicture(const Norv::CImage& picture) { (void)picture; }

    // The window: its title (and icon title), the system's mouse pointer, and whether it
    // keeps the mouse and keyboard to itself.
    virtual void SetCaption(const char* caption) { (void)caption; }
    virtual void ShowSystemCursor(bool show) { (void)show; }
    virtual void GrabInput(bool grab) { (void)grab; }
    // Moves the system's mouse pointer onto a pixel of the picture.
    virtual void WarpPointer(int x, int y) { (void)x; (void)y; }

    // The picture may be shown enlarged and centred (a bigger window, full screen at the
    // desktop's size): the window's factor for the next SetDisplay (0 the largest that
    // fits the desktop), and a point of the window as a pixel of the picture.
    virtual void SetScaleKey(int key) { (void)key; }
    virtual void WindowToPicture(int& x, int& y) const { (void)x; (void)y; }
};

}  // namespace Bounzel
