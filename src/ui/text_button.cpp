#include "ui/text_button.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Bounzel {

CTextButton::CTextButton(CEntityManager& manager, const Norv::CHandle& target, const IFont* font, int x, int y,
                         std::string_view text, uint32_t colour)
    : CButton(manager, target), m_font(font), m_x(x), m_y(y), m_fullText(text), m_text(text), m_colour(colour) {
    Measure(kDefaultMargin);
}

void CTextButton::SetText(std::string_view text) {
    m_fullText = Norv::CString(text);
    m_text = m_fullText;
    Measure(kDefaultMargin);
}

void CTextButton::SetMargin(int margin) { Measure(margin); }

void CTextButton::CentreOn(int xCentre) {
    m_x = xCentre - Width(m_text.View()) / 2;
    Measure(kDefaultMargin);
}

void CTextButton::TruncateToWidth(int maxWidth) {
    std::string text(m_text.View());
    if (Width(text) <= maxWidth) return;
    // Bounded by the text's length whatever the font measures: a font whose "..." is wider
    // than the room, or that measures nothing, cannot keep this going.
    std::string dots = "...";
    const int dotsWidth = Width(dots);
    while (!text.empty() && Width(text) + dotsWidth > maxWidth) text.pop_back();
    if (text.empty())
        while (!dots.empty() && Width(dots) > maxWidth) dots.pop_back();
    m_text = Norv::CString(text + dots);
    Measure(kDefaultMargin);
}

void CTextButton::Measure(int margin) {
    const int height = m_font ? m_font->GetHeight() : 0;
    const int top = m_font ? m_font->GetSmallestYOffset() : 0;
    m_rect =
        Norv::SRect(m_x - margin, m_y + top - margin, m_x + Width(m_text.View()) + margin, m_y + height + top + margin);
}

bool CTextButton::Contains(int x, int y) const { return ContainsPoint(m_rect, x, y); }

void CTextButton::Update(double) { m_alpha = std::min(255, m_alpha + 10); }

void CTextButton::Draw(ICanvas& canvas) {
    if (!IsActive() || !m_font) return;
    const std::string_view text = m_text.View();
    if (!IsEnabled()) {
        canvas.DrawText(*m_font, text, m_x, m_y, m_colour, std::min(m_alpha, kDisabledAlpha), kBlendAlpha);
        return;
    }
    if (!IsMouseOver()) {
        canvas.DrawText(*m_font, text, m_x, m_y, m_colour, m_alpha, kBlendAlpha);
        return;
    }
    // Under the pointer: a shadow, and the text pulsing between grey 175 and white, both a
    // pixel down and right while pressed.
    const int d = IsPressed() ? 1 : 0;
    const int grey = static_cast<int>(std::sin(10.0 * Now()) * 40.0 + 215.0);
    canvas.DrawText(*m_font, text, m_x + d + 1, m_y + d + 1, kBlack, m_alpha, kBlendAlpha);
    canvas.DrawText(*m_font, text, m_x + d, m_y + d, PackColour(grey, grey, grey), m_alpha, kBlendAlpha);
}

}  // namespace Bounzel
