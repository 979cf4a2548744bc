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

inline __m128i Load4(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m128i ColourMask() { return _mm_set1_epi32(0x00FFFFFF); }
inline __m128i AlphaMask() { return _mm_set1_epi32(static_cast<int>(0xFF000000u)); }

// The channel products: each byte is widened to a 16-bit lane as c << 8 (unpacking
// with zero below it), and the high half of the product with the factor is then exactly
// (c x k) >> 8. An alpha factor of 256 gives the alpha byte back unchanged.
inline __m128i MulChannels(__m128i p, __m128i factorLo, __m128i factorHi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, p), factorLo);
    const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, p), factorHi);
    return _mm_packus_epi16(lo, hi);
}

// Scale() of four pixels, each by its own factor held in a 32-bit lane (0..255); the
// top byte comes out 0.
inline __m128i ScaleEach(__m128i p, __m128i k32) {
    const __m128i pair = _mm_or_si128(k32, _mm_slli_epi32(k32, 16));
    return MulChannels(p, _mm_unpacklo_epi32(pair, k32), _mm_unpackhi_epi32(pair, k32));
}

// Scale(p, k) + (p AND 0xFF000000) of four pixels: the alpha lane's factor is 256.
inline __m128i ScaleEachKeepAlpha(__m128i p, __m128i k32) {
    const __m128i pair = _mm_or_si128(k32, _mm_slli_epi32(k32, 16));
    const __m128i withAlpha = _mm_or_si128(k32, _mm_set1_epi32(0x01000000));
    return MulChannels(p, _mm_unpacklo_epi32(pair, withAlpha), _mm_unpackhi_epi32(pair, withAlpha));
}

// The factor of ScaleAll for one factor k: k in the colour lanes, 0 in alpha.
inline __m128i ConstantFactor(int k) {
    const short v = static_cast<short>(k);
    return _mm_set_epi16(0, v, v, v, 0, v, v, v);
}

// The same with 256 in alpha: Scale(p, k) + (p AND 0xFF000000).
inline __m128i ConstantFactorKeepAlpha(int k) {
    const short v = static_cast<short>(k);
    return _mm_set_epi16(256, v, v, v, 256, v, v, v);
}

// Scale() of four pixels by one factor made with ConstantFactor.
inline __m128i ScaleAll(__m128i p, __m128i factor) { return MulChannels(p, factor, factor); }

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

inline __m128i Load1(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
inline void Store1(uint8_t* p, __m128i v) {
    const int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}

// One to three pixels in the low lanes of a register; the lanes past them compute
// harmless nonsense and are never stored.
inline __m128i LoadPart(const uint8_t* p, int n) {
    if (n == 1) return Load1(p);
    const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return n == 2 ? two : _mm_unpacklo_epi64(two, Load1(p + 8));
}
inline void StorePart(uint8_t* p, __m128i v, int n) {
    if (n == 1) {
        Store1(p, v);
        return;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    if (n == 3) Store1(p + 8, _mm_srli_si128(v, 8));
}
// Two pairs of pixels in one register, the first pair in the low half; the pairs of a
// run of two or three pixels overlap, and both are blended at once.
inline __m128i LoadPairs(const uint8_t* first, const uint8_t* second) {
    const __m128d low = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)));
    return _mm_castpd_si128(_mm_loadh_pd(low, reinterpret_cast<const double*>(second)));
}
inline void StorePairs(uint8_t* first, uint8_t* second, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(first), v);
    // The single-precision form of the same store: the double one is written as an
    // assignment through a double pointer, which may not be misaligned.
    _mm_storeh_pi(reinterpret_cast<__m64*>(second), _mm_castsi128_ps(v));
}
// Up to four coverage bytes as 32-bit lanes.
inline __m128i CoveragePart(const uint8_t* p, int n) {
    uint32_t v = p[0];
    if (n > 1) v |= static_cast<uint32_t>(p[1]) << 8;
    if (n > 2) v |= static_cast<uint32_t>(p[2]) << 16;
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero), zero);
}

// Applies op(destination, source) to n 32-bit pixels. Every result depends only on its
// own pixel, so the last group of four may overlap the one before it as long as it is
// computed from the untouched destination: it is loaded first and stored last. Runs of
// two or three pixels blend two overlapping pairs in one register the same way. This
// keeps the number of branches that depend on the run length small, which matters on
// short sprite edges.
template <class Op>
inline void ImagePixels(const uint8_t* src, uint8_t* dst, int n, Op op) {
    if (n >= 4) {
        const int last = (n - 4) * 4;
        const __m128i tail = op(Load4(dst + last), Load4(src + last));
        for (int i = 0; i + 4 < n; i += 4) Store4(dst + i * 4, op(Load4(dst + i * 4), Load4(src + i * 4)));
        Store4(dst + last, tail);
    } else if (n >= 2) {
        const int last = (n - 2) * 4;
        const __m128i v = op(LoadPairs(dst, dst + last), LoadPairs(src, src + last));
        StorePairs(dst, dst + last, v);
    } else {
        Store1(dst, op(Load1(dst), Load1(src)));
    }
}

// Applies op(destination, coverage lanes) to n pixels of an 8-bit coverage source, with
// the same overlapping tail.
template <class Op>
inline void CoveragePixels(const uint8_t* src, uint8_t* dst, int n, Op op) {
    if (n >= 4) {
        const __m128i tail = op(Load4(dst + (n - 4) * 4), Coverage4(src + n - 4));
        for (int i = 0; i + 4 < n; i += 4) Store4(dst + i * 4, op(Load4(dst + i * 4), Coverage4(src + i)));
        Store4(dst + (n - 4) * 4, tail);
    } else {
        StorePart(dst, op(LoadPart(dst, n), CoveragePart(src, n)), n);
    }
}

// Scale(d, 255 - alpha of s) + (d AND 0xFF000000) + s without unpacking: blue and red
// sit in the low bytes of the 16-bit lanes, green and alpha in the high bytes, so each
// pair is multiplied in place. Blue and red are shifted to the top of their lanes, and
// the high half of the product is (c x k) >> 8; green and alpha are shifted down, and
// the low half of the product keeps the wanted byte on top, where the mask leaves it.
// Alpha's factor is 256, which gives it back unchanged. Shuffles are the scarce kind of
// instruction in this loop; the shifts and products this uses instead are not.
inline __m128i ImageNormal4(__m128i d, __m128i s) {
    const __m128i a = _mm_srli_epi32(s, 24);
    const __m128i greenAlpha = _mm_xor_si128(a, _mm_set1_epi32(0x010000FF));  // 255 - a | 256 << 16
    const __m128i blueRed = _mm_xor_si128(_mm_or_si128(a, _mm_slli_epi32(a, 16)), _mm_set1_epi32(0x00FF00FF));
    const __m128i br = _mm_mulhi_epu16(_mm_slli_epi16(d, 8), blueRed);
    const __m128i ga = _mm_and_si128(_mm_mullo_epi16(_mm_srli_epi16(d, 8), greenAlpha),
                                     _mm_set1_epi32(static_cast<int>(0xFF00FF00u)));
    return _mm_add_epi32(_mm_or_si128(br, ga), s);
}

// Opaque runs are short in sprites: copy them with overlapping moves (the copied bytes
// are the same whichever move writes them last), and leave long rows to memcpy.
// Runs of 4 to 16 pixels, the usual width of a sprite's solid middle, take two or four
// moves and no loop, so their length decides one branch instead of a loop's count.
inline void CopyPixels(uint8_t* dst, const uint8_t* src, int n) {
    if (n >= 64) {
        std::memcpy(dst, src, static_cast<size_t>(n) * 4);
    } else if (n > 16) {
        const __m128i tail = Load4(src + (n - 4) * 4);
        for (int i = 0; i + 4 < n; i += 4) Store4(dst + i * 4, Load4(src + i * 4));
        Store4(dst + (n - 4) * 4, tail);
    } else if (n >= 8) {
        const int last = (n - 8) * 4;
        const __m128i a = Load4(src), b = Load4(src + 16), c = Load4(src + last), d = Load4(src + last + 16);
        Store4(dst, a);
        Store4(dst + 16, b);
        Store4(dst + last, c);
        Store4(dst + last + 16, d);
    } else if (n >= 4) {
        const __m128i a = Load4(src), b = Load4(src + (n - 4) * 4);
        Store4(dst, a);
        Store4(dst + (n - 4) * 4, b);
    } else if (n >= 2) {
        const __m128i a = LoadPart(src, 2), b = LoadPart(src + (n - 2) * 4, 2);
        StorePart(dst, a, 2);
        StorePart(dst + (n - 2) * 4, b, 2);
    } else {
        Store1(dst, Load1(src));
    }
}

void ImageMode0(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    ForEachRun(c, runs, [&](int kind, int s, int d, int n) {
        if (kind == CMask::kOpaque)
            CopyPixels(destination + d * 4, source + s * 4, n);
        else
            ImagePixels(source + s * 4, destination + d * 4, n, &ImageNormal4);
    });
}

void ImageMode1(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    const __m128i alpha32 = _mm_set1_epi32(c.alpha);
    const __m128i keepAlpha = ConstantFactorKeepAlpha(c.alpha);
    auto op = [&](__m128i dv, __m128i sv) {
        const __m128i a = MulShift(_mm_srli_epi32(sv, 24), alpha32);
        const __m128i s2 = ScaleAll(sv, keepAlpha);
        return _mm_adds_epu8(s2, ScaleEach(dv, Invert(a)));
    };
    ForEachRun(c, runs, [&](int, int s, int d, int n) { ImagePixels(source + s * 4, destination + d * 4, n, op); });
}

void ImageMode2(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    auto op = [](__m128i dv, __m128i sv) { return _mm_adds_epu8(dv, _mm_and_si128(sv, ColourMask())); };
    ForEachRun(c, runs, [&](int, int s, int d, int n) { ImagePixels(source + s * 4, destination + d * 4, n, op); });
}

void ImageMode3(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    const __m128i factor = ConstantFactor(c.alpha);
    auto op = [&](__m128i dv, __m128i sv) { return _mm_adds_epu8(dv, ScaleAll(sv, factor)); };
    ForEachRun(c, runs, [&](int, int s, int d, int n) { ImagePixels(source + s * 4, destination + d * 4, n, op); });
}

// Kind 2, modes 0 and 1: the coverage (already faded for mode 1) picks between the
// destination and the colour.
template <bool faded>
void CoverageNormalRuns(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source,
                        uint8_t* destination) {
    const __m128i alpha32 = _mm_set1_epi32(c.alpha);
    const __m128i colour = _mm_set1_epi32(static_cast<int>(c.colour));
    const __m128i colourAlpha = _mm_and_si128(colour, AlphaMask());
    auto op = [&](__m128i dv, __m128i cov) {
        if (faded) cov = MulShift(cov, alpha32);
        const __m128i back = ScaleEachKeepAlpha(dv, Invert(cov));
        const __m128i front = _mm_add_epi32(ScaleEach(colour, cov), colourAlpha);
        return _mm_add_epi32(back, front);
    };
    ForEachRun(c, runs, [&](int, int s, int d, int n) { CoveragePixels(source + s, destination + d * 4, n, op); });
}

void CoverageMode0(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    CoverageNormalRuns<false>(c, runs, source, destination);
}
void CoverageMode1(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    CoverageNormalRuns<true>(c, runs, source, destination);
}

template <bool faded>
void CoverageAddRuns(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source,
                     uint8_t* destination) {
    const uint32_t k = faded ? Scale(c.colour, static_cast<uint32_t>(c.alpha)) + (c.colour & 0xFF000000u) : c.colour;
    const __m128i colour = _mm_set1_epi32(static_cast<int>(k));
    auto op = [&](__m128i dv, __m128i cov) { return _mm_adds_epu8(dv, ScaleEach(colour, cov)); };
    ForEachRun(c, runs, [&](int, int s, int d, int n) { CoveragePixels(source + s, destination + d * 4, n, op); });
}

void CoverageMode2(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    CoverageAddRuns<false>(c, runs, source, destination);
}
void CoverageMode3(const CRenderer::SCopy& c, const CMask::CRun* runs, const uint8_t* source, uint8_t* destination) {
    CoverageAddRuns<true>(c, runs, source, destination);
}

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
