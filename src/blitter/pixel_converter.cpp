/*
 * Decides which pixel format pairs and fills can skip pixel-by-pixel work, and carries them out.
 * CPixelConverter::Request checks a pair and records either a plain row copy or a list of channel
 * fields. Copy then uses these fields with the SSE2 packer for 16-bit targets, or packs pixel by
 * pixel for 24-bit ones, and it refuses until a Request has succeeded. CPixelClearer::Request
 * accepts a format, and Clear packs one colour into it and repeats those bytes over the rectangle.
 * InstallPixelConverter lends both to Norv::CImage through free functions that build a fresh
 * object per call.
 */
#include "blitter/pixel_converter.h"

#include <cstddef>
#include <cstring>

#include "foundation/image.h"

namespace Plimb {

using Norv::SConverterFormat;

namespace {

// The builtin is undefined for zero, so an empty mask gives 0.
int LowestBit(uint32_t mask) { return mask ? __builtin_ctz(mask) : 0; }
int BitCount(uint32_t mask) { return __builtin_popcount(mask); }

// A channel of the destination must be one run of at most 8 bits, and the channels must
// not share bits (a luminance format repeats one mask in red, green and blue).
bool ChannelsAreSimple(const SConverterFormat& f) {
    const uint32_t masks[4] = {f.red, f.green, f.blue, f.alpha};
    uint32_t seen = 0;
    for (uint32_t m : masks) {
        if (!m) continue;
        if (m & seen) return false;
        seen |= m;
        int bits = BitCount(m);
        if (bits > 8) return false;
        // A contiguous mask shifted down to bit 0 is all ones: 0xF800 shifted by 11 gives 0x1F,
        // which is (1 << 5) - 1.
        if ((m >> LowestBit(m)) != ((1u << bits) - 1)) return false;
    }
    // Masks must lie inside the pixel; at 32 bits every mask fits, and the shift would be
    // undefined.
    if (f.bits < 32 && (seen >> f.bits)) return false;
    return true;
}

// The source of a fast pair: 32 bits with every colour channel one whole byte.
bool IsByteSource(const SConverterFormat& f) {
    if (f.bits != 32 || f.indexed || f.hasColourKey) return false;
    const uint32_t masks[4] = {f.red, f.green, f.blue, f.alpha};
    for (int i = 0; i < 4; ++i) {
        uint32_t m = masks[i];
        // Only alpha may be missing; red, green and blue must each be one whole byte.
        if (i == 3 && m == 0) continue;
        if (m != 0xFFu && m != 0xFF00u && m != 0xFF0000u && m != 0xFF000000u) return false;
    }
    return ChannelsAreSimple(f);
}

}  // namespace

bool CPixelConverter::Request(const SConverterFormat& source, const SConverterFormat& destination) {
    m_kind = EKind::None;
    // Resetting first means a refused request leaves the kind at None. It also means a repeated
    // request starts a fresh field list.
    m_pack = SPackFields();
    // Indexed formats are excluded even when equal, and other sizes are refused, because the copy
    // works in whole bytes per pixel.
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
    for (int i = 0; i < 4; ++i) {
        if (!to[i]) continue;
        // One field per destination channel, in order red, green, blue, alpha. Each field holds
        // the bit where the source byte starts and where and how wide the target field is. Fill is
        // set when the source lacks the channel, which only alpha can.
        SPackField& f = m_pack.fields[m_pack.count++];
        f.from = LowestBit(from[i]);
        f.fill = from[i] == 0;
        f.shift = LowestBit(to[i]);
        f.bits = BitCount(to[i]);
    }
    m_kind = destination.bits == 16 ? EKind::To16 : EKind::To24;
    m_bytes = destination.bits / 8;
    return true;
}

bool CPixelConverter::Copy(const void* source, int sx, int sy, int width, int height, int sourcePitch,
                           void* destination, int dx, int dy, int destinationPitch) const {
    if (m_kind == EKind::None || !source || !destination) return false;
    if (width <= 0 || height <= 0 || sx < 0 || sy < 0 || dx < 0 || dy < 0) return false;
    // Every converting pair reads 4-byte source pixels, whatever the destination size.
    const int sourceBytes = m_kind == EKind::Same ? m_bytes : 4;
    const uint8_t* srcRow = static_cast<const uint8_t*>(source) + static_cast<std::ptrdiff_t>(sy) * sourcePitch +
                            static_cast<std::ptrdiff_t>(sx) * sourceBytes;
    uint8_t* dstRow = static_cast<uint8_t*>(destination) + static_cast<std::ptrdiff_t>(dy) * destinationPitch +
                      static_cast<std::ptrdiff_t>(dx) * m_bytes;
    if (m_kind == EKind::To16) {
        // The x86-64 baseline has SSE2, so the fast loop is always there.
        Pack16BlockSSE2(srcRow, sourcePitch, dstRow, destinationPitch, width, height, m_pack);
        return true;
    }
    for (int y = 0; y < height; ++y, srcRow += sourcePitch, dstRow += destinationPitch) {
        if (m_kind == EKind::Same) {
            std::memcpy(dstRow, srcRow, static_cast<size_t>(width) * m_bytes);
            continue;
        }
        const uint8_t* s = srcRow;
        uint8_t* d = dstRow;
        for (int x = 0; x < width; ++x, s += 4, d += 3) {
            uint32_t p;
            // Copying through memcpy reads the pixel from any address alignment.
            std::memcpy(&p, s, 4);
            const uint32_t v = PackPixel(p, m_pack);
            // The three low bytes of the packed value are stored lowest first.
            d[0] = static_cast<uint8_t>(v);
            d[1] = static_cast<uint8_t>(v >> 8);
            d[2] = static_cast<uint8_t>(v >> 16);
        }
    }
    return true;
}

bool CPixelClearer::Request(const SConverterFormat& format) {
    m_ready = false;
    m_format = format;
    if (format.hasColourKey) return false;
    if (format.indexed) {
        // Only one-byte indices can be filled, with memset below.
        m_ready = format.bits == 8;
        return m_ready;
    }
    if (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32) return false;
    m_ready = ChannelsAreSimple(format);
    return m_ready;
}

bool CPixelClearer::Clear(void* pixels, int x, int y, int width, int height, int pitch, uint8_t red, uint8_t green,
                          uint8_t blue, uint8_t alpha, uint8_t index) const {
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
            // Each channel keeps its top bits. In 5-6-5, red 200 becomes 200 >> 3 = 25, placed at
            // bit 11; green keeps six bits by dropping two, and an 8-bit field takes the byte
            // unchanged.
            value |= (static_cast<uint32_t>(channels[i]) >> (8 - BitCount(masks[i]))) << LowestBit(masks[i]);
        }
    }
    // The bytes of the packed value, lowest first; a pixel of fewer bytes uses only the first
    // ones.
    uint8_t pattern[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    uint8_t* row = static_cast<uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch +
                   static_cast<std::ptrdiff_t>(x) * bytes;
    for (int r = 0; r < height; ++r, row += pitch) {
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

namespace {

// The image layer calls these for every conversion and fill it allows to go fast. Each
// call asks anew: asking is a few mask tests, and the objects hold no other state.
bool ConvertFast(const SConverterFormat& from, const SConverterFormat& to, const void* source, int sx, int sy,
                 int width, int height, int sourcePitch, void* destination, int dx, int dy, int destinationPitch) {
    // A fresh converter is used per call, so calls share no state.
    CPixelConverter converter;
    return converter.Request(from, to) &&
           converter.Copy(source, sx, sy, width, height, sourcePitch, destination, dx, dy, destinationPitch);
}

bool ClearFast(const SConverterFormat& format, void* pixels, int x, int y, int width, int height, int pitch,
               Norv::CColour colour, uint8_t index) {
    CPixelClearer clearer;
    return clearer.Request(format) &&
           clearer.Clear(pixels, x, y, width, height, pitch, colour.r, colour.g, colour.b, colour.a, index);
}

}  // namespace

void InstallPixelConverter() {
    // A function-local static, so the pointer handed to the image layer stays valid, and repeated
    // calls pass the same table.
    static const Norv::SFastPixelPaths paths = {&ConvertFast, &ClearFast};
    Norv::CImage::SetFastPaths(&paths);
}

}  // namespace Plimb
