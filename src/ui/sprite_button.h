#pragma once
// CSpriteButton: a picture that is a button (the title screen's round buttons). It shows
// the sprite's first frame; under the pointer a chosen frame with a pulsing additive glow
// over it (a pixel down and right while pressed); disabled, the first frame faint. It
// answers to the sprite's rectangle, grown by a margin, and optionally only where the
// picture is solid.
//
// CLevelButton: a sprite button with a number on it (the level select screen), the number
// drawn with a white highlight and turning red under the pointer.

#include <string_view>

#include "foundation/image.h"
#include "foundation/string.h"
#include "scene/sprite_view.h"
#include "ui/button.h"

namespace Bounzel {

class CSpriteButton : public CButton {
public:
    // The sprite must outlive the button; a null sprite draws nothing and covers nothing.
    CSpriteButton(CEntityManager& manager, const Norv::CHandle& target, ISprite* sprite, int x, int y);

    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    // Shows another picture in the same place (a lamp turned on or off).
    void SetSprite(ISprite* sprite);
    ISprite* GetSpriteShown() const { return m_view.sprite; }
    // The sprite's rectangle on screen (inclusive, a pixel wider and higher than the
    // sprite), before the hit margin.
    const Norv::SRect& GetRect() const { return m_rect; }
    void SetHitMargin(int margin) { m_hitMargin = margin; }
    // Only points where the sprite's coverage exceeds 10 count.
    void SetMaskHitTest(bool on) { m_maskHitTest = on; }
    // The frame-list entry shown under the pointer.
    void SetHoverFrame(int frame) { m_hoverFrame = frame; }

    void Draw(ICanvas& canvas) override;
    bool Contains(int x, int y) const override;
    bool GetBounds(Norv::SRect& bounds) const override;

protected:
    // Draws the picture as an enabled button (the glow's alpha is base + 40 sin(10 t))
    // or a disabled one, offset by dy, at the given alpha.
    void DrawPicture(ICanvas& canvas, int glowBase, int disabledAlpha, int disabledDy);
    ISprite* GetSprite() const { return m_view.sprite; }

private:
    CSpriteView m_view;
    int m_x, m_y;
    Norv::SRect m_rect;
    int m_hitMargin = 0;
    bool m_maskHitTest = false;
    int m_hoverFrame = 0;
};

class CLevelButton : public CSpriteButton {
public:
    CLevelButton(CEntityManager& manager, const Norv::CHandle& target, ISprite* sprite, int x, int y, const IFont* font,
                 std::string_view label);

    const Norv::CString& GetLabel() const { return m_label; }
    // The level (or whatever) the button stands for; 0 until set.
    int GetNumber() const { return m_number; }
    void SetNumber(int number) { m_number = number; }

    void Draw(ICanvas& canvas) override;

private:
    const IFont* m_font;
    Norv::CString m_label;
    int m_number = 0;
};

}  // namespace Bounzel
