// The pixel converter and the clearer, lent to the images: the fast pairs against the
// images' own pixel-by-pixel paths, the pairs it declines, and fills.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "blitter/pixel_converter.h"
#include "foundation/image.h"

using namespace Norv;
using namespace Plimb;

TEST(PixelConverter, FastPairsMatchTheGenericPathBitForBit) {
    InstallPixelConverter();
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
            // Every 16- and 24-bit target is a fast pair; 32 bits only to the same format.
            CPixelConverter probe;
            ASSERT_EQ(probe.Request(src.GetDescriptor().GetConverterFormat(),
                                    CPixelFormat::Canonical(t).GetConverterFormat()),
                      CPixelFormat::Canonical(t).GetBytesPerPixel() < 4 || source == t)
                << PixelFormatName(source) << " to " << PixelFormatName(t);
            // Blit uses the converter; writing pixel by pixel is the generic path. The
            // second blit takes a rectangle from inside the source to an odd position.
            const SRect part(5, 1, 33, 4);
            CImage fast(37, 5, t), slow(37, 5, t);
            fast.Blit(src, 0, 0);
            fast.Blit(src, 3, 0, part);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 37; ++x) slow.SetPixel(x, y, src.GetPixel(x, y));
            for (int y = part.top; y <= part.bottom; ++y)
                for (int x = part.left; x <= part.right; ++x) slow.SetPixel(x - 2, y - 1, src.GetPixel(x, y));
            for (int y = 0; y < 5; ++y)
                ASSERT_EQ(0, std::memcmp(fast.GetRow(y), slow.GetRow(y), 37 * fast.GetBytesPerPixel()))
                    << PixelFormatName(source) << " to " << PixelFormatName(t) << " row " << y;
        }
    }
    CPixelConverter c;
    EXPECT_FALSE(c.Request(CPixelFormat::Canonical(RGB_565_REV).GetConverterFormat(),
                           CPixelFormat::Canonical(BGRA_8888).GetConverterFormat()));
    EXPECT_FALSE(c.Copy(frame.GetPixels(), 0, 0, 1, 1, frame.GetPitch(), frame.GetPixels(), 0, 0, frame.GetPitch()));
}

TEST(PixelClearer, FastAndSlowFillsAgreeAndKeepToTheClipRectangle) {
    InstallPixelConverter();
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
