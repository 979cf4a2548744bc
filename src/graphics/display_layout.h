#pragma once
// SDisplayLayout: where the game's fixed picture lands on the screen. A window is the
// picture enlarged by a whole factor (every pixel a square of itself, so it stays crisp);
// full screen runs at the desktop's own size with the picture enlarged as far as it fits
// and centred, black borders around it. The display uses it to size the video mode and
// place each frame; the main loop uses it to map the pointer from the window back to the
// picture, so every screen of the game works in picture pixels whatever the window is.

namespace Bounzel {

struct SDisplayLayout {
    static constexpr int kPictureWidth = 640;
    static constexpr int kPictureHeight = 480;
    // The largest factor asked for without a desktop to measure against.
    static constexpr int kMaxScale = 8;

    int width = kPictureWidth, height = kPictureHeight;  // the window or screen
    int scale = 1;                                       // the whole factor, 1 or more
    int left = 0, top = 0;                               // where the picture's top-left lands

    // The picture fills the screen one to one: frames go to the screen as they are.
    bool IsOneToOne() const { return scale == 1 && left == 0 && top == 0; }
    // A point of the window as a pixel of the picture, held inside the picture (a pointer
    // over the borders touches the nearest edge).
    void WindowToPicture(int& x, int& y) const;
    // The middle of a picture pixel's square in the window (where a pointer put on that
    // pixel goes, so it maps straight back to it).
    void PictureToWindow(int& x, int& y) const;
};

// The largest whole factor at which the picture fits into width x height; 1 when even
// the picture itself does not fit or the size is unknown (0).
int LargestScale(int width, int height);

// The layout of a window or of full screen. scaleKey: 0 picks the largest factor that
// fits the desktop, 1, 2, ... ask for that factor (held to what fits when the desktop is
// known). Full screen always takes the desktop's size and the largest factor. An unknown
// desktop (0 x 0, as on a headless driver) gives the picture one to one.
SDisplayLayout ChooseLayout(bool fullScreen, int scaleKey, int desktopWidth, int desktopHeight);

}  // namespace Bounzel
