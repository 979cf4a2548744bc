#pragma once
// What the game clock needs of the host: a high-resolution counter with its frequency,
// and a coarse millisecond tick count to fall back on.

#include <cstdint>
#include <ctime>
#include <string>

namespace Bounzel {

// The monotonic counter and its frequency in counts per second; false when the host
// has no such counter.
bool HostCounter(uint64_t& value, uint64_t& frequency);

// Milliseconds since some fixed point, wrapping at 2^32 like the classic tick count.
uint32_t HostTickCount();

// The local calendar time now; false (and the fields left alone) when the host cannot
// tell.
bool HostLocalTime(std::tm& out);

// The local date as month/day/year ("12/31/26") and the time as hours:minutes:seconds.
std::string HostDateText();
std::string HostTimeText();
// The local date and time through strftime with the given format ("" on failure).
std::string HostFormatNow(const char* format);

}  // namespace Bounzel
