/*
 * Describes pixel layouts by five channel masks (red, green, blue, alpha, luminance) and converts
 * single pixels to and from one packed colour, alpha in the top byte, then red, green and blue. A
 * table gives the masks of each canonical format. Build turns a mask set into a CPixelFormat with
 * each channel's shift and width, and picks a reader and writer: a template per canonical format
 * with the masks fixed at compile time, a mask-driven pair for Generic layouts of 1 to 4 bytes, or
 * a pair that does nothing. Canonical builds every entry once on first use, and FromMasks maps
 * masks back to a canonical entry when one matches exactly.
 */
#include "foundation/pixel_format.h"

#include <array>
#include <cstring>
#include <utility>

namespace Norv {

namespace {

// One canonical format: its name, bytes per pixel and channel masks.
struct SFormatRow {
    const char* name;
    int bytes;
    uint32_t r, g, b, a, l;
    bool indexed;
};

// The canonical masks, in the order of the enumeration.
constexpr SFormatRow kFormats[kPixelFormatCount] = {
    {"Index_8", 1, 0, 0, 0, 0, 0, true},
    {"L_8", 1, 0xFF, 0xFF, 0xFF, 0, 0xFF, false},
    {"R_8", 1, 0xFF, 0, 0, 0, 0, false},
    {"G_8", 1, 0, 0xFF, 0, 0, 0, false},
    {"B_8", 1, 0, 0, 0xFF, 0, 0, false},
    {"A_8", 1, 0, 0, 0, 0xFF, 0, false},
    {"BGR_332", 1, 0x03, 0x1C, 0xE0, 0, 0, false},
    {"RGB_332", 1, 0xE0, 0x1C, 0x03, 0, 0, false},
    {"LA_88", 2, 0xFF00, 0xFF00, 0xFF00, 0x00FF, 0xFF00, false},
    {"ABGR_4444_REV", 2, 0x000F, 0x00F0, 0x0F00, 0xF000, 0, false},
    {"ARGB_4444_REV", 2, 0x0F00, 0x00F0, 0x000F, 0xF000, 0, false},
    {"RGBA_5551_REV", 2, 0x001F, 0x03E0, 0x7C00, 0x8000, 0, false},
    {"BGRA_5551_REV", 2, 0x7C00, 0x03E0, 0x001F, 0x8000, 0, false},
    {"ARGB_1555_REV", 2, 0x003E, 0x07C0, 0xF800, 0x0001, 0, false},
    {"ABGR_1555_REV", 2, 0xF800, 0x07C0, 0x003E, 0x0001, 0, false},
    {"BGR_555_REV", 2, 0x001F, 0x03E0, 0x7C00, 0, 0, false},
    {"RGB_555_REV", 2, 0x7C00, 0x03E0, 0x001F, 0, 0, false},
    {"BGR_565_REV", 2, 0x001F, 0x07E0, 0xF800, 0, 0, false},
    {"RGB_565_REV", 2, 0xF800, 0x07E0, 0x001F, 0, 0, false},
    {"RGB_888", 3, 0x0000FF, 0x00FF00, 0xFF0000, 0, 0, false},
    {"BGR_888", 3, 0xFF0000, 0x00FF00, 0x0000FF, 0, 0, false},
    {"RGBA_8888", 4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 0, false},
    {"BGRA_8888", 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0, false},
    {"RGB_8888", 4, 0xFF, 0xFF00, 0xFF0000, 0, 0, false},
    {"BGR_8888", 4, 0xFF0000, 0xFF00, 0xFF, 0, 0, false},
    {"Generic", 0, 0, 0, 0, 0, 0, false},
};

// ctz of zero is undefined, so an absent channel reports shift 0.
constexpr int LowestBit(uint32_t m) { return m ? __builtin_ctz(m) : 0; }
constexpr int BitCount(uint32_t m) { return __builtin_popcount(m); }

// Four-byte pixels are copied in the host's byte order; narrower ones are assembled low byte
// first.
inline uint32_t LoadPixel(const uint8_t* p, int bytes) {
    switch (bytes) {
        case 1: return p[0];
        case 2: return static_cast<uint32_t>(p[0] | (p[1] << 8));
        case 3: return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

inline void StorePixel(uint8_t* p, int bytes, uint32_t v) {
    switch (bytes) {
        case 1: p[0] = static_cast<uint8_t>(v); break;
        case 2: p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); break;
        case 3:
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v >> 16);
            break;
        default: std::memcpy(p, &v, 4); break;
    }
}

// A channel of any width to 8 bits: narrow channels are stretched so that their top
// value becomes 255 (a white 5-bit pixel stays white), wide ones keep their top bits.
inline uint32_t Expand(uint32_t v, uint32_t mask, int shift, int bits) {
    if (bits == 0) return 0;
    uint32_t c = (v & mask) >> shift;
    if (bits == 8) return c;
    if (bits > 8) return c >> (bits - 8);
    // Example: a 5-bit 16 becomes 16 * 255 / 31 = 131; a 10-bit 1023 is shifted right by 2 to 255.
    return c * 255u / ((1u << bits) - 1u);
}

// 8 bits to a channel of any width: narrow channels keep the top bits.
inline uint32_t Shrink(uint32_t c, uint32_t mask, int shift, int bits) {
    if (bits == 0) return 0;
    if (bits == 8) return (c << shift) & mask;
    if (bits < 8) return ((c >> (8 - bits)) << shift) & mask;
    // The product needs 64 bits: for a 32-bit channel, 255 times 2^32 - 1 does not fit in 32.
    uint64_t wide = (static_cast<uint64_t>(c) * ((uint64_t{1} << bits) - 1)) / 255u;
    return static_cast<uint32_t>(wide << shift) & mask;
}

// Integer luminance; equal red, green and blue give back the same value.
inline uint32_t Luminance(uint32_t colour) {
    uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    // The weights 77 + 150 + 29 add up to 256, so grey 200 gives 200 * 256 >> 8 = 200.
    return (r * 77 + g * 150 + b * 29) >> 8;
}

inline uint32_t ReadMasks(uint32_t v, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t l) {
    uint32_t red, green, blue;
    // A luminance mask wins over the colour masks: L_8 lists 0xFF for red, green and blue as well,
    // and all three take the luminance value.
    if (l) {
        red = green = blue = Expand(v, l, LowestBit(l), BitCount(l));
    } else {
        red = Expand(v, r, LowestBit(r), BitCount(r));
        green = Expand(v, g, LowestBit(g), BitCount(g));
        blue = Expand(v, b, LowestBit(b), BitCount(b));
    }
    // A format without alpha is opaque.
    uint32_t alpha = a ? Expand(v, a, LowestBit(a), BitCount(a)) : 255u;
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

// Channels the format lacks get mask 0 and so add nothing to the result; alpha is dropped when
// there is no alpha mask.
inline uint32_t WriteMasks(uint32_t colour, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t l) {
    uint32_t v = 0;
    if (l) {
        v |= Shrink(Luminance(colour), l, LowestBit(l), BitCount(l));
    } else {
        v |= Shrink((colour >> 16) & 0xFF, r, LowestBit(r), BitCount(r));
        v |= Shrink((colour >> 8) & 0xFF, g, LowestBit(g), BitCount(g));
        v |= Shrink(colour & 0xFF, b, LowestBit(b), BitCount(b));
    }
    if (a) v |= Shrink(colour >> 24, a, LowestBit(a), BitCount(a));
    return v;
}

// One reader and one writer per canonical format, with the masks known at compile time.
template <int F>
uint32_t ReadCanonical(const uint8_t* p, const CPixelFormat&, const CColour*) {
    constexpr SFormatRow f = kFormats[F];
    return ReadMasks(LoadPixel(p, f.bytes), f.r, f.g, f.b, f.a, f.l);
}
template <int F>
void WriteCanonical(uint8_t* p, uint32_t colour, const CPixelFormat&, const CColour*) {
    constexpr SFormatRow f = kFormats[F];
    StorePixel(p, f.bytes, WriteMasks(colour, f.r, f.g, f.b, f.a, f.l));
}
// The BGRA_8888 masks are exactly the packed colour layout, so the pixel is copied without being
// split into channels.
template <>
uint32_t ReadCanonical<BGRA_8888>(const uint8_t* p, const CPixelFormat&, const CColour*) {
    return LoadPixel(p, 4);
}
template <>
void WriteCanonical<BGRA_8888>(uint8_t* p, uint32_t colour, const CPixelFormat&, const CColour*) {
    StorePixel(p, 4, colour);
}
template <>
uint32_t ReadCanonical<Index_8>(const uint8_t* p, const CPixelFormat&, const CColour* palette) {
    // Without a palette an index reads as an opaque grey of that level: 0x40 gives 0xFF404040.
    if (!palette) return 0xFF000000u | (p[0] * 0x010101u);
    return palette[p[0]].ToPacked();
}
template <>
void WriteCanonical<Index_8>(uint8_t* p, uint32_t colour, const CPixelFormat&, const CColour* palette) {
    // Searches all 256 entries; without a palette index 0 is written.
    p[0] = palette ? static_cast<uint8_t>(FindNearestPaletteIndex(palette, 256, CColour::FromPacked(colour))) : 0;
}

uint32_t ReadGeneric(const uint8_t* p, const CPixelFormat& f, const CColour*) {
    uint32_t v = LoadPixel(p, f.GetBytesPerPixel());
    using C = CPixelFormat;
    return ReadMasks(v, f.GetChannel(C::kRed).mask, f.GetChannel(C::kGreen).mask, f.GetChannel(C::kBlue).mask,
                     f.GetChannel(C::kAlpha).mask, f.GetChannel(C::kLuminance).mask);
}
void WriteGeneric(uint8_t* p, uint32_t colour, const CPixelFormat& f, const CColour*) {
    using C = CPixelFormat;
    StorePixel(p, f.GetBytesPerPixel(),
               WriteMasks(colour, f.GetChannel(C::kRed).mask, f.GetChannel(C::kGreen).mask,
                          f.GetChannel(C::kBlue).mask, f.GetChannel(C::kAlpha).mask,
                          f.GetChannel(C::kLuminance).mask));
}
uint32_t ReadNothing(const uint8_t*, const CPixelFormat&, const CColour*) { return 0; }
void WriteNothing(uint8_t*, uint32_t, const CPixelFormat&, const CColour*) {}

// One entry per enumeration value below Generic, so kReaders[format] is only valid for canonical
// formats; Build never uses it for Generic.
template <int... I>
constexpr auto MakeReaders(std::integer_sequence<int, I...>) {
    return std::array<CPixelFormat::FRead, sizeof...(I)>{&ReadCanonical<I>...};
}
template <int... I>
constexpr auto MakeWriters(std::integer_sequence<int, I...>) {
    return std::array<CPixelFormat::FWrite, sizeof...(I)>{&WriteCanonical<I>...};
}
const auto kReaders = MakeReaders(std::make_integer_sequence<int, Generic>());
const auto kWriters = MakeWriters(std::make_integer_sequence<int, Generic>());

}  // namespace

const char* PixelFormatName(int format) {
    // Any value outside the table, including negative ones, is reported as "AsStored".
    if (format < 0 || format >= kPixelFormatCount) return "AsStored";
    return kFormats[format].name;
}

// Squared distance over red, green and blue only; alpha is ignored. A distance under 4 ends the
// search at once, and among equal distances the lowest index wins. With count 0 the result is 0.
int FindNearestPaletteIndex(const CColour* palette, int count, CColour colour) {
    int best = 0;
    int bestDistance = 0x7fffffff;
    for (int i = 0; i < count; ++i) {
        int dr = palette[i].r - colour.r, dg = palette[i].g - colour.g, db = palette[i].b - colour.b;
        int d = dr * dr + dg * dg + db * db;
        if (d < 4) return i;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// A format made this way reads every pixel as 0 and writes nothing.
CPixelFormat::CPixelFormat() : m_read(&ReadNothing), m_write(&WriteNothing) {}

CPixelFormat CPixelFormat::Build(EPixelFormat format, int bytesPerPixel, const uint32_t masks[5], bool indexed) {
    CPixelFormat f;
    f.m_format = format;
    f.m_indexed = indexed;
    f.m_bitsPerPixel = bytesPerPixel * 8;
    uint32_t all = 0;
    for (int i = 0; i < kChannelCount; ++i) {
        SChannel& c = f.m_channels[i];
        c.mask = masks[i];
        c.present = masks[i] != 0;
        c.shift = LowestBit(masks[i]);
        c.bits = BitCount(masks[i]);
        // Negative for channels wider than 8 bits.
        c.loss = 8 - c.bits;
        all |= masks[i];
    }
    // An indexed format counts every bit; otherwise only the bits some mask covers, so L_8 counts
    // 8.
    f.m_significantBits = indexed ? f.m_bitsPerPixel : BitCount(all);
    if (format != Generic) {
        f.m_read = kReaders[format];
        f.m_write = kWriters[format];
    } else if (bytesPerPixel >= 1 && bytesPerPixel <= 4) {
        f.m_read = &ReadGeneric;
        f.m_write = &WriteGeneric;
    }
    SConverterFormat& cf = f.m_converter;
    cf.bits = f.m_bitsPerPixel;
    cf.indexed = indexed;
    // Indexed formats leave the converter's colour masks unset; luminance is never passed to it.
    if (!indexed) {
        cf.red = masks[kRed];
        cf.green = masks[kGreen];
        cf.blue = masks[kBlue];
        cf.alpha = masks[kAlpha];
    }
    return f;
}

const CPixelFormat& CPixelFormat::Canonical(int format) {
    // A function-local static, so the table is built once, on the first call.
    static const struct STable {
        CPixelFormat formats[kPixelFormatCount];
        STable() {
            for (int i = 0; i < Generic; ++i) {
                const SFormatRow& r = kFormats[i];
                const uint32_t masks[5] = {r.r, r.g, r.b, r.a, r.l};
                formats[i] = Build(static_cast<EPixelFormat>(i), r.bytes, masks, r.indexed);
            }
        }
    } table;
    // Out-of-range values get the Generic slot, which the constructor loop never fills, so it is a
    // default format with the no-op reader and writer.
    if (format < 0 || format >= Generic) return table.formats[Generic];
    return table.formats[format];
}

CPixelFormat CPixelFormat::FromMasks(int bytesPerPixel, uint32_t red, uint32_t green, uint32_t blue,
                                     uint32_t alpha, uint32_t luminance, bool indexed) {
    // Every canonical row is tried first, so a mask set that matches one always gets its
    // fixed-mask reader rather than the generic one.
    for (int i = 0; i < Generic; ++i) {
        const SFormatRow& r = kFormats[i];
        if (r.bytes == bytesPerPixel && r.r == red && r.g == green && r.b == blue && r.a == alpha &&
            r.l == luminance)
            return Canonical(i);
    }
    // Only 1 to 4 bytes can be loaded and stored, so other sizes get a default format.
    if (bytesPerPixel < 1 || bytesPerPixel > 4) return CPixelFormat();
    const uint32_t masks[5] = {red, green, blue, alpha, luminance};
    return Build(Generic, bytesPerPixel, masks, indexed);
}

// Compares only the pixel size and the five masks, not the format id or the indexed flag, so
// RGB_8888 and RGBA_8888 differ by their alpha mask alone.
bool CPixelFormat::SameLayout(const CPixelFormat& other) const {
    if (m_bitsPerPixel != other.m_bitsPerPixel) return false;
    for (int i = 0; i < kChannelCount; ++i)
        if (m_channels[i].mask != other.m_channels[i].mask) return false;
    return true;
}

}  // namespace Norv
