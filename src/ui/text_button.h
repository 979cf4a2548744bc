#pragma once
// CTextButton: a line of text that is a button, as in every menu and question and the
// tutorial's controls. It answers to a rectangle around its text, pulses white with a
// shadow while the pointer is over it (shifted a pixel while pressed), is drawn faded when
// disabled, and fades in by 10 alpha a tick from a lower alpha its creator may set.
//
// Positions are those of the font's drawing: (x, y) is the start of the line the text
// stands on, so glyphs reach above y by up to the font's smallest y offset.

#include <cstdint>
#include <string_view>

#include "foundation/image.h"
#include "foundation/string.h"
#include "scene/sprite_view.h"
#include "ui/button.h"

namespace Bounzel {

class CTextButton : public CButton {
public:
    // The margin the rectangle around the text has unless SetMargin says otherwise.
    static constexpr int kDefaultMargin = 2;
    // The text's alpha while the button is disabled.
    static constexpr int kDisabledAlpha = 160;

    // The font must outlive the button (the application's fonts live for the run); a null
    // font measures nothing and draws nothing.
    CTextButton(CEntityManager& manager, const Norv::CHandle& target, const IFont* font, int x, int y,
                std::string_view text, uint32_t colour);

    // Sets the drawn and the full text and recomputes the rectangle with the default margin.
    void SetText(std::string_view text);
    const Norv::CString& GetText() const { return m_text; }
    const Norv::CString& GetFullText() const { return m_fullText; }
    // Recomputes the rectangle with another margin on every side.
    void SetMargin(int margin);
    // Places the text's middle at xCentre (default margin).
    void CentreOn(int xCentre);
    // A text wider than maxWidth loses characters from its end until it fits with "..."
    // after it. When not even "..." fits, as much of it as fits is left (possibly
    // nothing). The full text is kept.
    void TruncateToWidth(int maxWidth);

    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    // The rectangle the button answers to (inclusive).
    const Norv::SRect& GetRect() const { return m_rect; }
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    int GetAlpha() const { return m_alpha; }
    void SetAlpha(int alpha) { m_alpha = alpha; }

    void Update(double time) override;
    void Draw(ICanvas& canvas) override;
    bool Contains(int x, int y) const override;
    bool GetBounds(Norv::SRect& bounds) const override {
        bounds = m_rect;
        return !m_rect.IsEmpty();
    }
    Norv::CString GetCaption() const override { return m_text; }

private:
    int Width(std::string_view text) const { return m_font ? m_font->GetTextWidth(text) : 0; }
    void Measure(int margin);

    const IFont* m_font;
    int m_x, m_y;
    Norv::CString m_fullText, m_text;
    Norv::SRect m_rect;
    uint32_t m_colour;
    int m_alpha = 255;
};

}  // namespace Bounzel
