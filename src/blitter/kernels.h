#pragma once
// The pixel loops outside the renderer's copy table that run every frame: mixing two
// rows (the blend fade between screens), looking a block of 8-bit indices up in a table
// of 32-bit pixels (the level background behind the cells), packing 32-bit pixels
// into 16 bits (the 16-bit screen) and enlarging the finished frame by a whole factor
// (a window or screen bigger than the picture). Each comes as a plain routine, the reference, and
// an SSE2 twin (kernels_plain.cpp, kernels_sse2.cpp) that gives exactly the same bits for
// every length, alignment and pitch. Callers choose between them where they choose
// between the renderer's plain and fast tables; a new fast path joins these files in the
// same way, with its plain twin, and is checked against it by the tests' shared
// fast-path check.

#include <cstdint>

namespace Plimb {

// out = Scale(a, weight) + alpha(a) + Scale(b, 255 - weight) + alpha(b) for count pixels,
// one 32-bit addition per pixel (alpha bytes carry into nothing: they are simply added).
// weight 0..255. out may be a or b.
using FMixRow = void (*)(const uint32_t* a, const uint32_t* b, uint32_t* out, int count, int weight);
void MixRowPlain(const uint32_t* a, const uint32_t* b, uint32_t* out, int count, int weight);
void MixRowSSE2(const uint32_t* a, const uint32_t* b, uint32_t* out, int count, int weight);

// Copies a width x height block of 8-bit indices through a 256-entry table into 32-bit
// pixels. Pitches are in elements: bytes for the source, pixels for the destination.
using FLookupBlock = void (*)(const uint8_t* source, int sourcePitch, uint32_t* destination, int destinationPitch,
                              int width, int height, const uint32_t* table);
void LookupBlockPlain(const uint8_t* source, int sourcePitch, uint32_t* destination, int destinationPitch,
                      int width, int height, const uint32_t* table);
void LookupBlockSSE2(const uint8_t* source, int sourcePitch, uint32_t* destination, int destinationPitch,
                     int width, int height, const uint32_t* table);

// How a 32-bit pixel whose channels are whole bytes packs into a smaller one: each field
// of the destination takes the top bits of one source byte, or is all ones when the
// source has no such channel (an alpha field filled from a source without alpha).
struct SPackField {
    int from = 0;       // bit position of the source byte: 0, 8, 16 or 24
    int shift = 0;      // lowest bit of the field in the destination pixel
    int bits = 0;       // field width, 1..8
    bool fill = false;  // the field reads as 255 instead
};
struct SPackFields {
    SPackField fields[4];
    int count = 0;
};

// One pixel packed: the reference every packing loop agrees with.
inline uint32_t PackPixel(uint32_t pixel, const SPackFields& pack) {
    uint32_t v = 0;
    for (int i = 0; i < pack.count; ++i) {
        const SPackField& f = pack.fields[i];
        const uint32_t c = f.fill ? 255u : ((pixel >> f.from) & 0xFFu);
        v |= (c >> (8 - f.bits)) << f.shift;
    }
    return v;
}

// Packs a width x height block of 32-bit pixels into 16-bit pixels. Pitches in bytes;
// pixels need no alignment. The source and destination must not overlap.
using FPack16Block = void (*)(const uint8_t* source, int sourcePitch, uint8_t* destination, int destinationPitch,
                              int width, int height, const SPackFields& pack);
void Pack16BlockPlain(const uint8_t* source, int sourcePitch, uint8_t* destination, int destinationPitch, int width,
                      int height, const SPackFields& pack);
void Pack16BlockSSE2(const uint8_t* source, int sourcePitch, uint8_t* destination, int destinationPitch, int width,
                     int height, const SPackFields& pack);

// The frosted copy of a width x height block of 32-bit pixels: every inner pixel's three
// low bytes (blue, green and red) become the sum of that byte over its 3x3 neighbourhood
// shifted right by 4, so the picture is blurred and darkened to 9/16; its top byte is the
// centre pixel's. In each inner row the first pixel copies the second and the last copies
// the one before it; the first row copies the second and the last row the one before it.
// A block narrower or lower than 3 pixels has no inner pixels and is copied unchanged.
// Pitches in pixels; source and destination must not overlap.
using FFrostBlock = void (*)(const uint32_t* source, int sourcePitch, uint32_t* destination, int destinationPitch,
                             int width, int height);
void FrostBlockPlain(const uint32_t* source, int sourcePitch, uint32_t* destination, int destinationPitch, int width,
                     int height);
// The pieces both routines share: one inner pixel x of a row from the rows above and
// below it, and the edge copies once every inner row is done.
uint32_t FrostPixel(const uint32_t* above, const uint32_t* row, const uint32_t* below, int x);
void FrostEdges(uint32_t* destination, int destinationPitch, int width, int height);
void FrostBlockSSE2(const uint32_t* source, int sourcePitch, uint32_t* destination, int destinationPitch, int width,
                    int height);

// Enlarges a width x height block of 32-bit pixels by a whole factor: every pixel becomes
// a factor x factor square of itself (no filtering, so the picture stays crisp). The
// destination takes width * factor x height * factor pixels. Pitches in pixels; factor
// 1 is a plain copy, factors below 1 do nothing. Source and destination must not overlap.
using FScaleBlock = void (*)(const uint32_t* source, int sourcePitch, uint32_t* destination, int destinationPitch,
                             int width, int height, int factor);
void ScaleBlockPlain(const uint32_t* source, int sourcePitch, uint32_t* destination, int destinationPitch, int width,
                     int height, int factor);
void ScaleBlockSSE2(const uint32_t* source, int sourcePitch, uint32_t* destination, int destinationPitch, int width,
                    int height, int factor);

}  // namespace Plimb
