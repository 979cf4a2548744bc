// The reference pixel loops: one pixel at a time, the arithmetic written out.

#include <cstddef>
#include <cstring>

#include "blitter/kernels.h"
#include "blitter/renderer.h"

namespace Plimb {

void MixRowPlain(const uint32_t* a, const uint32_t* b, uint32_t* out, int count, int weight) {
    // ka and kb always add up to 255, and each pixel's own alpha byte is added unscaled on top of
    // its scaled part, whatever the weight.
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
    // The pitches move both pointers one row at a time. Each index is one byte, so it always falls
    // inside the 256-entry table.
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
            // memcpy reads and writes each pixel whatever its alignment, 4 bytes in and 2 bytes
            // out.
            std::memcpy(&p, s, 4);
            // Only the low 16 bits are stored. With fields laid out as 5-6-5, 0x00FF8040 gives 31
            // << 11 | 32 << 5 | 8 = 0xFC08.
            const uint16_t w = static_cast<uint16_t>(PackPixel(p, pack));
            std::memcpy(d, &w, 2);
        }
    }
}

uint32_t FrostPixel(const uint32_t* above, const uint32_t* row, const uint32_t* below, int x) {
    // Each channel sums nine bytes, at most 9 × 255 = 2295, which is at most 143 after the shift
    // by 4, so no channel spills into the next. Nine pixels of blue 160 give 1440 >> 4 = 90, which
    // is 160 × 9/16.
    uint32_t sums[3] = {0, 0, 0};
    for (const uint32_t* line : {above, row, below})
        for (int dx = -1; dx <= 1; ++dx) {
            // Reads columns x - 1 and x + 1, so x must be an inner column from 1 to width - 2, and
            // the rows above and below must exist.
            const uint32_t p = line[x + dx];
            sums[0] += p & 0xFFu;
            sums[1] += (p >> 8) & 0xFFu;
            sums[2] += (p >> 16) & 0xFFu;
        }
    return (row[x] & 0xFF000000u) | (sums[2] >> 4) << 16 | (sums[1] >> 4) << 8 | (sums[0] >> 4);
}

void FrostEdges(uint32_t* destination, int destinationPitch, int width, int height) {
    // The side columns are copied first. When the top and bottom rows are then copied whole, each
    // corner therefore takes the inner pixel diagonal to it.
    for (int y = 1; y < height - 1; ++y) {
        uint32_t* out = destination + static_cast<ptrdiff_t>(y) * destinationPitch;
        out[0] = out[1];
        out[width - 1] = out[width - 2];
    }
    // Needs a width and height of at least 3, which FrostBlockPlain checks before calling it.
    std::memcpy(destination, destination + destinationPitch, static_cast<size_t>(width) * 4);
    std::memcpy(destination + static_cast<ptrdiff_t>(height - 1) * destinationPitch,
                destination + static_cast<ptrdiff_t>(height - 2) * destinationPitch, static_cast<size_t>(width) * 4);
}

void FrostBlockPlain(const uint32_t* source, int sourcePitch, uint32_t* destination, int destinationPitch, int width,
                     int height) {
    // Small blocks are copied row by row, and a width of 0 or less copies nothing.
    if (width < 3 || height < 3) {
        for (int y = 0; y < height; ++y)
            if (width > 0)
                std::memcpy(destination + static_cast<ptrdiff_t>(y) * destinationPitch,
                            source + static_cast<ptrdiff_t>(y) * sourcePitch, static_cast<size_t>(width) * 4);
        return;
    }
    for (int y = 1; y < height - 1; ++y) {
        const uint32_t* row = source + static_cast<ptrdiff_t>(y) * sourcePitch;
        uint32_t* out = destination + static_cast<ptrdiff_t>(y) * destinationPitch;
        // Every inner pixel is computed from the source alone; the edges are then filled from
        // these results.
        for (int x = 1; x < width - 1; ++x) out[x] = FrostPixel(row - sourcePitch, row, row + sourcePitch, x);
    }
    FrostEdges(destination, destinationPitch, width, height);
}

void ScaleBlockPlain(const uint32_t* source, int sourcePitch, uint32_t* destination, int destinationPitch, int width,
                     int height, int factor) {
    if (factor < 1 || width <= 0) return;
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(factor) * 4;
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = source + static_cast<ptrdiff_t>(y) * sourcePitch;
        // Source row y fills destination rows y × factor through y × factor + factor - 1. With
        // width 2 and factor 3, a row of 6 pixels is written and then copied to the two rows below
        // it.
        uint32_t* first = destination + static_cast<ptrdiff_t>(y) * factor * destinationPitch;
        uint32_t* out = first;
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < factor; ++k) *out++ = in[x];
        // The other rows of the square are the same row again.
        for (int k = 1; k < factor; ++k) std::memcpy(first + static_cast<ptrdiff_t>(k) * destinationPitch, first, rowBytes);
    }
}

}  // namespace Plimb
