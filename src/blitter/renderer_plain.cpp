// The reference copy functions: one pixel at a time, exactly the blend arithmetic.

#include <cstring>

#include "blitter/renderer.h"
#include "blitter/renderer_runs.h"

namespace Plimb {

namespace {

using namespace Blend;

// Reads one 32-bit pixel through memcpy, so the byte pointer may sit at any address without
// breaking strict aliasing; Store writes back the same way.
inline uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Kind 1, mode 0: runs marked opaque are copied byte for byte, and every other run is blended with
// ImageNormal, where the source's alpha decides how much of the destination stays. Run columns
// count pixels, so both offsets are multiplied by 4 bytes.
void ImageMode0(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    ForEachRun(c, runs, [&](int kind, int s, int d, int n) {
        const uint8_t* src = source + s * 4;
        uint8_t* dst = destination + d * 4;
        if (kind == CMask::kOpaque) {
            std::memcpy(dst, src, static_cast<size_t>(n) * 4);
            return;
        }
        for (int i = 0; i < n; ++i) Store(dst + i * 4, ImageNormal(Load(dst + i * 4), Load(src + i * 4)));
    });
}

// The run kind is ignored here: with a global alpha every pixel goes through ImageNormalAlpha,
// opaque runs included, so no run is a plain copy.
void ImageMode1(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    const uint32_t alpha = static_cast<uint32_t>(c.alpha);
    ForEachRun(c, runs, [&](int, int s, int d, int n) {
        const uint8_t* src = source + s * 4;
        uint8_t* dst = destination + d * 4;
        for (int i = 0; i < n; ++i)
            Store(dst + i * 4, ImageNormalAlpha(Load(dst + i * 4), Load(src + i * 4), alpha));
    });
}

// Additive: each colour channel of the source is added to the destination's, saturating at 255,
// and the destination's top byte is kept; the run kind makes no difference.
void ImageMode2(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    ForEachRun(c, runs, [&](int, int s, int d, int n) {
        const uint8_t* src = source + s * 4;
        uint8_t* dst = destination + d * 4;
        for (int i = 0; i < n; ++i) Store(dst + i * 4, ImageAdd(Load(dst + i * 4), Load(src + i * 4)));
    });
}

void ImageMode3(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    const uint32_t alpha = static_cast<uint32_t>(c.alpha);
    ForEachRun(c, runs, [&](int, int s, int d, int n) {
        const uint8_t* src = source + s * 4;
        uint8_t* dst = destination + d * 4;
        for (int i = 0; i < n; ++i) Store(dst + i * 4, ImageAddAlpha(Load(dst + i * 4), Load(src + i * 4), alpha));
    });
}

// The coverage source holds one byte per pixel, so its column is used as a byte offset while the
// destination's is scaled by 4; each byte weights the colour against the destination.
void CoverageMode0(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    ForEachRun(c, runs, [&](int, int s, int d, int n) {
        const uint8_t* src = source + s;
        uint8_t* dst = destination + d * 4;
        for (int i = 0; i < n; ++i) Store(dst + i * 4, CoverageNormal(Load(dst + i * 4), src[i], c.colour));
    });
}

// The coverage is faded by the global alpha before blending: a byte of 200 at alpha 128 gives (200
// * 128) >> 8 = 100.
void CoverageMode1(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    const uint32_t alpha = static_cast<uint32_t>(c.alpha);
    ForEachRun(c, runs, [&](int, int s, int d, int n) {
        const uint8_t* src = source + s;
        uint8_t* dst = destination + d * 4;
        for (int i = 0; i < n; ++i)
            Store(dst + i * 4, CoverageNormal(Load(dst + i * 4), (src[i] * alpha) >> 8, c.colour));
    });
}

void CoverageMode2(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    ForEachRun(c, runs, [&](int, int s, int d, int n) {
        const uint8_t* src = source + s;
        uint8_t* dst = destination + d * 4;
        for (int i = 0; i < n; ++i) Store(dst + i * 4, CoverageAdd(Load(dst + i * 4), src[i], c.colour));
    });
}

// The colour is faded instead of each coverage byte: a red channel of 200 at alpha 128 becomes
// 100, the colour's top byte is kept, and each coverage byte then scales that faded colour.
void CoverageMode3(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    const uint32_t alpha = static_cast<uint32_t>(c.alpha);
    ForEachRun(c, runs, [&](int, int s, int d, int n) {
        const uint32_t k2 = Scale(c.colour, alpha) + (c.colour & 0xFF000000u);
        const uint8_t* src = source + s;
        uint8_t* dst = destination + d * 4;
        for (int i = 0; i < n; ++i) Store(dst + i * 4, CoverageAdd(Load(dst + i * 4), src[i], k2));
    });
}

}  // namespace

// The table is reset first, so the kind 0 row stays null; entries are indexed [kind][mode], with
// modes 0 to 3 as in EMode.
void FillPlainTable(CRenderer::STable& table) {
    table = CRenderer::STable();
    table.functions[CRenderer::kKindImage][0] = &ImageMode0;
    table.functions[CRenderer::kKindImage][1] = &ImageMode1;
    table.functions[CRenderer::kKindImage][2] = &ImageMode2;
    table.functions[CRenderer::kKindImage][3] = &ImageMode3;
    table.functions[CRenderer::kKindCoverage][0] = &CoverageMode0;
    table.functions[CRenderer::kKindCoverage][1] = &CoverageMode1;
    table.functions[CRenderer::kKindCoverage][2] = &CoverageMode2;
    table.functions[CRenderer::kKindCoverage][3] = &CoverageMode3;
}

}  // namespace Plimb
