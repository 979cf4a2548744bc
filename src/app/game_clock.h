#pragma once
// The game's one clock: fixed ticks of 0.01 s over the host's monotonic counter. Tests
// (and anything else that must be exact) can put a time source of their own in front.

#include <cstdint>
#include <functional>

#include "timing/vclock.h"

namespace Bounzel {

class CGameClock : public Tockle::CVClock {
public:
    static constexpr double kTickLength = 0.01;

    CGameClock() : CVClock(kTickLength) {}

    double GetTime() override;

    // Real time comes from the given function instead of the host counter; an empty
    // function goes back to the host.
    void SetTimeSource(std::function<double()> source) { m_source = std::move(source); }

    // Which reading to trust: the counter, unless it is missing or runs at one of the two
    // frequencies known to be unreliable, in which case the millisecond tick count.
    static double ChooseTime(bool counterOk, uint64_t counter, uint64_t frequency, uint32_t tickCount);
    // Reads the host through the two functions: the counter first, and the tick count
    // whenever ChooseTime falls back on it (a missing counter or a distrusted frequency).
    using FCounter = bool (*)(uint64_t& value, uint64_t& frequency);
    using FTickCount = uint32_t (*)();
    static double ReadHost(FCounter counter, FTickCount tickCount);

private:
    std::function<double()> m_source;
};

// Created on first use; lives until the process ends.
CGameClock& GetGameClock();

}  // namespace Bounzel
