#pragma once
// CDisplay: the window or full-screen video mode, the surfaces frames are drawn into and
// the installed screen transition. The game always draws 32-bit 640 x 480 frames. When
// the screen is not a plain 32-bit surface of that size, or is a double-buffered hardware
// surface, frames go into two 32-bit system-memory back buffers and Present converts them
// to the screen, enlarging them by the layout's whole factor (SDisplayLayout) where the
// window or screen is bigger; otherwise frames are drawn straight into the screen.

#include <SDL/SDL.h>

#include <memory>

#include "foundation/image.h"
#include "foundation/lock.h"
#include "graphics/display_layout.h"
#include "graphics/display_surface.h"
#include "graphics/screen_transition.h"

namespace Bounzel {

// What the display asks of the video host: SDL itself, or a stand-in in tests that need
// surfaces SDL's dummy driver never gives (double-buffered hardware screens).
class CVideoDevice {
public:
    virtual ~CVideoDevice() = default;
    virtual SDL_Surface* SetVideoMode(int width, int height, int depth, Uint32 flags) {
        return SDL_SetVideoMode(width, height, depth, flags);
    }
    virtual int Flip(SDL_Surface* screen) { return SDL_Flip(screen); }
    // A 32-bit system-memory surface for one software back buffer.
    virtual SDL_Surface* CreateBackBuffer(int width, int height) {
        return SDL_CreateRGBSurface(0, width, height, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    }
    // The desktop's size before the game sets a mode; 0 x 0 when the host cannot tell (a
    // headless driver).
    virtual void GetDesktopSize(int& width, int& height) {
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        width = info ? info->current_w : 0;
        height = info ? info->current_h : 0;
    }
};

class CDisplay {
public:
    static constexpr Uint32 kWindowFlags = SDL_ANYFORMAT;
    static constexpr Uint32 kFullScreenFlags = SDL_ANYFORMAT | SDL_FULLSCREEN | SDL_DOUBLEBUF | SDL_HWSURFACE;

    // device: the video host; none means SDL. The display does not own it.
    explicit CDisplay(CVideoDevice* device = nullptr);
    ~CDisplay();
    CDisplay(const CDisplay&) = delete;
    CDisplay& operator=(const CDisplay&) = delete;

    // Sets the video mode; a window is always 32 bits deep. width x height is the picture
    // the game draws; the window is that times the scale factor (SetScaleKey) and full
    // screen takes the desktop's size (see SDisplayLayout). False when the host refuses
    // the mode (the display then has no surfaces) or the new screen cannot be locked.
    // When the back buffers the screen needs cannot be made, frames are drawn straight
    // into the screen (and so on the main thread) rather than not at all.
    bool SetDisplay(bool fullScreen, int width, int height, int depth, bool softwareBackBuffer);

    // The window's factor for the next SetDisplay: 0 the largest that fits the desktop,
    // else that factor (held to what fits).
    void SetScaleKey(int key) { m_scaleKey = key; }
    int GetScaleKey() const { return m_scaleKey; }
    // Where the picture lands on the screen now.
    const SDisplayLayout& GetLayout() const { return m_layout; }

    // The surface the next frame is drawn into.
    CDisplaySurface& GetDrawTarget();
    // The back buffer GetDrawTarget does not give: drawn by the render thread while
    // Present shows the other one, and the buffer shown last once Present has toggled.
    CDisplaySurface& GetFrontBuffer();
    CDisplaySurface& GetScreen() { return m_screen; }
    CDisplaySurface& GetBackBuffer(int index) { return m_backBuffers[index & 1]; }

    // Copies or converts the finished frame to the screen (through the transition while
    // one runs), toggles the back buffers when double buffered, and flips.
    void Present();
    // Puts one picture into the screen and both back buffers and shows it: the start
    // screen, so that whichever buffer is presented first shows it too.
    void ShowPicture(const Norv::CImage& picture);

    // Takes ownership. At 8 bits per pixel or less no transition is shown: it is destroyed.
    void SetTransition(std::unique_ptr<CScreenTransition> transition);
    void StartTransition();
    bool HasTransition() const { return m_transition != nullptr; }
    CScreenTransition* GetTransition() const { return m_transition.get(); }
    bool HasTransitionImage() const { return m_transitionImage != nullptr; }

    bool IsFullScreen() const { return m_fullScreen; }
    bool IsDoubleBuffered() const { return m_doubleBuffered; }
    bool IsSoftwareBackBuffer() const { return m_softwareBackBuffer; }
    bool IsInitialised() const { return m_initialised; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBitsPerPixel() const { return m_bitsPerPixel; }
    int GetBackIndex() const { return m_backIndex; }
    Norv::CLock& GetLock() { return m_lock; }

private:
    void ReleaseSurfaces();
    void LogVideoInfo();
    bool TransitionRuns() const;
    // Renders the running transition; destroys it when it says it has finished.
    void RenderTransition(const Norv::CImage& source, Norv::CImage& target);
    void EnsureTransitionImage();
    void EndTransition();
    // Puts a whole picture onto the screen through the layout: enlarged, at its place,
    // with black borders around it. The caller holds the lock.
    void PresentScaled(const Norv::CImage& picture);

    CVideoDevice* m_device;
    bool m_fullScreen = false;
    int m_width = 0, m_height = 0;  // the picture's size (the screen's when one to one)
    int m_scaleKey = 0;
    SDisplayLayout m_layout;
    bool m_desktopKnown = false;
    int m_desktopWidth = 0, m_desktopHeight = 0;
    // The enlarged picture on its way to a screen that is not 32 bits deep.
    std::unique_ptr<Norv::CImage> m_scaledImage;
    int m_bitsPerPixel = 0;
    bool m_softwareBackBuffer = false;
    bool m_doubleBuffered = false;
    CDisplaySurface m_screen;
    CDisplaySurface m_backBuffers[2];
    std::unique_ptr<Norv::CImage> m_transitionImage;
    int m_backIndex = 0;
    Norv::CMutexLock m_lock;
    bool m_initialised = false;
    std::unique_ptr<CScreenTransition> m_transition;
};

}  // namespace Bounzel
