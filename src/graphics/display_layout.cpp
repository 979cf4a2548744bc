/*
 * Maps points between the window and the fixed picture and picks the layout ChooseLayout returns;
 * both mappings use the same scale, left and top, so each undoes the other.
 */
#include "graphics/display_layout.h"

#include <algorithm>

namespace Bounzel {

void SDisplayLayout::WindowToPicture(int& x, int& y) const {
    // A scale of 0 or less counts as 1, so neither mapping divides by zero.
    const int s = scale > 0 ? scale : 1;
    // Floor division: a point left of or above the picture is outside it, not on pixel 0
    // by rounding towards zero.
    auto toPicture = [s](int value, int origin, int size) {
        int offset = value - origin;
        // With s = 2 and origin 10, x 13 gives offset 3 and pixel 1; x 9 gives offset -1 and pixel
        // -1, which the clamp holds at 0.
        int pixel = offset >= 0 ? offset / s : -((-offset + s - 1) / s);
        return std::clamp(pixel, 0, size - 1);
    };
    x = toPicture(x, left, kPictureWidth);
    y = toPicture(y, top, kPictureHeight);
}

void SDisplayLayout::PictureToWindow(int& x, int& y) const {
    const int s = scale > 0 ? scale : 1;
    // Scale 3, left 0, pixel 4 gives 12 + 1 = 13, and WindowToPicture maps 13 back to 4.
    x = left + std::clamp(x, 0, kPictureWidth - 1) * s + s / 2;
    y = top + std::clamp(y, 0, kPictureHeight - 1) * s + s / 2;
}

int LargestScale(int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    return std::max(1, std::min(width / SDisplayLayout::kPictureWidth, height / SDisplayLayout::kPictureHeight));
}

SDisplayLayout ChooseLayout(bool fullScreen, int scaleKey, int desktopWidth, int desktopHeight) {
    SDisplayLayout layout;
    const bool desktopKnown = desktopWidth > 0 && desktopHeight > 0;
    if (fullScreen) {
        if (!desktopKnown) return layout;
        layout.scale = LargestScale(desktopWidth, desktopHeight);
        // A desktop smaller than the picture keeps the picture's own mode.
        layout.width = std::max(desktopWidth, SDisplayLayout::kPictureWidth);
        layout.height = std::max(desktopHeight, SDisplayLayout::kPictureHeight);
        // A 1920 x 1080 desktop gives scale min(3, 2) = 2, left 320 and top 60.
        layout.left = (layout.width - SDisplayLayout::kPictureWidth * layout.scale) / 2;
        layout.top = (layout.height - SDisplayLayout::kPictureHeight * layout.scale) / 2;
        return layout;
    }
    const int fits = LargestScale(desktopWidth, desktopHeight);
    if (scaleKey <= 0) layout.scale = fits;
    else layout.scale = std::min(scaleKey, desktopKnown ? fits : SDisplayLayout::kMaxScale);
    layout.width = SDisplayLayout::kPictureWidth * layout.scale;
    layout.height = SDisplayLayout::kPictureHeight * layout.scale;
    return layout;
}

}  // namespace Bounzel
