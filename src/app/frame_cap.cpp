#include "app/frame_cap.h"

namespace Bounzel {

void CFrameCap::SetRate(int framesPerSecond) {
    m_rate = framesPerSecond > 0 ? framesPerSecond : 0;
    m_started = false;
}

double CFrameCap::Wait(double now) {
    if (m_rate <= 0) return 0.0;
    const double period = 1.0 / m_rate;
    // First frame, a stall, or a clock that went back: the beat starts from now.
    if (!m_started || now > m_next + period || now < m_next - period) m_next = now;
    m_started = true;
    const double wait = m_next > now ? m_next - now : 0.0;
    m_next += period;
    return wait;
}

}  // namespace Bounzel
