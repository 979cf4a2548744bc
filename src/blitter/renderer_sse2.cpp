// The fast copy functions, standing where the game once had MMX code: four pixels at a
// time in SSE2 registers. Every step is the plain arithmetic done lane by lane (16-bit
// products of 8-bit values, logical shifts, 32-bit additions that carry between bytes
// exactly like the plain additions do), so the results are the same to the bit.

#include <emmintrin.h>

#include <cstring>

#include "blitter/renderer.h"
#include "blitter/renderer_runs.h"

namespace Plimb {

namespace {

using namespace Blend;

inline uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline __m128i Load4(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m128i ColourMask() { return _mm_set1_epi32(0x00FFFFFF); }
inline __m128i AlphaMask() { return _mm_set1_epi32(static_cast<int>(0xFF000000u)); }

// Scale() of four pixels, each by its own factor held in a 32-bit lane (0..255).
inline __m128i ScaleEach(__m128i p, __m128i k32) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_or_si128(k32, _mm_slli_epi32(k32, 16));
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi32(k, k)), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi32(k, k)), 8);
    return _mm_and_si128(_mm_packus_epi16(lo, hi), ColourMask());
}

// Scale() of four pixels by one factor given in every 16-bit lane.
inline __m128i ScaleAll(__m128i p, __m128i k16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), k16), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), k16), 8);
    return _mm_and_si128(_mm_packus_epi16(lo, hi), ColourMask());
}

// (v x alpha) >> 8 for 32-bit lanes holding 0..255.
inline __m128i MulShift(__m128i v32, __m128i alpha32) { return _mm_srli_epi32(_mm_mullo_epi16(v32, alpha32), 8); }

// Four coverage bytes as four 32-bit lanes.
inline __m128i Coverage4(const uint8_t* p) {
    const __m128i zero = _mm_setzero_si128();
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
}

inline __m128i Invert(__m128i v32) { return _mm_xor_si128(v32, _mm_set1_epi32(255)); }

inline __m128i ImageNormal4(__m128i d, __m128i s) {
    const __m128i blended = _mm_add_epi32(ScaleEach(d, Invert(_mm_srli_epi32(s, 24))), _mm_and_si128(d, AlphaMask()));
    return _mm_add_epi32(blended, s);
}

void BlendImageNormal(const uint8_t* src, uint8_t* dst, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i s0 = Load4(src + i * 4), s1 = Load4(src + i * 4 + 16);
        const __m128i d0 = Load4(dst + i * 4), d1 = Load4(dst + i * 4 + 16);
        Store4(dst + i * 4, ImageNormal4(d0, s0));
        Store4(dst + i * 4 + 16, ImageNormal4(d1, s1));
    }
    if (i + 4 <= n) {
        Store4(dst + i * 4, ImageNormal4(Load4(dst + i * 4), Load4(src + i * 4)));
        i += 4;
    }
    for (; i < n; ++i) Store(dst + i * 4, ImageNormal(Load(dst + i * 4), Load(src + i * 4)));
}

// Opaque runs are short in sprites; a loop of 4-pixel moves beats the call overhead of
// memcpy below 16 pixels, and memcpy wins above.
inline void CopyPixels(uint8_t* dst, const uint8_t* src, int n) {
    if (n >= 16) {
        std::memcpy(dst, src, static_cast<size_t>(n) * 4);
        return;
    }
    int i = 0;
    for (; i + 4 <= n; i += 4) Store4(dst + i * 4, Load4(src + i * 4));
    for (; i < n; ++i) Store(dst + i * 4, Load(src + i * 4));
}

void ImageMode0(const CRenderer::SCopy& c) {
    ForEachRun(c, [&](int kind, int s, int d, int n) {
        if (kind == CMask::kOpaque)
            CopyPixels(c.destination + d * 4, c.source + s * 4, n);
        else
            BlendImageNormal(c.source + s * 4, c.destination + d * 4, n);
    });
}

void ImageMode1(const CRenderer::SCopy& c) {
    const uint32_t alpha = static_cast<uint32_t>(c.alpha);
    const __m128i alpha32 = _mm_set1_epi32(c.alpha);
    const __m128i alpha16 = _mm_set1_epi16(static_cast<short>(c.alpha));
    ForEachRun(c, [&](int, int s, int d, int n) {
        const uint8_t* src = c.source + s * 4;
        uint8_t* dst = c.destination + d * 4;
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m128i sv = Load4(src + i * 4), dv = Load4(dst + i * 4);
            const __m128i a = MulShift(_mm_srli_epi32(sv, 24), alpha32);
            const __m128i s2 = _mm_or_si128(ScaleAll(sv, alpha16), _mm_and_si128(sv, AlphaMask()));
            Store4(dst + i * 4, _mm_adds_epu8(s2, ScaleEach(dv, Invert(a))));
        }
        for (; i < n; ++i) Store(dst + i * 4, ImageNormalAlpha(Load(dst + i * 4), Load(src + i * 4), alpha));
    });
}

void ImageMode2(const CRenderer::SCopy& c) {
    ForEachRun(c, [&](int, int s, int d, int n) {
        const uint8_t* src = c.source + s * 4;
        uint8_t* dst = c.destination + d * 4;
        int i = 0;
        for (; i + 4 <= n; i += 4)
            Store4(dst + i * 4, _mm_adds_epu8(Load4(dst + i * 4), _mm_and_si128(Load4(src + i * 4), ColourMask())));
        for (; i < n; ++i) Store(dst + i * 4, ImageAdd(Load(dst + i * 4), Load(src + i * 4)));
    });
}

void ImageMode3(const CRenderer::SCopy& c) {
    const uint32_t alpha = static_cast<uint32_t>(c.alpha);
    const __m128i alpha16 = _mm_set1_epi16(static_cast<short>(c.alpha));
    ForEachRun(c, [&](int, int s, int d, int n) {
        const uint8_t* src = c.source + s * 4;
        uint8_t* dst = c.destination + d * 4;
        int i = 0;
        for (; i + 4 <= n; i += 4)
            Store4(dst + i * 4, _mm_adds_epu8(Load4(dst + i * 4), ScaleAll(Load4(src + i * 4), alpha16)));
        for (; i < n; ++i) Store(dst + i * 4, ImageAddAlpha(Load(dst + i * 4), Load(src + i * 4), alpha));
    });
}

// Kind 2, modes 0 and 1: the coverage (already faded for mode 1) picks between the
// destination and the colour.
template <bool faded>
void CoverageNormalRuns(const CRenderer::SCopy& c) {
    const uint32_t alpha = static_cast<uint32_t>(c.alpha);
    const __m128i alpha32 = _mm_set1_epi32(c.alpha);
    const __m128i colour = _mm_set1_epi32(static_cast<int>(c.colour));
    const __m128i colourAlpha = _mm_and_si128(colour, AlphaMask());
    ForEachRun(c, [&](int, int s, int d, int n) {
        const uint8_t* src = c.source + s;
        uint8_t* dst = c.destination + d * 4;
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            __m128i cov = Coverage4(src + i);
            if (faded) cov = MulShift(cov, alpha32);
            const __m128i dv = Load4(dst + i * 4);
            const __m128i back = _mm_add_epi32(ScaleEach(dv, Invert(cov)), _mm_and_si128(dv, AlphaMask()));
            const __m128i front = _mm_add_epi32(ScaleEach(colour, cov), colourAlpha);
            Store4(dst + i * 4, _mm_add_epi32(back, front));
        }
        for (; i < n; ++i) {
            const uint32_t cov = faded ? (src[i] * alpha) >> 8 : src[i];
            Store(dst + i * 4, CoverageNormal(Load(dst + i * 4), cov, c.colour));
        }
    });
}

void CoverageMode0(const CRenderer::SCopy& c) { CoverageNormalRuns<false>(c); }
void CoverageMode1(const CRenderer::SCopy& c) { CoverageNormalRuns<true>(c); }

template <bool faded>
void CoverageAddRuns(const CRenderer::SCopy& c) {
    const uint32_t alpha = static_cast<uint32_t>(c.alpha);
    ForEachRun(c, [&](int, int s, int d, int n) {
        const uint32_t k = faded ? Scale(c.colour, alpha) + (c.colour & 0xFF000000u) : c.colour;
        const __m128i colour = _mm_set1_epi32(static_cast<int>(k));
        const uint8_t* src = c.source + s;
        uint8_t* dst = c.destination + d * 4;
        int i = 0;
        for (; i + 4 <= n; i += 4)
            Store4(dst + i * 4, _mm_adds_epu8(Load4(dst + i * 4), ScaleEach(colour, Coverage4(src + i))));
        for (; i < n; ++i) Store(dst + i * 4, CoverageAdd(Load(dst + i * 4), src[i], k));
    });
}

void CoverageMode2(const CRenderer::SCopy& c) { CoverageAddRuns<false>(c); }
void CoverageMode3(const CRenderer::SCopy& c) { CoverageAddRuns<true>(c); }

}  // namespace

void FillFastTable(CRenderer::STable& table) {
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
