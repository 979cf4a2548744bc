// The routines that restore the level background under a cell: 20 rows of 20 8-bit
// indices looked up in a table of ready 32-bit pixels. Every frame does this for every
// cell the tile does not cover, so the inner loop matters.

#include <emmintrin.h>

#include "puzzle/level.h"

namespace Bounzel {

void BlitCellPlain(const uint8_t* src, int srcPitch, uint32_t* dst, int dstPitch, const uint32_t* palette) {
    for (int row = 0; row < kCellSize; ++row) {
        for (int i = 0; i < kCellSize; ++i) dst[i] = palette[src[i]];
        src += srcPitch;
        dst += dstPitch;
    }
}

// The same lookups, stored four pixels at a time, with the next rows of the source
// fetched ahead. SSE2 has no table gather, so the lookups stay scalar; the results are
// bit for bit those of the plain routine.
void BlitCellSSE2(const uint8_t* src, int srcPitch, uint32_t* dst, int dstPitch, const uint32_t* palette) {
    for (int row = 0; row < kCellSize; ++row) {
        _mm_prefetch(reinterpret_cast<const char*>(src + 2 * srcPitch), _MM_HINT_T0);
        for (int i = 0; i < kCellSize; i += 4) {
            __m128i v = _mm_set_epi32(static_cast<int>(palette[src[i + 3]]), static_cast<int>(palette[src[i + 2]]),
                                      static_cast<int>(palette[src[i + 1]]), static_cast<int>(palette[src[i]]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
        }
        src += srcPitch;
        dst += dstPitch;
    }
}

}  // namespace Bounzel
