// Pixel formats: identification from masks, reading and writing every format, the
// converter's fast pairs against the generic path, and filling.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "foundation/image.h"
#include "foundation/pixel_format.h"

using namespace Norv;

TEST(PixelFormat, IdentifiesFifteenBitSurfaceAndFallsBackToGeneric) {
    CPixelFormat f = CPixelFormat::FromMasks(2, 0x7C00, 0x03E0, 0x001F, 0, 0);
    EXPECT_EQ(f.GetFormat(), RGB_555_REV);
    EXPECT_EQ(f.GetSignificantBits(), 15);

    // Every canonical format is found again from its own masks.
    for (int i = 0; i < Generic; ++i) {
        const CPixelFormat& c = CPixelFormat::Canonical(i);
        const auto ch = [&](int k) { return c.GetChannel(k).mask; };
        CPixelFormat back = CPixelFormat::FromMasks(c.GetBytesPerPixel(), ch(0), ch(1), ch(2), ch(3), ch(4));
        EXPECT_EQ(back.GetFormat(), i) << PixelFormatName(i);
    }

    // Masks of no row: Generic, with the mask-and-shift reader and writer.
    CPixelFormat odd = CPixelFormat::FromMasks(4, 0x3FF00000, 0x000FFC00, 0x000003FF, 0, 0);
    ASSERT_EQ(odd.GetFormat(), Generic);
    EXPECT_EQ(odd.GetChannel(CPixelFormat::kRed).shift, 20);
    EXPECT_EQ(odd.GetChannel(CPixelFormat::kRed).bits, 10);
    EXPECT_EQ(odd.GetChannel(CPixelFormat::kRed).loss, -2);
    CImage src(3, 1, BGRA_8888), dst(3, 1, odd);
    src.SetPixel(0, 0, 0xFFFF0000);
    src.SetPixel(1, 0, 0xFF00FF00);
    src.SetPixel(2, 0, 0xFF123456);
    dst.Blit(src, 0, 0);
    uint32_t raw;
    std::memcpy(&raw, dst.GetRow(0), 4);
    EXPECT_EQ(raw, 0x3FF00000u);
    EXPECT_EQ(dst.GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(dst.GetPixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(dst.GetPixel(2, 0), 0xFF123456u);
}

TEST(PixelFormat, DescriptorFieldsFollowTheMasks) {
    const CPixelFormat& f = CPixelFormat::Canonical(ARGB_1555_REV);
    EXPECT_EQ(f.GetBytesPerPixel(), 2);
    EXPECT_EQ(f.GetChannel(CPixelFormat::kAlpha).mask, 0x0001u);
    EXPECT_EQ(f.GetChannel(CPixelFormat::kBlue).shift, 11);
    EXPECT_EQ(f.GetChannel(CPixelFormat::kGreen).bits, 5);
    EXPECT_EQ(f.GetChannel(CPixelFormat::kLuminance).present, false);
    const CPixelFormat& idx = CPixelFormat::Canonical(Index_8);
    EXPECT_TRUE(idx.IsIndexed());
    EXPECT_EQ(idx.GetSignificantBits(), 8);
    EXPECT_EQ(idx.GetConverterFormat().bits, 8);
    EXPECT_TRUE(idx.GetConverterFormat().indexed);
    // An 8-bit descriptor without masks is the indexed format, whatever its flag says.
    EXPECT_EQ(CPixelFormat::FromMasks(1, 0, 0, 0, 0, 0, false).GetFormat(), Index_8);
    EXPECT_TRUE(CPixelFormat::Canonical(LA_88).HasLuminance());
}

TEST(PixelFormat, EveryFormatKeepsTheColourItCanHold) {
    // Pure colours survive in every format that has the channels; greys survive in
    // luminance formats; alpha survives wherever there is an alpha channel.
    struct SCase {
        int format;
        uint32_t in, out;
    };
    const SCase cases[] = {
        {L_8, 0xFF808080, 0xFF808080},       {L_8, 0x00FFFFFF, 0xFFFFFFFF},
        {R_8, 0xFF123456, 0xFF120000},       {G_8, 0xFF123456, 0xFF003400},
        {B_8, 0xFF123456, 0xFF000056},       {A_8, 0x80FFFFFF, 0x80000000},
        {BGR_332, 0xFFFFFFFF, 0xFFFFFFFF},   {RGB_332, 0xFFFF0000, 0xFFFF0000},
        {LA_88, 0x40C0C0C0, 0x40C0C0C0},     {ABGR_4444_REV, 0xFF00FF00, 0xFF00FF00},
        {ARGB_4444_REV, 0x00FF0000, 0x00FF0000}, {RGBA_5551_REV, 0xFF0000FF, 0xFF0000FF},
        {BGRA_5551_REV, 0x7FFFFFFF, 0x00FFFFFF}, {ARGB_1555_REV, 0xFF00FF00, 0xFF00FF00},
        {ABGR_1555_REV, 0xFF0000FF, 0xFF0000FF}, {BGR_555_REV, 0x00FFFFFF, 0xFFFFFFFF},
        {RGB_555_REV, 0xFFFF0000, 0xFFFF0000},   {BGR_565_REV, 0xFF00FF00, 0xFF00FF00},
        {RGB_565_REV, 0xFF0000FF, 0xFF0000FF},   {RGB_888, 0x00123456, 0xFF123456},
        {BGR_888, 0xFF123456, 0xFF123456},   {RGBA_8888, 0x12345678, 0x12345678},
        {BGRA_8888, 0x12345678, 0x12345678}, {RGB_8888, 0x12345678, 0xFF345678},
        {BGR_8888, 0x12345678, 0xFF345678},
    };
    for (const SCase& c : cases) {
        const CPixelFormat& f = CPixelFormat::Canonical(c.format);
        uint8_t pixel[4] = {};
        f.Write(pixel, c.in, nullptr);
        EXPECT_EQ(f.Read(pixel, nullptr), c.out) << PixelFormatName(c.format);
    }
    // The byte order of the three-byte formats is the masks' little-endian order.
    uint8_t p[3];
    CPixelFormat::Canonical(RGB_888).Write(p, 0xFF112233, nullptr);
    EXPECT_EQ(p[0], 0x11);
    EXPECT_EQ(p[2], 0x33);
}

TEST(PixelFormat, NearestPaletteColour) {
    CColour palette[4] = {CColour(100, 100, 100), CColour(10, 10, 10), CColour(11, 10, 10), CColour(0, 0, 0)};
    // Distance 1 (< 4) is taken at once even though a later entry is exact.
    EXPECT_EQ(FindNearestPaletteIndex(palette, 4, CColour(10, 10, 11)), 1);
    EXPECT_EQ(FindNearestPaletteIndex(palette, 4, CColour(0, 0, 1)), 3);
    // Equal distances: the first wins.
    CColour ties[2] = {CColour(0, 0, 10), CColour(0, 0, 30)};
    EXPECT_EQ(FindNearestPaletteIndex(ties, 2, CColour(0, 0, 20)), 0);
}

TEST(PixelConverter, FastPairsMatchTheGenericPathBitForBit) {
    std::mt19937 rng(7);
    CImage frame(37, 5, BGRA_8888);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x) frame.SetPixel(x, y, rng());
    const int targets[] = {RGB_565_REV, BGR_565_REV, RGB_555_REV, BGR_555_REV, ARGB_4444_REV,
                           BGRA_5551_REV, ARGB_1555_REV, RGB_888, BGR_888, BGRA_8888};
    for (int t : targets) {
        for (int source : {BGRA_8888, BGR_8888, RGBA_8888}) {
            CImage src;
            src.Copy(frame);
            src.SetFormat(source);
            // Blit uses the converter; writing pixel by pixel is the generic path.
            CImage fast(37, 5, t), slow(37, 5, t);
            fast.Blit(src, 0, 0);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 37; ++x) slow.SetPixel(x, y, src.GetPixel(x, y));
            for (int y = 0; y < 5; ++y)
                ASSERT_EQ(0, std::memcmp(fast.GetRow(y), slow.GetRow(y), 37 * fast.GetBytesPerPixel()))
                    << PixelFormatName(source) << " to " << PixelFormatName(t);
        }
    }
    CPixelConverter c;
    EXPECT_FALSE(c.Request(CPixelFormat::Canonical(RGB_565_REV).GetConverterFormat(),
                           CPixelFormat::Canonical(BGRA_8888).GetConverterFormat()));
    EXPECT_FALSE(c.Copy(frame.GetPixels(), 0, 0, 1, 1, frame.GetPitch(), frame.GetPixels(), 0, 0, frame.GetPitch()));
}

TEST(ImageClear, FastAndSlowFillsAgreeAndKeepToTheClipRectangle) {
    for (int format : {Index_8, L_8, A_8, RGB_565_REV, ARGB_4444_REV, BGR_888, BGRA_8888, LA_88}) {
        CImage a(9, 4, format), b(9, 4, format);
        if (a.GetDescriptor().IsIndexed()) {
            a.SetGreyscalePalette();
            b.SetGreyscalePalette();
        }
        a.SetClipRect(SRect(2, 1, 6, 2));
        b.SetClipRect(SRect(2, 1, 6, 2));
        a.Clear(CColour(200, 150, 100, 50), true);
        b.Clear(CColour(200, 150, 100, 50), false);
        for (int y = 0; y < 4; ++y) {
            ASSERT_EQ(0, std::memcmp(a.GetRow(y), b.GetRow(y), 9 * a.GetBytesPerPixel())) << PixelFormatName(format);
            for (int x = 0; x < 9; ++x) {
                const bool inside = x >= 2 && x <= 6 && y >= 1 && y <= 2;
                const bool zero = std::all_of(a.GetRow(y) + x * a.GetBytesPerPixel(),
                                              a.GetRow(y) + (x + 1) * a.GetBytesPerPixel(),
                                              [](uint8_t v) { return v == 0; });
                if (!inside) {
                    EXPECT_TRUE(zero) << PixelFormatName(format) << " " << x << "," << y;
                }
            }
        }
    }
    // An indexed fill takes the nearest palette entry.
    CImage idx(2, 2, Index_8);
    idx.SetGreyscalePalette();
    idx.Clear(CColour(101, 99, 100), true);
    EXPECT_EQ(idx.GetRow(0)[0], 100);
}
