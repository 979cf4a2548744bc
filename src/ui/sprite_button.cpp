/*
 * Turns a sprite into a button. Its on-screen rectangle is the anchor (x, y) less the sprite's
 * offsets. Hit tests use that rectangle grown by the margin and, if asked, the picture's coverage.
 * Drawing picks a faded, plain or glowing hover look from the button's state. CLevelButton draws
 * the same picture through DrawPicture with its own glow and fade values, then lays its label over
 * it.
 */
#include "ui/sprite_button.h"

#include <cmath>

namespace Bounzel {

namespace {
// Coverage a point must exceed to be on a button that tests its mask.
constexpr int kMaskThreshold = 10;
}  // namespace

CSpriteButton::CSpriteButton(CEntityManager& manager, const Norv::CHandle& target, ISprite* sprite, int x, int y)
    : CButton(manager, target), m_x(x), m_y(y) {
    SetSprite(sprite);
}

void CSpriteButton::SetSprite(ISprite* sprite) {
    m_view.SetSprite(sprite);
    // Reset first so a null sprite leaves an empty rectangle, which GetBounds then reports as no
    // bounds.
    m_rect = Norv::SRect();
    if (sprite) {
        const int left = m_x - sprite->GetOffsetX(), top = m_y - sprite->GetOffsetY();
        m_rect = Norv::SRect(left, top, left + sprite->GetWidth(), top + sprite->GetHeight());
    }
}

bool CSpriteButton::Contains(int x, int y) const {
    if (!m_view.sprite) return false;
    const Norv::SRect grown(m_rect.left - m_hitMargin, m_rect.top - m_hitMargin, m_rect.right + m_hitMargin,
                            m_rect.bottom + m_hitMargin);
    if (!ContainsPoint(grown, x, y)) return false;
    // Coverage is read relative to the anchor (x, y), not the rectangle's corner; with the mask
    // on, points in the margin still need coverage above the threshold.
    return !m_maskHitTest || m_view.sprite->AlphaAt(x - m_x, y - m_y, 0.0) > kMaskThreshold;
}

bool CSpriteButton::GetBounds(Norv::SRect& bounds) const {
    if (!m_view.sprite) return false;
    bounds = Norv::SRect(m_rect.left - m_hitMargin, m_rect.top - m_hitMargin, m_rect.right + m_hitMargin,
                         m_rect.bottom + m_hitMargin);
    return !bounds.IsEmpty();
}

void CSpriteButton::DrawPicture(ICanvas& canvas, int glowBase, int disabledAlpha, int disabledDy) {
    // Drawn from a copy so the hover frame, mode and alpha set below never change m_view.
    CSpriteView view = m_view;
    view.colour = 0x00FFFFFF;
    if (!IsEnabled()) {
        view.mode = kBlendAlpha;
        view.alpha = disabledAlpha;
        canvas.DrawSprite(view, m_x, m_y + disabledDy, 0.0);
        return;
    }
    if (!IsMouseOver()) {
        view.mode = kBlendNormal;
        view.alpha = 255;
        canvas.DrawSprite(view, m_x, m_y, 0.0);
        return;
    }
    // Under the pointer: the hover frame, and the same frame added over it with a pulse.
    const int d = IsPressed() ? 1 : 0;
    view.frozen = true;
    view.position = m_hoverFrame;
    view.mode = kBlendNormal;
    view.alpha = 255;
    canvas.DrawSprite(view, m_x + d, m_y + d, 0.0);
    view.mode = kBlendAddAlpha;
    // With glowBase 60 the glow's alpha swings between 20 and 100 at ten radians a second.
    view.alpha = static_cast<int>(std::sin(10.0 * Now()) * 40.0 + glowBase);
    canvas.DrawSprite(view, m_x + d, m_y + d, 0.0);
}

void CSpriteButton::Draw(ICanvas& canvas) {
    if (!IsActive() || !m_view.sprite) return;
    DrawPicture(canvas, 60, 80, 0);
}

CLevelButton::CLevelButton(CEntityManager& manager, const Norv::CHandle& target, ISprite* sprite, int x, int y,
                           const IFont* font, std::string_view label)
    : CSpriteButton(manager, target, sprite, x, y), m_font(font), m_label(label) {}

void CLevelButton::Draw(ICanvas& canvas) {
    if (!IsActive()) return;
    if (GetSprite()) DrawPicture(canvas, 80, 140, 1);
    if (!m_font) return;
    // The number sits around the point 15 pixels into the picture both ways.
    const bool enabled = IsEnabled();
    const bool over = enabled && IsMouseOver();
    const int d = over && IsPressed() ? 1 : 0;
    const std::string_view label = m_label.View();
    // Centres the label on left + 15: with left 100 and a 10-pixel-wide label, x is 100 + 15 - 5 -
    // 1 = 109, plus one while pressed.
    const int x = GetRect().left + 15 - m_font->GetTextWidth(label) / 2 - 1 + d;
    const int y = GetRect().top + 15 + m_font->GetHeight() / 2 - 1 + (enabled ? 0 : 1) + d;
    // The white copy, a pixel up and left of the main text, is drawn only when enabled; a disabled
    // label is drawn once, at alpha 80.
    if (enabled) canvas.DrawText(*m_font, label, x, y - 6, kWhite, 255, kBlendAlpha);
    canvas.DrawText(*m_font, label, x + 1, y - 5, over ? kRed : kBlack, enabled ? 190 : 80, kBlendAlpha);
}

}  // namespace Bounzel
