#pragma once
// CScrollingText: the ticker along the bottom of the game screen, a line that scrolls to
// the left for ever, repeated end to end so that it never runs out. It fades in over half
// a second whenever its owner restarts it (by setting the start time). It is not an
// entity: the HUD draws it where and when it wants.

#include <cstdint>
#include <string_view>

#include "foundation/string.h"
#include "scene/sprite_view.h"

namespace Bounzel {

class CScrollingText {
public:
    static constexpr double kDefaultSpeed = 100.0;
    static constexpr double kFadeIn = 0.5;

    // The font must outlive the ticker; the text is measured again with it.
    void SetFont(const IFont* font);
    // Stores the text and measures it.
    void SetText(std::string_view text);
    const Norv::CString& GetText() const { return m_text; }
    int GetTextWidth() const { return m_textWidth; }

    // The game time the scroll counts from; setting it restarts the scroll and the fade.
    double startTime = 0.0;
    // Pixels a second to the left.
    double speed = kDefaultSpeed;
    bool visible = true;

    // Draws the line with its pen on row y, scrolled for the time now, its copies placed
    // from x0 rightwards across the screen. Nothing when invisible or empty. A text that
    // measures nothing (a font that did not load) is drawn once at x0, unscrolled.
    void Draw(ICanvas& canvas, int y, uint32_t colour, double now, int x0 = 0) const;

private:
    void Measure();

    Norv::CString m_text;
    int m_textWidth = 0;
    const IFont* m_font = nullptr;
};

}  // namespace Bounzel
