#pragma once
// The puzzle's drawing seams over the real picture classes: a bitmap font (Plimb::CFont)
// as an IPuzzleFont, the 32-bit frame (Norv::CImage drawn through Plimb::CRenderer) as an
// IPuzzleCanvas, and the level background read from an 8-bit picture with a palette.
// Sprites that can put their pixels into a frame derive from CDrawableSprite; the canvas
// draws those and quietly skips sprites known only by their descriptions (headless).

#include <cstdint>
#include <string_view>

#include "blitter/font.h"
#include "foundation/file.h"
#include "foundation/image.h"
#include "puzzle/level.h"
#include "puzzle/sprite_view.h"

namespace Bounzel {

// A sprite with pixels.
class CDrawableSprite : public IPuzzleSprite {
public:
    // Draws the view's frame at time with its hot spot at (x, y), in the view's colour,
    // alpha and blend mode, clipped to the frame's clip rectangle.
    virtual bool DrawView(Norv::CImage& frame, const CSpriteView& view, int x, int y, double time) const = 0;
};

class CPuzzleFont : public IPuzzleFont {
public:
    // The font must outlive the adapter (the application owns its fonts for the run).
    explicit CPuzzleFont(const Plimb::CFont& font) : m_font(font) {}
    int GetTextWidth(std::string_view text) const override { return m_font.GetTextWidth(text); }
    int GetLineHeight() const override { return m_font.GetLineHeight(); }
    const Plimb::CFont& GetFont() const { return m_font; }

private:
    const Plimb::CFont& m_font;
};

class CPuzzleCanvas : public IPuzzleCanvas {
public:
    // The frame must be a 32-bit image (the drawing format) and outlive the canvas.
    explicit CPuzzleCanvas(Norv::CImage& frame) : m_frame(frame) {}
    // The raw pixels for the background blits; nullptr unless the frame has 32-bit pixels
    // covering the whole 640x480 play field, so the blits can never write past its end.
    uint32_t* GetPixels() override;
    int GetPitch() const override { return m_frame.GetPitch() / 4; }
    void DrawSprite(const CSpriteView& view, int x, int y, double time) override;
    // Text whose pen starts at (x, y) on the baseline (the line box begins the font's base
    // above it); the colour is drawn as the glyphs' coverage.
    void DrawText(const IPuzzleFont& font, std::string_view text, int x, int y, uint32_t colour, int alpha,
                  int mode) override;
    Norv::CImage& GetFrame() { return m_frame; }

private:
    Norv::CImage& m_frame;
};

// Reads the level background from a picture file (normally an 8-bit PNG with a palette).
// A picture of another size keeps its top-left part, padded with its darkest colour; a
// picture without a palette is mapped onto a palette of its own colours (or, with more
// than 256 of them, a fixed colour cube). When the file cannot be read at all the
// background becomes plain black and false is returned, with the reason in the log, so
// the tiles are still drawn over a clean field and never over an old frame.
bool LoadLevelBackground(Norv::CFile& file, SLevelBackground& background);
// Fills the background with one colour.
void MakePlainBackground(SLevelBackground& background, uint32_t colour);

}  // namespace Bounzel
