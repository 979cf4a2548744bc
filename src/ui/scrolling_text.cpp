#include "ui/scrolling_text.h"

#include <cmath>

namespace Bounzel {

namespace {
constexpr int kScreenWidth = 640;
}

void CScrollingText::SetFont(const IFont* font) {
    m_font = font;
    Measure();
}

void CScrollingText::SetText(std::string_view text) {
    m_text = Norv::CString(text);
    Measure();
}

void CScrollingText::Measure() { m_textWidth = m_font ? m_font->GetTextWidth(m_text.View()) : 0; }

void CScrollingText::Draw(ICanvas& canvas, int y, uint32_t colour, double now, int x0) const {
    if (!visible || m_text.IsEmpty() || !m_font) return;
    const double elapsed = now - startTime;
    if (std::isnan(elapsed) || std::isnan(speed)) return;
    const int alpha = elapsed < kFadeIn ? static_cast<int>(elapsed / kFadeIn * 255.0) : 255;
    if (alpha <= 0) return;
    const std::string_view text = m_text.View();
    if (m_textWidth <= 0) {
        canvas.DrawText(*m_font, text, x0, y, colour, alpha, kBlendAlpha);
        return;
    }
    // The scroll, kept in doubles so that no time or speed overflows it, wrapped into one
    // text width left of x0: the copies then start at or left of x0 and cover the screen.
    double offset = std::fmod(std::floor(-elapsed * speed), static_cast<double>(m_textWidth));
    if (!std::isfinite(offset)) offset = 0.0;
    if (offset > 0.0) offset -= m_textWidth;
    for (int x = static_cast<int>(offset) + x0; x < kScreenWidth; x += m_textWidth)
        canvas.DrawText(*m_font, text, x, y, colour, alpha, kBlendAlpha);
}

}  // namespace Bounzel
