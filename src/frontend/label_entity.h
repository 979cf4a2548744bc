#pragma once
// CLabelEntity: a line of text that stays on a front-end page until the page changes: a
// heading with letter spacing, a setting's value beside its button, a score line. Unlike
// the floating texts of the game it neither waves nor fades, and its text can change.

#include <cstdint>
#include <string_view>

#include "foundation/string.h"
#include "scene/entity_manager.h"

namespace Bounzel {

class CLabelEntity : public CGameEntity {
public:
    // (x, y): the start of the line the text stands on.
    CLabelEntity(CEntityManager& manager, const IFont* font, std::string_view text, int x, int y, uint32_t colour,
                 int depth, int spacing = 0);

    void SetText(std::string_view text) { m_text = Norv::CString(text); }
    const Norv::CString& GetText() const { return m_text; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    uint32_t GetColour() const { return m_colour; }
    void SetAlpha(int alpha) { m_alpha = alpha; }
    int GetWidth() const;
    // Places the text's middle at x.
    void CentreOn(int x) { m_x = x - GetWidth() / 2; }
    void RightAlignTo(int x) { m_x = x - GetWidth(); }

    void Draw(ICanvas& canvas) override;

private:
    const IFont* m_font;
    Norv::CString m_text;
    int m_x, m_y;
    uint32_t m_colour;
    int m_alpha = 255;
    int m_spacing;
};

}  // namespace Bounzel
