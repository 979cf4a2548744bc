// The SSE2 twins of the reference pixel loops. Every step is the plain arithmetic done
// lane by lane, so the results are the same to the bit; where a loop ends on a partial
// group of pixels it finishes with the plain routine or with a last group that overlaps
// the one before it (only where the output is not also an input).

#include <emmintrin.h>

#include <cstddef>
#include <cstring>

#include "blitter/kernels.h"

namespace Plimb {

namespace {

inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// The display's case of Pack16: the source's bytes 0 and 2 go to the 5-bit fields at
// either end, byte 1 to the 6-bit field in the middle (red, green and blue into 5-6-5,
// in either order).
bool IsFiveSixFive(const SPackFields& pack, int& lowShift, int& highShift) {
    if (pack.count != 3) return false;
    bool middle = false;
    lowShift = highShift = -1;
    for (int i = 0; i < 3; ++i) {
        const SPackField& f = pack.fields[i];
        if (f.fill) return false;
        if (f.from == 8 && f.bits == 6 && f.shift == 5) {
            middle = true;
        } else if (f.bits == 5 && (f.shift == 0 || f.shift == 11) && (f.from == 0 || f.from == 16)) {
            (f.from == 0 ? lowShift : highShift) = f.shift;
        } else {
            return false;
        }
    }
    return middle && lowShift >= 0 && highShift >= 0 && lowShift != highShift;
}

// Four 5-6-5 pixels, each sign-extended in its 32-bit lane so that the signed pack to
// 16 bits keeps it exactly. The top five bits of bytes 0 and 2 are masked in place and
// one multiply-add moves both to their fields at once (bytes 0 and 2 are the two 16-bit
// halves of the lane); the middle field is already where it belongs. The packed pixel
// then sits at bits 5..20, from where a shift to the top of the lane and an arithmetic
// shift back leave it sign-extended.
inline __m128i FiveSixFive(__m128i p, __m128i ends, __m128i multipliers, __m128i middle) {
    const __m128i v = _mm_or_si128(_mm_madd_epi16(_mm_and_si128(p, ends), multipliers), _mm_and_si128(p, middle));
    return _mm_srai_epi32(_mm_slli_epi32(v, 11), 16);
}

void Pack16FiveSixFive(const uint8_t* source, int sourcePitch, uint8_t* destination, int destinationPitch, int width,
                       int height, int lowShift, int highShift) {
    const __m128i ends = _mm_set1_epi32(0x00F800F8);
    const __m128i middle = _mm_set1_epi32(0x0000FC00);
    // A masked end field lies at bits 3..7 of its half of the lane; times 2^(2 + shift) it
    // lies at 5 + shift, where it belongs in a pixel that starts at bit 5.
    const uint32_t low = 1u << (2 + lowShift), high = 1u << (2 + highShift);
    const __m128i multipliers = _mm_set1_epi32(static_cast<int>(high << 16 | low));
    auto eight = [&](const uint8_t* s, uint8_t* d) {
        const __m128i a = FiveSixFive(Load(s), ends, multipliers, middle);
        const __m128i b = FiveSixFive(Load(s + 16), ends, multipliers, middle);
        Store(d, _mm_packs_epi32(a, b));
    };
    for (int row = 0; row < height; ++row, source += sourcePitch, destination += destinationPitch) {
        int x = 0;
        for (; x + 8 <= width; x += 8) eight(source + x * 4, destination + x * 2);
        if (x < width) eight(source + (width - 8) * 4, destination + (width - 8) * 2);
    }
}

// Any other layout: each field is one shift right, one shift left and one mask of the
// source pixel, the same bits the plain loop computes.
void Pack16Fields(const uint8_t* source, int sourcePitch, uint8_t* destination, int destinationPitch, int width,
                  int height, const SPackFields& pack) {
    __m128i left[4], right[4], masks[4];
    uint32_t fill = 0;
    int count = 0;
    for (int i = 0; i < pack.count; ++i) {
        const SPackField& f = pack.fields[i];
        const uint32_t mask = ((1u << f.bits) - 1u) << f.shift;
        if (f.fill) {
            fill |= mask;
            continue;
        }
        const int net = f.from + 8 - f.bits - f.shift;
        right[count] = _mm_cvtsi32_si128(net > 0 ? net : 0);
        left[count] = _mm_cvtsi32_si128(net < 0 ? -net : 0);
        masks[count] = _mm_set1_epi32(static_cast<int>(mask));
        ++count;
    }
    const __m128i fillBits = _mm_set1_epi32(static_cast<int>(fill));
    auto four = [&](__m128i p) {
        __m128i v = fillBits;
        for (int i = 0; i < count; ++i)
            v = _mm_or_si128(v, _mm_and_si128(_mm_sll_epi32(_mm_srl_epi32(p, right[i]), left[i]), masks[i]));
        return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    };
    auto eight = [&](const uint8_t* s, uint8_t* d) {
        Store(d, _mm_packs_epi32(four(Load(s)), four(Load(s + 16))));
    };
    for (int row = 0; row < height; ++row, source += sourcePitch, destination += destinationPitch) {
        int x = 0;
        for (; x + 8 <= width; x += 8) eight(source + x * 4, destination + x * 2);
        if (x < width) eight(source + (width - 8) * 4, destination + (width - 8) * 2);
    }
}

}  // namespace

void MixRowSSE2(const uint32_t* a, const uint32_t* b, uint32_t* out, int count, int weight) {
    // Each channel is widened to 16 bits, multiplied by its factor and shifted back: the
    // products stay below 65536, so this is the plain arithmetic exactly. The factors are
    // 0 for alpha, whose bytes are then added as whole words like the plain code does.
    const __m128i zero = _mm_setzero_si128();
    const short wa = static_cast<short>(weight), wb = static_cast<short>(255 - weight);
    const __m128i fa = _mm_set_epi16(0, wa, wa, wa, 0, wa, wa, wa);
    const __m128i fb = _mm_set_epi16(0, wb, wb, wb, 0, wb, wb, wb);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = Load(a + i);
        const __m128i o = Load(b + i);
        const __m128i sl = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), fa), 8);
        const __m128i sh = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), fa), 8);
        const __m128i ol = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(o, zero), fb), 8);
        const __m128i oh = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(o, zero), fb), 8);
        const __m128i scaled = _mm_add_epi32(_mm_packus_epi16(sl, sh), _mm_packus_epi16(ol, oh));
        const __m128i alphas = _mm_add_epi32(_mm_and_si128(s, alphaMask), _mm_and_si128(o, alphaMask));
        Store(out + i, _mm_add_epi32(scaled, alphas));
    }
    // The output may be one of the inputs, so the last pixels cannot overlap a group
    // already written.
    if (i < count) MixRowPlain(a + i, b + i, out + i, count - i, weight);
}

// The same lookups, stored four pixels at a time, with the source row two ahead fetched
// early. SSE2 has no table gather, so the lookups stay scalar.
void LookupBlockSSE2(const uint8_t* source, int sourcePitch, uint32_t* destination, int destinationPitch,
                     int width, int height, const uint32_t* table) {
    for (int row = 0; row < height; ++row, source += sourcePitch, destination += destinationPitch) {
        if (row + 2 < height) _mm_prefetch(reinterpret_cast<const char*>(source + 2 * sourcePitch), _MM_HINT_T0);
        int i = 0;
        for (; i + 4 <= width; i += 4)
            Store(destination + i,
                  _mm_set_epi32(static_cast<int>(table[source[i + 3]]), static_cast<int>(table[source[i + 2]]),
                                static_cast<int>(table[source[i + 1]]), static_cast<int>(table[source[i]])));
        for (; i < width; ++i) destination[i] = table[source[i]];
    }
}

void Pack16BlockSSE2(const uint8_t* source, int sourcePitch, uint8_t* destination, int destinationPitch, int width,
                     int height, const SPackFields& pack) {
    if (width < 8) {
        // Too narrow for one group of eight.
        Pack16BlockPlain(source, sourcePitch, destination, destinationPitch, width, height, pack);
        return;
    }
    int lowShift = 0, highShift = 0;
    if (IsFiveSixFive(pack, lowShift, highShift))
        Pack16FiveSixFive(source, sourcePitch, destination, destinationPitch, width, height, lowShift, highShift);
    else
        Pack16Fields(source, sourcePitch, destination, destinationPitch, width, height, pack);
}

void FrostBlockSSE2(const uint32_t* source, int sourcePitch, uint32_t* destination, int destinationPitch, int width,
                    int height) {
    if (width < 9 || height < 3) {
        // Too small for a group of four with the group after it.
        FrostBlockPlain(source, sourcePitch, destination, destinationPitch, width, height);
        return;
    }
    // Each column of three pixels is summed once, channel by channel in 16-bit lanes (at
    // most 9 x 255, far inside a lane), two pixels to a register. The horizontal sum of a
    // pixel then adds its own column sum to those of its neighbours, which are the same
    // registers moved by one pixel: the high half of one pair joined to the low half of
    // the next. So the rows are read once, four pixels ahead of the ones written.
    const __m128i zero = _mm_setzero_si128();
    const __m128i topByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto columns = [&](const uint32_t* a, const uint32_t* r, const uint32_t* b, __m128i& low, __m128i& high) {
        const __m128i pa = Load(a), pr = Load(r), pb = Load(b);
        low = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pr, zero)),
                            _mm_unpacklo_epi8(pb, zero));
        high = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pr, zero)),
                             _mm_unpackhi_epi8(pb, zero));
    };
    // The pair (second pixel of first, first pixel of second).
    auto between = [](__m128i first, __m128i second) {
        return _mm_or_si128(_mm_srli_si128(first, 8), _mm_slli_si128(second, 8));
    };
    for (int y = 1; y < height - 1; ++y) {
        const uint32_t* row = source + static_cast<ptrdiff_t>(y) * sourcePitch;
        const uint32_t* above = row - sourcePitch;
        const uint32_t* below = row + sourcePitch;
        uint32_t* out = destination + static_cast<ptrdiff_t>(y) * destinationPitch;
        // Column 0 sits in the high half of the pair before the first group.
        const __m128i first =
            _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(above[0])), zero),
                                        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(row[0])), zero)),
                          _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(below[0])), zero));
        __m128i previousHigh = _mm_slli_si128(first, 8);
        __m128i low, high;
        columns(above + 1, row + 1, below + 1, low, high);
        int x = 1;
        for (; x + 7 <= width - 1; x += 4) {
            __m128i nextLow, nextHigh;
            columns(above + x + 4, row + x + 4, below + x + 4, nextLow, nextHigh);
            const __m128i middle = between(low, high);
            const __m128i sumLow = _mm_add_epi16(_mm_add_epi16(between(previousHigh, low), low), middle);
            const __m128i sumHigh = _mm_add_epi16(_mm_add_epi16(middle, high), between(high, nextLow));
            const __m128i frosted = _mm_packus_epi16(_mm_srli_epi16(sumLow, 4), _mm_srli_epi16(sumHigh, 4));
            const __m128i centre = Load(row + x);
            Store(out + x, _mm_or_si128(_mm_andnot_si128(topByte, frosted), _mm_and_si128(centre, topByte)));
            previousHigh = high;
            low = nextLow;
            high = nextHigh;
        }
        for (; x < width - 1; ++x) out[x] = FrostPixel(above, row, below, x);
    }
    FrostEdges(destination, destinationPitch, width, height);
}

namespace {

// One enlarged row: groups of four source pixels become 4 * factor pixels with whole
// stores; the pixels left over at the end go one by one.
void ScaleRowSSE2(const uint32_t* in, uint32_t* out, int width, int factor) {
    int x = 0;
    if (factor == 2) {
        for (; x + 4 <= width; x += 4, out += 8) {
            const __m128i v = Load(in + x);
            Store(out, _mm_unpacklo_epi32(v, v));
            Store(out + 4, _mm_unpackhi_epi32(v, v));
        }
    } else if (factor == 3) {
        for (; x + 4 <= width; x += 4, out += 12) {
            const __m128i v = Load(in + x);
            Store(out, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
            Store(out + 4, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
            Store(out + 8, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
        }
    } else if (factor >= 4) {
        // Each pixel fills its own span: whole stores from the left, and a last one that
        // ends exactly where the span does (overlapping the one before it when the factor
        // is not a multiple of four), so nothing is written past the span.
        for (; x < width; ++x, out += factor) {
            const __m128i v = _mm_set1_epi32(static_cast<int>(in[x]));
            int k = 0;
            for (; k + 4 <= factor; k += 4) Store(out + k, v);
            if (k < factor) Store(out + factor - 4, v);
        }
    }
    for (; x < width; ++x)
        for (int k = 0; k < factor; ++k) *out++ = in[x];
}

}  // namespace

void ScaleBlockSSE2(const uint32_t* source, int sourcePitch, uint32_t* destination, int destinationPitch, int width,
                    int height, int factor) {
    if (factor < 1 || width <= 0) return;
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(factor) * 4;
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = source + static_cast<ptrdiff_t>(y) * sourcePitch;
        uint32_t* first = destination + static_cast<ptrdiff_t>(y) * factor * destinationPitch;
        if (factor == 1) std::memcpy(first, in, rowBytes);
        else ScaleRowSSE2(in, first, width, factor);
        for (int k = 1; k < factor; ++k) std::memcpy(first + static_cast<ptrdiff_t>(k) * destinationPitch, first, rowBytes);
    }
}

}  // namespace Plimb
