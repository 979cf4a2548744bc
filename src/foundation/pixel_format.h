#pragma once
// Pixel formats: the 26 formats an image may have, and the descriptor that says how one
// pixel of a format is stored. Every format knows how to read one of its pixels into a
// packed colour (0xAARRGGBB) and how to write one back, which is all the generic
// conversion path needs; the blitter's pixel converter only adds speed for a few pairs.

#include <cstdint>

#include "foundation/colour.h"

namespace Norv {

// A pixel format as the fast converters see it: the masks only.
struct SConverterFormat {
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    int bits = 0;  // storage bits per pixel: 8, 16, 24 or 32
    bool indexed = false;
    bool hasColourKey = false;
    uint32_t colourKey = 0;

    bool operator==(const SConverterFormat& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha && bits == o.bits &&
               indexed == o.indexed && hasColourKey == o.hasColourKey && colourKey == o.colourKey;
    }
};

enum EPixelFormat : int {
    Index_8 = 0,
    L_8,
    R_8,
    G_8,
    B_8,
    A_8,
    BGR_332,
    RGB_332,
    LA_88,
    ABGR_4444_REV,
    ARGB_4444_REV,
    RGBA_5551_REV,
    BGRA_5551_REV,
    ARGB_1555_REV,
    ABGR_1555_REV,
    BGR_555_REV,
    RGB_555_REV,
    BGR_565_REV,
    RGB_565_REV,
    RGB_888,
    BGR_888,
    RGBA_8888,
    BGRA_8888,
    RGB_8888,
    BGR_8888,
    Generic,
};
constexpr int kPixelFormatCount = 26;
// Passed where a format is asked for: keep whatever the file holds.
constexpr int kPixelFormatAsStored = 26;

const char* PixelFormatName(int format);

// Index of the palette entry nearest to a colour: squared distance over red, green and
// blue; an entry closer than 4 wins at once, otherwise the first of the closest.
int FindNearestPaletteIndex(const CColour* palette, int count, CColour colour);

class CPixelFormat {
public:
    enum EChannel { kRed = 0, kGreen, kBlue, kAlpha, kLuminance, kChannelCount };
    struct SChannel {
        bool present = false;
        uint32_t mask = 0;
        int shift = 0;  // lowest set bit of the mask
        int bits = 0;   // set bits in the mask
        int loss = 8;   // 8 - bits
    };
    // palette: the image's 256 colours for indexed formats, otherwise ignored.
    using FRead = uint32_t (*)(const uint8_t* pixel, const CPixelFormat& format, const CColour* palette);
    using FWrite = void (*)(uint8_t* pixel, uint32_t colour, const CPixelFormat& format, const CColour* palette);

    // An empty descriptor: Generic with no bytes.
    CPixelFormat();

    // The canonical descriptor of a format 0..24; anything else gives the empty one.
    static const CPixelFormat& Canonical(int format);
    // Builds a descriptor from masks and identifies it: the first canonical format with
    // the same bytes per pixel and masks replaces it; otherwise it stays Generic.
    static CPixelFormat FromMasks(int bytesPerPixel, uint32_t red, uint32_t green, uint32_t blue,
                                  uint32_t alpha, uint32_t luminance, bool indexed = false);

    EPixelFormat GetFormat() const { return m_format; }
    const SChannel& GetChannel(int channel) const { return m_channels[channel]; }
    bool IsIndexed() const { return m_indexed; }
    bool HasLuminance() const { return m_channels[kLuminance].present; }
    bool HasAlpha() const { return m_channels[kAlpha].present; }
    int GetSignificantBits() const { return m_significantBits; }
    int GetBitsPerPixel() const { return m_bitsPerPixel; }
    int GetBytesPerPixel() const { return m_bitsPerPixel / 8; }
    bool IsValid() const { return m_bitsPerPixel > 0; }
    const SConverterFormat& GetConverterFormat() const { return m_converter; }
    // Same storage size and the same five masks: the pixels mean the same.
    bool SameLayout(const CPixelFormat& other) const;

    uint32_t Read(const uint8_t* pixel, const CColour* palette) const { return m_read(pixel, *this, palette); }
    void Write(uint8_t* pixel, uint32_t colour, const CColour* palette) const {
        m_write(pixel, colour, *this, palette);
    }
    FRead GetReader() const { return m_read; }
    FWrite GetWriter() const { return m_write; }

private:
    static CPixelFormat Build(EPixelFormat format, int bytesPerPixel, const uint32_t masks[5], bool indexed);

    EPixelFormat m_format = Generic;
    SChannel m_channels[kChannelCount];
    bool m_indexed = false;
    int m_significantBits = 0;
    int m_bitsPerPixel = 0;
    FRead m_read;
    FWrite m_write;
    SConverterFormat m_converter;
};

}  // namespace Norv
