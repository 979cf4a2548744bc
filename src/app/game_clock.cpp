#include "app/game_clock.h"

#include "platform/host_clock.h"

namespace Bounzel {

double CGameClock::ChooseTime(bool counterOk, uint64_t counter, uint64_t frequency, uint32_t tickCount) {
    if (!counterOk || frequency == 0 || frequency == 1193180 || frequency == 2457600)
        return static_cast<double>(tickCount) / 1000.0;
    return static_cast<double>(counter) / static_cast<double>(frequency);
}

double CGameClock::GetTime() {
    if (m_source) return m_source();
    uint64_t counter = 0, frequency = 0;
    bool ok = HostCounter(counter, frequency);
    return ChooseTime(ok, counter, frequency, ok ? 0 : HostTickCount());
}

CGameClock& GetGameClock() {
    static CGameClock clock;
    return clock;
}

}  // namespace Bounzel
