#include "foundation/progress_line.h"

#include <algorithm>
#include <cmath>

#include "platform/host_file.h"

namespace Norv {

CProgressLine::CProgressLine(const CString& label, std::FILE* out, int interactive)
    : m_label(label), m_out(out) {
    m_interactive = interactive < 0 ? Bounzel::HostIsTerminal(out) : interactive != 0;
}

CProgressLine::~CProgressLine() { Finish(); }

void CProgressLine::Update(float fraction) {
    if (!m_out || m_finished) return;
    if (!(fraction >= 0.0f)) fraction = 0.0f;  // also NaN
    const int percent = static_cast<int>(std::floor(std::min(fraction, 1.0f) * 100.0f));
    if (m_interactive) {
        if (percent == m_shown) return;
        // Carriage return without a line feed: the next update overwrites this one.
        std::fprintf(m_out, "\r%s: %3d%%", m_label.GetText(), percent);
    } else {
        if (m_shown >= 0 && percent / 10 == m_shown / 10) return;
        std::fprintf(m_out, "%s: %3d%%\n", m_label.GetText(), percent / 10 * 10);
    }
    m_shown = percent;
    std::fflush(m_out);
}

void CProgressLine::Finish() {
    // A job that never reported (nothing needed building) leaves no line behind.
    if (!m_out || m_finished || m_shown < 0) return;
    Update(1.0f);
    if (m_interactive) std::fputc('\n', m_out);
    std::fflush(m_out);
    m_finished = true;
}

}  // namespace Norv
