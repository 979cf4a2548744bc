#include "app/game_clock.h"

#include "platform/host_clock.h"

namespace Bounzel {

namespace {
// Counters running at these frequencies are known to jump; their readings are not used.
bool CounterIsTrusted(bool counterOk, uint64_t frequency) {
    return counterOk && frequency != 0 && frequency != 1193180 && frequency != 2457600;
}
}  // namespace

double CGameClock::ChooseTime(bool counterOk, uint64_t counter, uint64_t frequency, uint32_t tickCount) {
    if (!CounterIsTrusted(counterOk, frequency)) return static_cast<double>(tickCount) / 1000.0;
    return static_cast<double>(counter) / static_cast<double>(frequency);
}

double CGameClock::ReadHost(FCounter counter, FTickCount tickCount) {
    uint64_t value = 0, frequency = 0;
    const bool ok = counter(value, frequency);
    // A counter that answers with a distrusted frequency needs the tick count just as
    // much as a missing one; only a trusted counter makes it unnecessary.
    return ChooseTime(ok, value, frequency, CounterIsTrusted(ok, frequency) ? 0 : tickCount());
}

double CGameClock::GetTime() {
    if (m_source) return m_source();
    return ReadHost(HostCounter, HostTickCount);
}

CGameClock& GetGameClock() {
    static CGameClock clock;
    return clock;
}

}  // namespace Bounzel
