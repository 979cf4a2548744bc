// The contact sheet: every sprite frame on a checkered dark ground with its name, so
// the whole set can be reviewed at a glance. Small frames are doubled in size.

#include <algorithm>

#include "generator.h"
#include "paint.h"

namespace AssetGen {

// Works in two passes: the first packs entries left to right into rows of a fixed 1600-pixel-wide
// sheet and records each cell's position, and the second paints the ground, the frames and the
// labels. The labels go into a separate mask that is blended in last, so text always sits above
// the sprites.
CImage8 MakeContactSheet(const std::vector<SSheetEntry>& sheet) {
    const int width = 1600, pad = 8, label = 14;
    struct SPlaced { const SSheetEntry* e; int x, y, scale, w, h; };
    std::vector<SPlaced> placed;
    int x = pad, y = pad, rowH = 0;
    for (const SSheetEntry& e : sheet) {
        int fw = 0, fh = 0;
        for (const CImage8& f : e.frames) { fw = std::max(fw, f.width); fh = std::max(fh, f.height); }
        // Takes the largest frame of the entry. A 20x20 tile gets scale 3, a 48x48 frame gets
        // scale 2, and anything over 64 on either side stays at scale 1.
        const int scale = (fw <= 24 && fh <= 24) ? 3 : (fw <= 64 && fh <= 64) ? 2 : 1;
        const int frames = int(e.frames.size());
        // Each frame takes its scaled width plus a 2-pixel gap, and no cell is narrower than 104.
        // Example: two 20x20 frames at scale 3 give 2*(60+2)=124 wide and 60+14+4=78 high, with
        // the 14 rows kept below for the name.
        int w = std::max(frames * (fw * scale + 2), 104), h = fh * scale + label + 4;
        // Very wide strips are clamped to the sheet's inner width. The frames that then overflow
        // are dropped in the drawing loop.
        w = std::min(w, width - 2 * pad);
        // Wraps to a new row when the cell would cross the right padding. The first cell of a row
        // never wraps, because x is then pad.
        if (x + w > width - pad) { x = pad; y += rowH + pad; rowH = 0; }
        placed.push_back({&e, x, y, scale, w, h});
        x += w + pad;
        rowH = std::max(rowH, h);
    }
    // The sheet's height ends at the tallest cell of the last row plus the padding.
    const int height = y + rowH + pad;
    CFloatImage img(width, height, Rgb(0x101018));
    // Draws the checker in 8-pixel squares, alternating where the sum of the square indices is
    // odd.
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            if (((px / 8) + (py / 8)) % 2) img.At(px, py) = Rgb(0x1A1A26);
    CMask text(width, height);
    for (const SPlaced& p : placed) {
        int fx = p.x;
        for (const CImage8& f : p.e->frames) {
            // Stops at the first frame that would run past the cell's clamped width.
            if (fx + f.width * p.scale > p.x + p.w) break;
            for (int yy = 0; yy < f.height * p.scale; ++yy)
                for (int xx = 0; xx < f.width * p.scale; ++xx) {
                    // Enlarges by nearest neighbour: integer division maps each output pixel back
                    // to its source pixel.
                    const uint8_t* s = f.At(xx / p.scale, yy / p.scale);
                    const float a = f.channels == 4 ? s[3] / 255.0f : 1.0f;
                    // One-channel frames are drawn as opaque grey. Only four-channel frames carry
                    // alpha, so three-channel frames are opaque.
                    img.Over(fx + xx, p.y + yy, f.channels == 1 ? SColour(s[0] / 255.0f, s[0] / 255.0f, s[0] / 255.0f, 1)
                                                                : SColour(s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, a));
                }
            fx += f.width * p.scale + 2;
        }
        std::string name = p.e->name;
        const size_t slash = name.find('/');
        // Removes everything up to the first slash only, so "a/b/c.sprite" becomes "b/c".
        if (slash != std::string::npos) name = name.substr(slash + 1);
        if (name.size() > 7 && name.compare(name.size() - 7, 7, ".sprite") == 0) name.resize(name.size() - 7);
        // The baseline sits 4 pixels above the cell's bottom, inside the label band.
        DrawText(text, "DejaVuSans.ttf", 11, name, float(p.x), float(p.y + p.h - 4));
    }
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            if (text.At(px, py) > 0) img.Over(px, py, SColour(0.9f, 0.95f, 1.0f, text.At(px, py)));
    return img.ToRGB();
}

}  // namespace AssetGen
