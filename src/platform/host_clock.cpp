/*
 * Reads the host's clocks through POSIX clock_gettime and the C time library: a nanosecond
 * monotonic counter, a 32-bit millisecond tick, and the local calendar time, which HostFormatNow
 * turns into text.
 */
#include "platform/host_clock.h"

#include <ctime>

namespace Bounzel {

bool HostCounter(uint64_t& value, uint64_t& frequency) {
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
    value = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
    frequency = 1000000000ull;
    return true;
}

uint32_t HostTickCount() {
    timespec ts;
    // The wall clock stands in when the coarse monotonic clock fails; 0 when neither answers.
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0 && clock_gettime(CLOCK_REALTIME, &ts) != 0) return 0;
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000ull + static_cast<uint64_t>(ts.tv_nsec) / 1000000ull;
    // Only the low 32 bits are kept, so the count wraps about every 49.7 days.
    return static_cast<uint32_t>(ms);
}

bool HostLocalTime(std::tm& out) {
    std::time_t now = std::time(nullptr);
    std::tm local;
    if (!localtime_r(&now, &local)) return false;
    out = local;
    return true;
}

std::string HostFormatNow(const char* format) {
    std::tm local;
    if (!HostLocalTime(local)) return std::string();
    char buffer[256];
    // strftime returns 0 when the text does not fit in 255 characters, which gives an empty
    // string.
    size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

std::string HostDateText() { return HostFormatNow("%m/%d/%y"); }
std::string HostTimeText() { return HostFormatNow("%H:%M:%S"); }

}  // namespace Bounzel
