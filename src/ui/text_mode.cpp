#include "ui/text_mode.h"

#include "blitter/frosted_copy.h"
#include "foundation/output_stream.h"
#include "scene/effects.h"
#include "ui/message_lines.h"
#include "ui/pointer.h"

namespace Bounzel {

namespace {
// The pointer draws over everything a message screen shows.
constexpr int kPointerDepth = 11;
}  // namespace

CTextMode::CTextMode(const Norv::CImage& screen) : m_pointer(MakePointerSprite()) {
    if (!Plimb::FrostedCopy(screen, m_backdrop)) Norv::LogLine("CTextMode: no picture of the screen to show behind the text");
}

void CTextMode::AddLine(std::string_view text) { m_lines.Add(Norv::CString(text)); }

void CTextMode::Start() {
    if (m_started) return;
    m_started = true;
    ShowMessageLines(m_entities, m_fonts.Game(), m_lines, 4.9f, 4.5f);
    new CMouseCursorEntity(m_entities, m_pointer.get(), kPointerDepth);
}

bool CTextMode::Tick(double time) {
    m_entities.UpdateAll(time);
    const CGame* game = GetGame();
    if (time >= kDuration || (time >= kEarliestClick && game && game->IsButtonReleased(1))) {
        SetFinished();
        return false;
    }
    return true;
}

void CTextMode::Draw(Norv::CImage& image) {
    if (m_backdrop.HasPixels()) image.CopyToPosition(m_backdrop, 0, 0);
    CFrameCanvas canvas(image);
    m_entities.DrawAll(canvas);
}

}  // namespace Bounzel
