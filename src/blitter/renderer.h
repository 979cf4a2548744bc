#pragma once
// CRenderer: the run-based blitter. It draws a 32-bit premultiplied image (kind 1) or an
// 8-bit coverage image in a colour (kind 2) through its mask into a 32-bit destination,
// in one of four blend modes: 0 normal, 1 normal with global alpha, 2 additive, 3
// additive with global alpha. One copy function per kind and mode draws one row; a
// table of them is filled once, with the plain functions or the faster SIMD ones, which
// give exactly the same pixels.

#include <cstdint>

#include "blitter/mask.h"
#include "foundation/image.h"
#include "foundation/string.h"

namespace Plimb {

class CRenderer {
public:
    enum EKind { kKindNone = 0, kKindImage = 1, kKindCoverage = 2, kKindCount = 3 };
    enum EMode { kModeNormal = 0, kModeNormalAlpha = 1, kModeAdd = 2, kModeAddAlpha = 3, kModeCount = 4 };

    // What one copy function needs besides its row: the same for every row of a draw.
    // The row itself (its runs, and the source and destination rows) comes in
    // arguments, so that it travels in registers; rows written to a job in memory and
    // read back at once by the callee cost a store-forwarding delay on every row.
    struct SCopy {
        int x = 0;                          // destination column of source column 0
        int clipLeft = 0, clipRight = 0;    // inclusive destination columns
        bool clip = false;                  // whether runs must be clipped
        int alpha = 255;
        uint32_t colour = 0;                // packed colour (kind 2)
    };
    // Draws one row: runs ends with a run of kind 0; source and destination point at
    // the start of the source image's and the destination image's row.
    using FCopyRow = void (*)(const SCopy& copy, const CMask::CRun* runs, const uint8_t* source,
                              uint8_t* destination);
    struct STable {
        FCopyRow functions[kKindCount][kModeCount] = {};
    };

    // Fills the copy table once per process; later calls do nothing. useMMX installs the
    // SIMD functions.
    static void Initialise(bool useMMX);
    // The start-up sequence: logs whether the processor has the fast instructions,
    // whether the user's "disablemmx" setting turns them off, and which set is used.
    static void Startup(bool processorHasMMX, const Norv::CString& disableSetting);
    static bool IsInitialised();
    static bool UsesMMX();

    // Clipped drawing. Returns false when nothing of the mask meets the clip rectangle
    // (or the images cannot be drawn with this kind).
    static bool Draw(int x, int y, const Norv::CImage& source, Norv::CImage& destination, const Norv::SRect& clip,
                     const CMask& mask, int kind, int mode, int alpha, uint32_t colour);
    // For callers that know the whole mask lies inside the destination. Mode 1 is never
    // replaced by mode 0 here.
    static bool DrawUnclipped(int x, int y, const Norv::CImage& source, Norv::CImage& destination,
                              const CMask& mask, int kind, int mode, int alpha, uint32_t colour);

    // The two sets of functions, for comparisons and benchmarks.
    static const STable& PlainTable();
    static const STable& FastTable();
    static bool DrawWith(const STable& table, int x, int y, const Norv::CImage& source, Norv::CImage& destination,
                         const Norv::SRect& clip, const CMask& mask, int kind, int mode, int alpha, uint32_t colour);
    static bool DrawUnclippedWith(const STable& table, int x, int y, const Norv::CImage& source,
                                  Norv::CImage& destination, const CMask& mask, int kind, int mode, int alpha,
                                  uint32_t colour);
};

// The blend arithmetic shared by every implementation.
namespace Blend {

// Blue, green and red each multiplied by k and shifted right by 8; top byte 0.
inline uint32_t Scale(uint32_t p, uint32_t k) {
    return ((((p & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu) | ((((p >> 8) & 0xFFu) * k) & 0xFF00u);
}
// Blue, green and red of s added to d's, each saturating at 255; d's top byte kept.
inline uint32_t SatAdd(uint32_t d, uint32_t s) {
    uint32_t b = (d & 0xFF) + (s & 0xFF);
    uint32_t g = ((d >> 8) & 0xFF) + ((s >> 8) & 0xFF);
    uint32_t r = ((d >> 16) & 0xFF) + ((s >> 16) & 0xFF);
    if (b > 255) b = 255;
    if (g > 255) g = 255;
    if (r > 255) r = 255;
    return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
}
inline uint32_t Alpha(uint32_t p) { return p >> 24; }

inline uint32_t ImageNormal(uint32_t d, uint32_t s) { return Scale(d, 255 - Alpha(s)) + (d & 0xFF000000u) + s; }
inline uint32_t ImageNormalAlpha(uint32_t d, uint32_t s, uint32_t alpha) {
    const uint32_t a = (Alpha(s) * alpha) >> 8;
    const uint32_t s2 = Scale(s, alpha) + (s & 0xFF000000u);
    return SatAdd(s2, Scale(d, 255 - a));
}
inline uint32_t ImageAdd(uint32_t d, uint32_t s) { return SatAdd(d, s); }
inline uint32_t ImageAddAlpha(uint32_t d, uint32_t s, uint32_t alpha) { return SatAdd(d, Scale(s, alpha)); }
inline uint32_t CoverageNormal(uint32_t d, uint32_t cov, uint32_t k) {
    return Scale(d, 255 - cov) + (d & 0xFF000000u) + Scale(k, cov) + (k & 0xFF000000u);
}
inline uint32_t CoverageAdd(uint32_t d, uint32_t cov, uint32_t k) { return SatAdd(d, Scale(k, cov)); }

}  // namespace Blend

// The copy functions of each implementation (renderer_plain.cpp, renderer_sse2.cpp).
void FillPlainTable(CRenderer::STable& table);
void FillFastTable(CRenderer::STable& table);

}  // namespace Plimb
