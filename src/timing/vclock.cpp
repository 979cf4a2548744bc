#include "timing/vclock.h"

#include <cmath>

namespace Tockle {

namespace {
// Virtual time is a sum of doubles, so a moment that is exactly on a tick can come out a
// hair below it (0.03 / 0.01 = 2.9999999999999996). Without the tolerance that tick would
// wait for the next frame.
constexpr double kTickTolerance = 1e-7;
}  // namespace

CVClock::CVClock(double tickLength) : m_tickLength(tickLength > 0.0 ? tickLength : 0.01) {
    m_frames.AddTail(CClockFrame());
}

void CVClock::Reset() {
    CClockFrame& f = Current();
    f.startRealTime = GetTime();
    f.lastRealTime = 0.0;
    f.started = true;
    f.ticks = 0;
    f.lastTickTime = 0.0;
    f.virtualTime = 0.0;
    f.fraction = 0.0;
}

double CVClock::Update() {
    CClockFrame& f = Current();
    double t = GetTime() - f.startRealTime;
    double delta = m_fixedStepOn ? m_fixedStep : (t - f.lastRealTime) * f.speed;
    f.lastRealTime = t;
    f.virtualTime += delta;
    return f.virtualTime;
}

int CVClock::GetPendingTicks() {
    Update();
    const CClockFrame& f = Current();
    double due = std::floor((f.virtualTime - f.lastTickTime) / m_tickLength + kTickTolerance);
    if (!(due > 0.0)) return 0;  // also a NaN from a broken time source
    return due > 2147483647.0 ? 2147483647 : static_cast<int>(due);
}

double CVClock::NextTick() {
    Update();
    CClockFrame& f = Current();
    ++m_tickCounter;
    ++f.ticks;
    f.lastTickTime = f.ticks * m_tickLength;
    f.fraction = (f.virtualTime - f.lastTickTime) / m_tickLength;
    return f.lastTickTime;
}

double CVClock::GetFraction() {
    CClockFrame& f = Current();
    f.fraction = (f.virtualTime - f.lastTickTime) / m_tickLength;
    if (f.fraction < 0.0 && f.fraction > -kTickTolerance) f.fraction = 0.0;
    return f.fraction;
}

double CVClock::GetFrameTime() { return GetTime() - Current().startRealTime; }

void CVClock::PushFrame() {
    CClockFrame copy = Current();
    m_frames.AddTail(copy);
}

void CVClock::PopFrame() {
    if (m_frames.GetSize() > 1) m_frames.RemoveTail();
}

}  // namespace Tockle
