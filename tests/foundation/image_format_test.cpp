// Pixel formats: identification from masks, reading and writing every format, and the
// fast paths an image may be lent.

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

// The image layer only has its pixel-by-pixel paths; faster ones are lent from above.
// Each call decides whether it may use them, and a path that declines changes nothing.
TEST(ImageFastPaths, AreAskedOnlyWhereTheCallAllowsThemAndMayDecline) {
    static int converts = 0, clears = 0;
    static bool accept = false;
    static const SFastPixelPaths recorder = {
        [](const SConverterFormat&, const SConverterFormat&, const void*, int, int, int, int, int, void* d, int, int,
           int) {
            ++converts;
            if (accept) std::memset(d, 0xAB, 2);  // marks the first pixel, nothing else
            return accept;
        },
        [](const SConverterFormat&, void*, int, int, int, int, int, CColour, uint8_t) {
            ++clears;
            return false;
        }};
    CImage source(3, 2, BGRA_8888), rgb(3, 2, RGB_565_REV), grey(3, 2, L_8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) source.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 0x405060 + y * 7));
    CImage::SetFastPaths(&recorder);
    rgb.Blit(source, 0, 0);
    EXPECT_EQ(converts, 1);
    grey.Blit(source, 0, 0);  // luminance destinations always go pixel by pixel
    EXPECT_EQ(converts, 1);
    grey.CopyToPosition(source, 0, 0);  // the display's path always asks
    EXPECT_EQ(converts, 2);
    rgb.Clear(CColour(1, 2, 3), false);
    EXPECT_EQ(clears, 0);
    rgb.Clear(CColour(1, 2, 3), true);
    EXPECT_EQ(clears, 1);
    // Declined: the pixel-by-pixel result, the same as with no paths at all.
    CImage declined(3, 2, RGB_565_REV), reference(3, 2, RGB_565_REV);
    declined.Blit(source, 0, 0);
    accept = true;
    CImage accepted(3, 2, RGB_565_REV);
    accepted.Blit(source, 0, 0);
    CImage::SetFastPaths(nullptr);
    reference.Blit(source, 0, 0);
    EXPECT_EQ(converts, 4);
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(0, std::memcmp(declined.GetRow(y), reference.GetRow(y), 6));
    EXPECT_EQ(accepted.GetRow(0)[0], 0xAB);
    EXPECT_EQ(accepted.GetRow(0)[2], 0);  // the accepted path's work stands alone
}
