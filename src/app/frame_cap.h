#pragma once
// CFrameCap: the most frames a second the main loop draws. The game's ticks are fixed
// whatever the frame rate, so a cap changes nothing in play; it only keeps the loop from
// drawing frames no screen can show, and the processor idle meanwhile. Frames keep an
// even beat: each may start one period after the one before, and a frame that comes late
// does not make the next ones hurry (after a stall of more than a period the beat starts
// again from now).

namespace Bounzel {

class CFrameCap {
public:
    // Frames a second; 0 (or less) draws as fast as the loop goes.
    void SetRate(int framesPerSecond);
    int GetRate() const { return m_rate; }
    // Seconds to wait at time now before the next frame may start (0 when it may start at
    // once); the frame is then counted as started at its slot.
    double Wait(double now);

private:
    int m_rate = 0;
    bool m_started = false;
    double m_next = 0.0;
};

}  // namespace Bounzel
