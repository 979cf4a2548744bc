// links: frontend foundation
// "credits.txt" is a text file beside the game that anyone may edit. Whatever the bytes,
// the reader must end, keep its entries in order and within their bounds, and keep the
// scroll speed usable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "frontend/credits_reader.h"

using namespace Bounzel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SCreditMeasures measures;
    // Heights from the input too, huge and negative ones included.
    const int big = size > 0 ? static_cast<int8_t>(data[0]) * 1000000 : 0;
    measures.fontHeight = [big](int font) { return font == 1 ? big : 20; };
    measures.imageHeight = [big](const Norv::CString&) { return -big; };
    measures.spriteHeight = [](const Norv::CString&) { return 2147483647; };
    const SCredits credits = ReadCredits(std::string_view(reinterpret_cast<const char*>(data), size), measures);
    if (!(credits.speed >= 1.0 && credits.speed <= SCredits::kMaxSpeed)) std::abort();
    if (credits.entries.size() > static_cast<size_t>(SCredits::kMaxEntries)) std::abort();
    int y = 0;
    for (const auto& e : credits.entries) {
        if (e.y != y || e.height < 0 || e.colour > 0xFFFFFF) std::abort();
        y += e.height;
    }
    if (y > SCredits::kMaxLength) std::abort();
    return 0;
}
