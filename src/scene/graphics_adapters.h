#pragma once
// The drawing interfaces of sprite_view.h over the real picture classes: a loaded sprite
// (CSprite) as an ISprite (CSpriteAdapter) and a folder of them as an ISpriteCollection
// (CSpriteFolder), a bitmap font (Plimb::CFont) as an IFont (CFontAdapter), and the
// 32-bit frame (Norv::CImage drawn through Plimb::CRenderer) as an ICanvas (CFrameCanvas).
// Sprites that can put their pixels into a frame derive from CDrawableSprite; the canvas
// draws those and quietly skips sprites known only by their descriptions (headless).

#include <cstdint>
#include <memory>
#include <string_view>

#include "blitter/font.h"
#include "foundation/containers.h"
#include "foundation/drive.h"
#include "foundation/image.h"
#include "graphics/sprite.h"
#include "graphics/sprite_instance.h"
#include "scene/sprite_view.h"

namespace Bounzel {

// A sprite with pixels.
class CDrawableSprite : public ISprite {
public:
    // Draws the view's frame at time with its hot spot at (x, y), in the view's colour,
    // alpha and blend mode, clipped to the frame's clip rectangle.
    virtual bool DrawView(Norv::CImage& frame, const CSpriteView& view, int x, int y, double time) const = 0;
    const CDrawableSprite* AsDrawable() const override { return this; }
};

// A loaded sprite as screens and their entities see it. Views of it are drawn by filling
// a sprite instance with the view's fields, so frames, hot spots, masks, blending and
// sub-pixel copies all behave exactly as for any other sprite of the game.
class CSpriteAdapter : public CDrawableSprite {
public:
    explicit CSpriteAdapter(CSpriteRef sprite);
    const Norv::CConfig& GetConfig() const override { return m_sprite->GetConfig(); }
    bool IsOpaque() const override { return m_sprite->IsOpaque(); }
    // Entries of the first sequence's frame list (1 when it has none).
    int GetFrameCount() const override;
    int GetWidth() const override { return m_sprite->GetWidth(); }
    int GetHeight() const override { return m_sprite->GetHeight(); }
    int GetOffsetX() const override { return m_sprite->GetOffsetX(); }
    int GetOffsetY() const override { return m_sprite->GetOffsetY(); }
    int GetAlpha() const override { return m_sprite->GetAlpha(); }
    int AlphaAt(int x, int y, double time) const override;
    bool DrawView(Norv::CImage& frame, const CSpriteView& view, int x, int y, double time) const override;
    const CSpriteRef& GetSprite() const { return m_sprite; }

private:
    CSpriteRef m_sprite;
    mutable std::unique_ptr<CSpriteInstance> m_instance;  // the one DrawView draws with
};

// A folder of sprite folders ("gamemode/tile sprites", "gamemode/sprites"), each known by
// its folder name without ".sprite", without regard to case.
class CSpriteFolder : public ISpriteCollection {
public:
    ISprite* Find(std::string_view name) const override;
    // Loads every "<name>.sprite" folder of the folder; returns how many loaded. Folders
    // whose sprite.cfg cannot be read are left out (the sprite loader logs them).
    int LoadFolder(Norv::CDrive& drive, const Norv::CString& folder);
    // Adds (or replaces) one loaded sprite under a name.
    CSpriteAdapter& Add(std::string_view name, CSpriteRef sprite);
    size_t GetCount() const { return m_sprites.GetSize(); }

private:
    Norv::CAssocArray<std::unique_ptr<CSpriteAdapter>, true> m_sprites;
};

// A bitmap font as an IFont; the frame canvas draws its text.
class CFontAdapter : public IFont {
public:
    // The font must outlive the adapter (the application owns its fonts for the run).
    explicit CFontAdapter(const Plimb::CFont& font) : m_font(font) {}
    int GetTextWidth(std::string_view text) const override { return m_font.GetTextWidth(text); }
    int GetLineHeight() const override { return m_font.GetLineHeight(); }
    // A font that loaded no glyph keeps the loader's starting values (-1000 and 10000),
    // which would throw every layout off the screen: it has no height.
    int GetHeight() const override { return m_font.GetLargestHeight() > 0 ? m_font.GetLargestHeight() : 0; }
    int GetSmallestYOffset() const override { return m_font.GetLargestHeight() > 0 ? m_font.GetSmallestYOffset() : 0; }
    const Plimb::CFont& GetFont() const { return m_font; }

private:
    const Plimb::CFont& m_font;
};

// The 32-bit frame being drawn as an ICanvas.
class CFrameCanvas : public ICanvas {
public:
    // The frame must be a 32-bit image (the drawing format) and outlive the canvas.
    explicit CFrameCanvas(Norv::CImage& frame) : m_frame(frame) {}
    // The raw pixels for the background blits; nullptr unless the frame has 32-bit pixels
    // covering the whole 640x480 screen, so the blits can never write past its end.
    uint32_t* GetPixels() override;
    int GetPitch() const override { return m_frame.GetPitch() / 4; }
    void DrawSprite(const CSpriteView& view, int x, int y, double time) override;
    // Text whose pen starts at (x, y) on the baseline (the line box begins the font's base
    // above it); the colour is drawn as the glyphs' coverage.
    void DrawText(const IFont& font, std::string_view text, int x, int y, uint32_t colour, int alpha,
                  int mode) override;
    void DrawSpacedText(const IFont& font, std::string_view text, int x, int y, uint32_t colour, int alpha, int mode,
                        int spacing) override;
    Norv::CImage& GetFrame() { return m_frame; }

private:
    Norv::CImage& m_frame;
};

}  // namespace Bounzel
