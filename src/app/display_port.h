#pragma once
// What start-up and the main loop need of the display: setting the video mode, a locked
// picture to draw the next frame into, presenting it, and the screen transition that
// follows a change of mode. The display implements this; the main loop and start-up use
// nothing else of it, and tests stand in a display of their own.

namespace Norv {
class CImage;
}

namespace Bounzel {

class CDisplayPort {
public:
    virtual ~CDisplayPort() = default;

    // Sets the video mode; false when the host refuses it.
    virtual bool SetDisplay(bool fullscreen, int width, int height, int depth, bool fullscreenAgain) = 0;
    virtual bool IsFullScreen() const = 0;
    // The picture the next frame is drawn into, locked; nullptr when it cannot be locked.
    virtual Norv::CImage* LockDrawTarget() = 0;
    virtual void UnlockDrawTarget() = 0;
    // Shows the frame drawn last.
    virtual void Present() = 0;
    // Whether a screen transition is installed, and starting it.
    virtual bool HasTransition() const = 0;
    virtual void StartTransition() = 0;
};

}  // namespace Bounzel
