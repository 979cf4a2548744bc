/*
 * Shows message lines over a frosted copy of the screen taken at construction. Start builds the
 * lines' entities once, Tick advances them and ends the mode on time or on a click, and Draw
 * paints the backdrop before the entities.
 */
#include "ui/text_mode.h"

#include "blitter/frosted_copy.h"
#include "foundation/output_stream.h"
#include "scene/graphics_adapters.h"
#include "ui/message_lines.h"

namespace Bounzel {

CTextMode::CTextMode(const Norv::CImage& screen) {
    if (!Plimb::FrostedCopy(screen, m_backdrop))
        Norv::LogLine("CTextMode: no picture of the screen to show behind the text");
}

void CTextMode::AddLine(std::string_view text) { m_lines.emplace_back(text); }

void CTextMode::Start() {
    if (m_started) return;
    m_started = true;
    ShowMessageLines(m_scene.Entities(), m_scene.Fonts().Game(), m_lines, 4.9f, 4.5f);
    m_scene.AddPointer();
}

bool CTextMode::Tick(double time) {
    m_scene.Entities().UpdateAll(time);
    const CGame* game = GetGame();
    if (time >= kDuration || (time >= kEarliestClick && game && game->IsButtonReleased(1))) {
        SetFinished();
        return false;
    }
    return true;
}

void CTextMode::Draw(Norv::CImage& image) {
    // If frosting failed the backdrop has no pixels, and the image keeps whatever it already held
    // beneath the entities.
    if (m_backdrop.HasPixels()) image.CopyToPosition(m_backdrop, 0, 0);
    CFrameCanvas canvas(image);
    m_scene.Entities().DrawAll(canvas);
}

}  // namespace Bounzel
