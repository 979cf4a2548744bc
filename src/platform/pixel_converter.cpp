/*
 * Copies and fills pixel rectangles for a few format pairs, and refuses the rest so the caller can
 * fall back to its own per-pixel code. CPixelConverter::Request checks the masks once and keeps a
 * plan: either a plain byte copy for identical formats, or one field per destination channel for
 * turning 32-bit pixels with byte-wide channels into 16- or 24-bit ones. Copy then walks the rows
 * by pitch with that plan; with SSE2 it does eight pixels at a time into 16 bits.
 * CPixelClearer::Request checks a format the same way, and Clear packs one colour into a pixel
 * value that it repeats across each row.
 */
#include "platform/pixel_converter.h"

#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Norv {

namespace {

// __builtin_ctz(0) is undefined, so an empty mask answers 0 instead.
int LowestBit(uint32_t mask) { return mask ? __builtin_ctz(mask) : 0; }
int BitCount(uint32_t mask) { return __builtin_popcount(mask); }

// A channel of the destination must be one run of at most 8 bits, and the channels must
// not share bits (a luminance format repeats one mask in red, green and blue).
bool ChannelsAreSimple(const SConverterFormat& f) {
    // One-run test, for example: 565 green is 0x07E0, which has 6 bits; shifted down by 5 it
    // becomes 0x3F, equal to (1<<6)-1, so it passes. 0x0505 has 4 bits but 0x505 is not 15, so it
    // fails.
    const uint32_t masks[4] = {f.red, f.green, f.blue, f.alpha};
    uint32_t seen = 0;
    for (uint32_t m : masks) {
        if (!m) continue;
        if (m & seen) return false;
        seen |= m;
        int bits = BitCount(m);
        if (bits > 8) return false;
        if ((m >> LowestBit(m)) != ((1u << bits) - 1)) return false;
    }
    // Mask bits at or above the storage size cannot fit in the pixel. At 16 bits, any bit from 16
    // upward refuses the format. The bits < 32 guard avoids a shift by 32.
    if (f.bits < 32 && (seen >> f.bits)) return false;
    return true;
}

// The source of a fast pair: 32 bits with every colour channel one whole byte.
bool IsByteSource(const SConverterFormat& f) {
    // Only plain 32-bit formats qualify. Red, green and blue must each be one whole byte; alpha
    // may be a whole byte or absent.
    if (f.bits != 32 || f.indexed || f.hasColourKey) return false;
    const uint32_t masks[4] = {f.red, f.green, f.blue, f.alpha};
    for (int i = 0; i < 4; ++i) {
        uint32_t m = masks[i];
        if (i == 3 && m == 0) continue;
        if (m != 0xFFu && m != 0xFF00u && m != 0xFF0000u && m != 0xFF000000u) return false;
    }
    return ChannelsAreSimple(f);
}

// memcpy reads four bytes at any alignment as one host-order value, which is the value the masks
// apply to.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Kind and field count are reset first. A refused request therefore leaves the converter unusable,
// and repeated requests never write past the four fields.
bool CPixelConverter::Request(const SConverterFormat& source, const SConverterFormat& destination) {
    m_kind = EKind::None;
    m_fieldCount = 0;
    // Identical formats, colour key included, are copied byte for byte, but only when they are not
    // indexed. In that case m_bytes counts both sides.
    if (source == destination && !source.indexed &&
        (source.bits == 8 || source.bits == 16 || source.bits == 24 || source.bits == 32)) {
        m_kind = EKind::Same;
        m_bytes = source.bits / 8;
        return true;
    }
    if (!IsByteSource(source)) return false;
    if (destination.indexed || destination.hasColourKey) return false;
    if (destination.bits != 16 && destination.bits != 24) return false;
    if (!ChannelsAreSimple(destination)) return false;
    const uint32_t from[4] = {source.red, source.green, source.blue, source.alpha};
    const uint32_t to[4] = {destination.red, destination.green, destination.blue, destination.alpha};
    // There is one field per destination channel, in red, green, blue, alpha order. Since
    // IsByteSource requires all three colours, only alpha can be a filled field.
    for (int i = 0; i < 4; ++i) {
        if (!to[i]) continue;
        SField& f = m_fields[m_fieldCount++];
        f.from = LowestBit(from[i]);
        f.fill = from[i] == 0;
        f.shift = LowestBit(to[i]);
        f.bits = BitCount(to[i]);
    }
    m_kind = destination.bits == 16 ? EKind::To16 : EKind::To24;
    m_bytes = destination.bits / 8;
    return true;
}

#ifdef __SSE2__
// Eight pixels at a time: each field is one shift and one mask of the source pixel,
// the same bits the per-pixel loop computes, and the 32-bit lanes are packed to 16 bits
// after sign extension (so the signed pack never saturates). Returns the pixels done.
int CPixelConverter::Copy16Vector(const uint8_t* s, uint8_t* d, int width) const {
    __m128i left[4], right[4], masks[4];
    uint32_t fill = 0;
    int count = 0;
    for (int i = 0; i < m_fieldCount; ++i) {
        const SField& f = m_fields[i];
        const uint32_t mask = ((1u << f.bits) - 1u) << f.shift;
        // The scalar loop turns a filled channel into 255 >> (8-bits) << shift, which is the whole
        // mask. So here it is ORed in as a constant.
        if (f.fill) {
            fill |= mask;
            continue;
        }
        // net is how far the channel's kept top bits move. Source red at bit 16 into 565 red
        // (shift 11, 5 bits) gives 16+8-5-11 = 8: a right shift by 8 puts bits 19..23 onto 11..15.
        // A negative net becomes a left shift.
        const int net = f.from + 8 - f.bits - f.shift;
        right[count] = _mm_cvtsi32_si128(net > 0 ? net : 0);
        left[count] = _mm_cvtsi32_si128(net < 0 ? -net : 0);
        masks[count] = _mm_set1_epi32(static_cast<int>(mask));
        ++count;
    }
    const __m128i fillBits = _mm_set1_epi32(static_cast<int>(fill));
    auto convert = [&](__m128i p) {
        __m128i v = fillBits;
        for (int i = 0; i < count; ++i)
            v = _mm_or_si128(v, _mm_and_si128(_mm_sll_epi32(_mm_srl_epi32(p, right[i]), left[i]), masks[i]));
        // Shifting left and then arithmetically right by 16 copies bit 15 upward. _mm_packs_epi32
        // then sees values in -32768..32767 and keeps each 16-bit pattern unchanged.
        return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    };
    int x = 0;
    if (count == 3 && fill == 0) {
        // The display's case: three colour fields, nothing to fill. The shifts sit in
        // registers, and only the right or the left one of each field does anything.
        const __m128i r0 = right[0], r1 = right[1], r2 = right[2];
        const __m128i l0 = left[0], l1 = left[1], l2 = left[2];
        const __m128i m0 = masks[0], m1 = masks[1], m2 = masks[2];
        auto three = [&](__m128i p) {
            const __m128i v = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(_mm_sll_epi32(_mm_srl_epi32(p, r0), l0), m0),
                             _mm_and_si128(_mm_sll_epi32(_mm_srl_epi32(p, r1), l1), m1)),
                _mm_and_si128(_mm_sll_epi32(_mm_srl_epi32(p, r2), l2), m2));
            return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
        };
        // Each pass reads 32 source bytes and writes 16. A tail of fewer than eight pixels is left
        // to the caller's scalar loop through the returned count.
        for (; x + 8 <= width; x += 8) {
            const __m128i a = three(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4)));
            const __m128i b = three(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4 + 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2), _mm_packs_epi32(a, b));
        }
        return x;
    }
    for (; x + 8 <= width; x += 8) {
        const __m128i a = convert(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4)));
        const __m128i b = convert(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4 + 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2), _mm_packs_epi32(a, b));
    }
    return x;
}
#endif

bool CPixelConverter::Copy(const void* source, int sx, int sy, int width, int height, int sourcePitch,
                           void* destination, int dx, int dy, int destinationPitch) const {
    if (m_kind == EKind::None || !source || !destination) return false;
    if (width <= 0 || height <= 0 || sx < 0 || sy < 0 || dx < 0 || dy < 0) return false;
    // A converting copy always reads 4-byte source pixels; only Same has the same size on both
    // sides.
    const int sourceBytes = m_kind == EKind::Same ? m_bytes : 4;
    // Offsets are widened to ptrdiff_t before they are multiplied, so a large row times pitch does
    // not overflow int.
    const uint8_t* srcRow = static_cast<const uint8_t*>(source) + static_cast<std::ptrdiff_t>(sy) * sourcePitch +
                            static_cast<std::ptrdiff_t>(sx) * sourceBytes;
    uint8_t* dstRow = static_cast<uint8_t*>(destination) + static_cast<std::ptrdiff_t>(dy) * destinationPitch +
                      static_cast<std::ptrdiff_t>(dx) * m_bytes;
    for (int y = 0; y < height; ++y, srcRow += sourcePitch, dstRow += destinationPitch) {
        if (m_kind == EKind::Same) {
            std::memcpy(dstRow, srcRow, static_cast<size_t>(width) * m_bytes);
            continue;
        }
        const uint8_t* s = srcRow;
        uint8_t* d = dstRow;
        if (m_kind == EKind::To16) {
            int x = 0;
#ifdef __SSE2__
            // x starts where the vector code stopped, and the scalar loop finishes the row.
            x = Copy16Vector(s, d, width);
            s += x * 4;
            d += x * 2;
#endif
            for (; x < width; ++x, s += 4, d += 2) {
                uint32_t p = Load32(s);
                uint32_t v = 0;
                for (int i = 0; i < m_fieldCount; ++i) {
                    const SField& f = m_fields[i];
                    // Keeps the top f.bits of the channel byte: 200 into 5 bits is 200 >> 3 = 25.
                    uint32_t c = f.fill ? 255u : ((p >> f.from) & 0xFF);
                    v |= (c >> (8 - f.bits)) << f.shift;
                }
                uint16_t w = static_cast<uint16_t>(v);
                std::memcpy(d, &w, 2);
            }
            continue;
        }
        for (int x = 0; x < width; ++x, s += 4, d += m_bytes) {
            uint32_t p = Load32(s);
            uint32_t v = 0;
            for (int i = 0; i < m_fieldCount; ++i) {
                const SField& f = m_fields[i];
                uint32_t c = f.fill ? 255u : ((p >> f.from) & 0xFF);
                v |= (c >> (8 - f.bits)) << f.shift;
            }
            // The value is written to memory low byte first, one byte at a time, since three bytes
            // cannot be stored as one integer.
            d[0] = static_cast<uint8_t>(v);
            d[1] = static_cast<uint8_t>(v >> 8);
            if (m_bytes == 3) d[2] = static_cast<uint8_t>(v >> 16);
        }
    }
    return true;
}

// The format is kept even when refused. Indexed formats are accepted only at 8 bits; the others
// need a whole-byte size and simple channels.
bool CPixelClearer::Request(const SConverterFormat& format) {
    m_ready = false;
    m_format = format;
    if (format.hasColourKey) return false;
    if (format.indexed) {
        m_ready = format.bits == 8;
        return m_ready;
    }
    if (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32) return false;
    m_ready = ChannelsAreSimple(format);
    return m_ready;
}

bool CPixelClearer::Clear(void* pixels, int x, int y, int width, int height, int pitch, uint8_t red,
                          uint8_t green, uint8_t blue, uint8_t alpha, uint8_t index) const {
    if (!m_ready || !pixels || width <= 0 || height <= 0 || x < 0 || y < 0) return false;
    const int bytes = m_format.bits / 8;
    uint32_t value = 0;
    if (m_format.indexed) {
        value = index;
    } else {
        const uint32_t masks[4] = {m_format.red, m_format.green, m_format.blue, m_format.alpha};
        const uint8_t channels[4] = {red, green, blue, alpha};
        for (int i = 0; i < 4; ++i) {
            if (!masks[i]) continue;
            // Each channel keeps its top bits and moves to its mask's position. Green 255 in 565
            // (0x07E0, 6 bits starting at bit 5) becomes 255 >> 2 = 63, then shifted to 0x07E0.
            value |= (static_cast<uint32_t>(channels[i]) >> (8 - BitCount(masks[i]))) << LowestBit(masks[i]);
        }
    }
    // The pixel value split into bytes, low byte first; each pixel size below copies the first
    // bytes of this pattern.
    uint8_t pattern[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    uint8_t* row = static_cast<uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch +
                   static_cast<std::ptrdiff_t>(x) * bytes;
    for (int r = 0; r < height; ++r, row += pitch) {
        // One-byte pixels fill the row with memset and four-byte pixels copy the whole pattern;
        // 16- and 24-bit pixels are written byte by byte.
        if (bytes == 1) {
            std::memset(row, pattern[0], static_cast<size_t>(width));
        } else if (bytes == 4) {
            for (int i = 0; i < width; ++i) std::memcpy(row + i * 4, pattern, 4);
        } else {
            for (int i = 0; i < width; ++i)
                for (int b = 0; b < bytes; ++b) row[i * bytes + b] = pattern[b];
        }
    }
    return true;
}

}  // namespace Norv
