/*
 * Holds the label's font, text, place and alpha and draws them each frame. GetWidth measures with
 * the same spacing Draw uses, so CentreOn and RightAlignTo line up with the drawn text.
 */
#include "frontend/label_entity.h"

namespace Bounzel {

CLabelEntity::CLabelEntity(CEntityManager& manager, const IFont* font, std::string_view text, int x, int y,
                           uint32_t colour, int depth, int spacing)
    : CGameEntity(manager, depth), m_font(font), m_text(text), m_x(x), m_y(y), m_colour(colour), m_spacing(spacing) {}

int CLabelEntity::GetWidth() const { return m_font ? SpacedTextWidth(*m_font, m_text.View(), m_spacing) : 0; }

void CLabelEntity::Draw(ICanvas& canvas) {
    // A null font or empty text draws nothing, just as a null font gives width 0.
    if (!m_font || m_text.IsEmpty()) return;
    if (m_spacing != 0) canvas.DrawSpacedText(*m_font, m_text.View(), m_x, m_y, m_colour, m_alpha, kBlendAlpha, m_spacing);
    else canvas.DrawText(*m_font, m_text.View(), m_x, m_y, m_colour, m_alpha, kBlendAlpha);
}

}  // namespace Bounzel
