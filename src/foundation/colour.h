#pragma once
// CColour: one colour as four 8-bit channels, stored blue, green, red, alpha so that the
// four bytes read as the 32-bit value 0xAARRGGBB on our little-endian targets. That value
// ("packed colour") is also the pixel layout of every drawing target.

#include <cstdint>

namespace Norv {

struct CColour {
    uint8_t b = 0, g = 0, r = 0, a = 0;

    constexpr CColour() = default;
    constexpr CColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : b(blue), g(green), r(red), a(alpha) {}

    static constexpr CColour FromPacked(uint32_t v) {
        return CColour(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                       static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 24));
    }
    constexpr uint32_t ToPacked() const {
        return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
               (static_cast<uint32_t>(g) << 8) | b;
    }
    constexpr bool operator==(const CColour& o) const {
        return b == o.b && g == o.g && r == o.r && a == o.a;
    }
    constexpr bool operator!=(const CColour& o) const { return !(*this == o); }
};

static_assert(sizeof(CColour) == 4, "a colour must be one packed 32-bit pixel");

}  // namespace Norv
