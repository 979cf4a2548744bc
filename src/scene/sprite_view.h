#pragma once
// The narrow interfaces through which everything a screen shows (the level, its cells
// and balls, effects, text, the pointer) reaches sprites, fonts and the frame being drawn.
//
// Screens and their entities use the display classes (CSprite, CSpriteInstance, CFont,
// the 32-bit frame CImage and the renderer) only through these small interfaces, so the
// same play code runs with pixels and headless; the adapters over the real classes are
// in graphics_adapters.h:
//   - ISprite            a loaded sprite: its sprite.cfg, opaque flag and frame list.
//                        CSpriteAdapter forwards to CSprite::GetConfig and the sequence 0
//                        frame list.
//   - ISpriteCollection  sprites by name, such as a folder of them ("gamemode/tile
//                        sprites", "gamemode/sprites"); CSpriteFolder loads one.
//   - CSpriteView        one playing use of a sprite: the fields of CSpriteInstance the
//                        game logic reads and writes (time offset, alpha, blend mode,
//                        colour, position, hand-stepped frame). It is a plain value, so
//                        cells, ice blocks and effects can copy it like the game copies
//                        sprite instances.
//   - IFont              text metrics of a bitmap font (CFontAdapter over CFont).
//   - ICanvas            the frame being drawn: raw 32-bit pixels for the background
//                        blits, and sprite and text drawing, which CFrameCanvas does
//                        with CSpriteInstance::Draw and CFont::DrawText.
// Headless runs (tests, the simulation) use CHeadlessSprites, which knows sprites by
// their descriptions only, and draw nothing or into a recording canvas.

#include <cstdint>
#include <string_view>

#include "foundation/config.h"
#include "foundation/string.h"

namespace Bounzel {

// Colours are packed 0xAARRGGBB, the layout of Norv::CColour::ToPacked.
constexpr uint32_t PackColour(int r, int g, int b, int a = 0) {
    return (static_cast<uint32_t>(a & 255) << 24) | (static_cast<uint32_t>(r & 255) << 16) |
           (static_cast<uint32_t>(g & 255) << 8) | static_cast<uint32_t>(b & 255);
}
constexpr uint32_t kWhite = PackColour(255, 255, 255);
constexpr uint32_t kBlack = PackColour(0, 0, 0);
constexpr uint32_t kRed = PackColour(255, 0, 0);
constexpr uint32_t kGreen = PackColour(0, 255, 0);
constexpr uint32_t kYellow = PackColour(255, 255, 0);

// Nearest whole pixel, halves away from zero (as lround, without the library call that
// dominated drawing a screenful of particles).
inline int RoundToInt(double v) { return static_cast<int>(v < 0.0 ? v - 0.5 : v + 0.5); }

// Renderer blend modes.
enum EBlend : int32_t { kBlendNormal = 0, kBlendAlpha = 1, kBlendAdd = 2, kBlendAddAlpha = 3 };

class CDrawableSprite;

class ISprite {
public:
    virtual ~ISprite() = default;
    // The sprite's own sprite.cfg, kept for its whole life.
    virtual const Norv::CConfig& GetConfig() const = 0;
    virtual bool IsOpaque() const = 0;
    // Entries of the first sequence's frame list (at least 1).
    virtual int GetFrameCount() const = 0;
    // The largest frame's size in pixels.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // The hot spot: where in the frame the drawing position falls.
    virtual int GetOffsetX() const { return 0; }
    virtual int GetOffsetY() const { return 0; }
    // Alpha of new instances ("blend" in sprite.cfg).
    virtual int GetAlpha() const { return 255; }
    // The sprite with pixels behind this view of it, or nullptr for one known only by
    // its description. (Asked for every sprite drawn, so no run-time type lookup.)
    virtual const CDrawableSprite* AsDrawable() const { return nullptr; }
    // Coverage (0..255) of the frame drawn at time under a point relative to the
    // instance's position; used for hit tests.
    virtual int AlphaAt(int x, int y, double time) const = 0;
};

class ISpriteCollection {
public:
    virtual ~ISpriteCollection() = default;
    // The sprite of that name, or nullptr. Names compare without regard to case.
    virtual ISprite* Find(std::string_view name) const = 0;
};

// One playing use of a sprite (the game-logic half of CSpriteInstance).
struct CSpriteView {
    ISprite* sprite = nullptr;  // collections outlive everything that shows them
    int x = 0, y = 0;                 // whole-pixel position
    float fineX = 0.0f, fineY = 0.0f;
    int position = 0;                 // hand-stepped frame-list entry (Advance)
    bool frozen = false;
    double startTime = 0.0;
    double timeOffset = 0.0;
    int alpha = 255;
    uint32_t colour = 0x00FFFFFF;
    int mode = kBlendNormal;

    CSpriteView() = default;
    explicit CSpriteView(ISprite* s, double start = 0.0) { SetSprite(s, start); }

    // Takes the sprite with its alpha; an alpha below 255 draws with global alpha.
    void SetSprite(ISprite* s, double start = 0.0) {
        sprite = s;
        startTime = start;
        position = 0;
        colour = 0x00FFFFFF;
        alpha = s ? s->GetAlpha() : 255;
        mode = alpha != 255 ? kBlendAlpha : kBlendNormal;
    }
    bool IsEmpty() const { return sprite == nullptr; }
    void SetPosition(int px, int py) {
        x = px;
        y = py;
        fineX = static_cast<float>(px);
        fineY = static_cast<float>(py);
    }
    // Steps the frame by hand (a mirror's cracked look); returns 1 when it wrapped.
    int Advance() {
        int count = sprite ? sprite->GetFrameCount() : 1;
        if (count < 1) count = 1;
        position = (position + 1) % count;
        return position == 0 ? 1 : 0;
    }
};

class IFont {
public:
    virtual ~IFont() = default;
    virtual int GetTextWidth(std::string_view text) const = 0;
    virtual int GetLineHeight() const = 0;
    // The tallest glyph's height, and the highest a glyph reaches above the line text is
    // drawn on (a negative number, or 0); layouts centre and frame text with them. A font
    // without glyphs has both 0.
    virtual int GetHeight() const { return GetLineHeight(); }
    virtual int GetSmallestYOffset() const { return 0; }
};

// Width of text drawn with extra spacing after every character.
inline int SpacedTextWidth(const IFont& font, std::string_view text, int spacing) {
    return font.GetTextWidth(text) + spacing * static_cast<int>(text.size());
}

class ICanvas {
public:
    virtual ~ICanvas() = default;
    // The 640x480 32-bit frame, or nullptr when there are no pixels to write (headless).
    virtual uint32_t* GetPixels() = 0;
    // Distance between rows, in pixels.
    virtual int GetPitch() const = 0;
    // Draws the view's sprite at (x, y) (its hot spot there), with the view's frame,
    // colour, alpha and blend mode, animated at time.
    virtual void DrawSprite(const CSpriteView& view, int x, int y, double time) = 0;
    virtual void DrawText(const IFont& font, std::string_view text, int x, int y, uint32_t colour,
                          int alpha, int mode) = 0;
    // Text with extra spacing after every character (a title's letter spacing): each
    // character at the pen, which then moves by its width and the spacing.
    virtual void DrawSpacedText(const IFont& font, std::string_view text, int x, int y, uint32_t colour, int alpha,
                                int mode, int spacing) {
        for (size_t i = 0; i < text.size(); ++i) {
            const std::string_view character = text.substr(i, 1);
            DrawText(font, character, x, y, colour, alpha, mode);
            x += font.GetTextWidth(character) + spacing;
        }
    }
    // True for a canvas that shows nothing (headless play): effects then skip placing
    // their particles but still keep time and remove themselves when done.
    virtual bool Discards() const { return false; }
};

// The canvas of a headless run: it has no pixels and shows nothing. Drawing on it still
// runs, so effects keep their time and go when it is up, exactly as on screen.
class CDiscardCanvas : public ICanvas {
public:
    uint32_t* GetPixels() override { return nullptr; }
    int GetPitch() const override { return 0; }
    void DrawSprite(const CSpriteView&, int, int, double) override {}
    void DrawText(const IFont&, std::string_view, int, int, uint32_t, int, int) override {}
    bool Discards() const override { return true; }
};

}  // namespace Bounzel
