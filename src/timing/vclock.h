#pragma once
// CVClock turns real time into game time. Game logic runs in fixed ticks (0.01 s for the
// game clock); the clock accumulates scaled real time as virtual time and hands out whole
// ticks, leaving the remainder as a fraction that drawing uses to place moving things
// between ticks. The clock keeps a stack of frames, one per mode on the mode stack, so a
// covered mode's time stands still and resumes where it stopped.

#include <cstdint>

#include "foundation/containers.h"

namespace Tockle {

struct CClockFrame {
    double lastRealTime = 0.0;   // seconds since the frame's start at the last update
    bool started = false;
    double startRealTime = 0.0;  // the clock's time when the frame was last reset
    double speed = 1.0;          // multiplier of elapsed real time
    uint32_t ticks = 0;          // ticks taken in this frame
    double fraction = 0.0;       // how far virtual time is past the last tick, in ticks
    double lastTickTime = 0.0;   // ticks x tick length
    double virtualTime = 0.0;    // scaled seconds accumulated in this frame
    bool paused = false;         // set while the frame's mode is covered
};

class CVClock {
public:
    explicit CVClock(double tickLength);
    virtual ~CVClock() = default;

    // Real time in seconds from whatever source the clock stands on.
    virtual double GetTime() = 0;

    // Starts the current frame afresh at zero ticks; the speed stays.
    void Reset();
    // Adds the real time since the last update, scaled, to virtual time (or the fixed
    // step when that is on) and returns virtual time.
    double Update();
    // Whole ticks due in the current frame.
    int GetPendingTicks();
    // Takes one tick and returns its time in seconds (ticks x tick length).
    double NextTick();
    // How far virtual time is past the last tick, in ticks (0 up to below 1 once the
    // due ticks have been taken).
    double GetFraction();
    double GetVirtualTime() const { return Current().virtualTime; }
    // Real seconds since the current frame was reset.
    double GetFrameTime();

    void PushFrame();
    // Removes the current frame; the bottom frame stays.
    void PopFrame();
    size_t GetFrameCount() const { return m_frames.GetSize(); }
    CClockFrame& Current() { return m_frames.GetTail(); }
    const CClockFrame& Current() const { return m_frames.GetTail(); }

    double GetSpeed() const { return Current().speed; }
    void SetSpeed(double speed) { Current().speed = speed; }
    bool IsPaused() const { return Current().paused; }
    void SetPaused(bool paused) { Current().paused = paused; }
    uint32_t GetTicks() const { return Current().ticks; }
    double GetTickLength() const { return m_tickLength; }

    // Counts every tick of whatever frame is current and is never reset; input code
    // stamps key changes with it.
    uint32_t GetTickCounter() const { return m_tickCounter; }

    void SetFixedStep(bool on, double step) {
        m_fixedStepOn = on;
        m_fixedStep = step;
    }
    bool IsFixedStep() const { return m_fixedStepOn; }
    double GetFixedStep() const { return m_fixedStep; }

private:
    double m_tickLength;
    Norv::CList<CClockFrame> m_frames;
    uint32_t m_tickCounter = 0;
    bool m_fixedStepOn = false;
    double m_fixedStep = 0.0;
};

}  // namespace Tockle
