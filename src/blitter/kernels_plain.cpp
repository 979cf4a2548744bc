// The reference pixel loops: one pixel at a time, the arithmetic written out.

#include <cstring>

#include "blitter/kernels.h"
#include "blitter/renderer.h"

namespace Plimb {

void MixRowPlain(const uint32_t* a, const uint32_t* b, uint32_t* out, int count, int weight) {
    const uint32_t ka = static_cast<uint32_t>(weight);
    const uint32_t kb = 255u - ka;
    for (int i = 0; i < count; ++i) {
        const uint32_t s = a[i];
        const uint32_t o = b[i];
        out[i] = (Blend::Scale(s, ka) + (s & 0xFF000000u)) + (Blend::Scale(o, kb) + (o & 0xFF000000u));
    }
}

void LookupBlockPlain(const uint8_t* source, int sourcePitch, uint32_t* destination, int destinationPitch,
                      int width, int height, const uint32_t* table) {
    for (int row = 0; row < height; ++row, source += sourcePitch, destination += destinationPitch)
        for (int i = 0; i < width; ++i) destination[i] = table[source[i]];
}

void Pack16BlockPlain(const uint8_t* source, int sourcePitch, uint8_t* destination, int destinationPitch, int width,
                      int height, const SPackFields& pack) {
    for (int row = 0; row < height; ++row, source += sourcePitch, destination += destinationPitch) {
        const uint8_t* s = source;
        uint8_t* d = destination;
        for (int x = 0; x < width; ++x, s += 4, d += 2) {
            uint32_t p;
            std::memcpy(&p, s, 4);
            const uint16_t w = static_cast<uint16_t>(PackPixel(p, pack));
            std::memcpy(d, &w, 2);
        }
    }
}

}  // namespace Plimb
