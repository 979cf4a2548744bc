// CImage: creation, windows, copies, format changes, conversion and blits.

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/image.h"

using namespace Norv;

TEST(Image, CreateRoundsThePitchAndCountsLiveImages) {
    const int before = CImage::GetImageCount();
    {
        CImage a(3, 2, BGR_888);
        EXPECT_EQ(a.GetPitch(), 12);  // 9 bytes rounded up to 12
        EXPECT_TRUE(a.OwnsPixels());
        EXPECT_EQ(a.GetClipRect(), SRect(0, 0, 2, 1));
        CImage b(5, 1, A_8, 64);
        EXPECT_EQ(b.GetPitch(), 64);
        EXPECT_EQ(CImage::GetImageCount(), before + 2);
        CImage c(2, 2, Index_8);
        ASSERT_NE(c.GetPalette(), nullptr);
        c.SetGreyscalePalette();
        EXPECT_EQ(c.GetPalette()[77], CColour(77, 77, 77, 0));
    }
    EXPECT_EQ(CImage::GetImageCount(), before);
}

TEST(Image, WindowsShareTheParentsPixelsAndAreCounted) {
    CImage parent(10, 10, BGRA_8888);
    parent.Clear(CColour(0, 0, 0, 0));
    {
        CImage w;
        ASSERT_TRUE(w.Window(parent, 8, 8, 5, 5));  // clipped to 2x2
        EXPECT_EQ(w.GetWidth(), 2);
        EXPECT_EQ(w.GetHeight(), 2);
        EXPECT_EQ(parent.GetWindowCount(), 1);
        w.SetPixel(1, 1, 0xFFABCDEF);
        EXPECT_EQ(parent.GetPixel(9, 9), 0xFFABCDEFu);
        // A window cannot change its pixel format by conversion.
        EXPECT_FALSE(w.ConvertTo(RGB_565_REV));
        EXPECT_EQ(w.GetError(), CImage::kErrorNotPossible);
        // Nor can its parent change the pixel size while the window looks at it.
        EXPECT_FALSE(parent.ConvertTo(RGB_565_REV));
        EXPECT_EQ(parent.GetError(), CImage::kErrorNotPossible);
        // Re-creating the window releases the parent.
        w.Create(1, 1, A_8);
        EXPECT_EQ(parent.GetWindowCount(), 0);
        ASSERT_TRUE(w.Window(parent, 0, 0, 1, 1));
        EXPECT_EQ(parent.GetWindowCount(), 1);
        CImage outside;
        EXPECT_FALSE(outside.Window(parent, 10, 0, 3, 3));
        EXPECT_EQ(outside.GetError(), CImage::kErrorWindow);
        EXPECT_FALSE(outside.Window(parent, -5, -5, 5, 5));
        EXPECT_EQ(parent.GetWindowCount(), 1);
    }
    EXPECT_EQ(parent.GetWindowCount(), 0);
}

TEST(Image, CopySetFormatAndConvertTo) {
    CImage empty, target;
    EXPECT_FALSE(target.Copy(empty));
    EXPECT_EQ(target.GetError(), CImage::kErrorNoPixels);

    CImage src(4, 3, BGRA_8888);
    src.Clear(CColour(10, 20, 30, 40));
    ASSERT_TRUE(target.Copy(src));
    EXPECT_EQ(target.GetPixel(3, 2), 0x280A141Eu);
    EXPECT_NE(target.GetPixels(), src.GetPixels());

    // Reinterpreting keeps the bytes; a different pixel size is refused.
    EXPECT_TRUE(target.SetFormat(RGBA_8888));
    EXPECT_EQ(target.GetPixel(0, 0), 0x281E140Au);
    EXPECT_FALSE(target.SetFormat(RGB_565_REV));
    EXPECT_EQ(target.GetError(), CImage::kErrorNotPossible);

    CImage grey(2, 1, L_8);
    EXPECT_TRUE(grey.SetFormat(Index_8));
    ASSERT_NE(grey.GetPalette(), nullptr);

    // Converting keeps the clip rectangle and the colours.
    src.SetClipRect(SRect(1, 1, 2, 2));
    ASSERT_TRUE(src.ConvertTo(RGB_888));
    EXPECT_EQ(src.GetFormat(), RGB_888);
    EXPECT_EQ(src.GetPitch(), 12);
    EXPECT_EQ(src.GetClipRect(), SRect(1, 1, 2, 2));
    EXPECT_EQ(src.GetPixel(2, 2), 0xFF0A141Eu);
    // Converting to the same layout does nothing.
    const uint8_t* pixels = src.GetPixels();
    EXPECT_TRUE(src.ConvertTo(RGB_888));
    EXPECT_EQ(src.GetPixels(), pixels);

    // An indexed image converted to another indexed layout keeps its palette.
    CImage idx(2, 1, Index_8);
    idx.SetGreyscalePalette();
    idx.GetRow(0)[0] = 5;
    ASSERT_TRUE(idx.ConvertTo(BGRA_8888));
    EXPECT_EQ(idx.GetPixel(0, 0), 0x00050505u);
}

TEST(Image, BlitClipsToTheClipRectangleAndConverts) {
    CImage src(4, 4, BGRA_8888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.SetPixel(x, y, 0xFF000000u | (y * 16 + x));
    CImage dst(6, 6, BGR_888);
    dst.Clear(CColour(0, 0, 0));
    dst.SetClipRect(SRect(1, 1, 4, 4));
    // Source rectangle (1,1)-(3,3) drawn at (-1, 2): only part of it lands inside.
    EXPECT_TRUE(dst.Blit(src, -1, 2, SRect(1, 1, 3, 3)));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            uint32_t want = 0xFF000000u;
            const int sx = x + 1 + 1, sy = y - 2 + 1;  // source column and row at (x, y)
            if (x >= 1 && x <= 4 && y >= 1 && y <= 4 && sx >= 1 && sx <= 3 && sy >= 1 && sy <= 3)
                want = 0xFF000000u | (sy * 16 + sx);
            EXPECT_EQ(dst.GetPixel(x, y), want) << x << "," << y;
        }
    EXPECT_FALSE(dst.Blit(src, 10, 10));

    // Copy to position ignores the clip rectangle but not the image's edges.
    CImage screen(3, 3, RGB_565_REV);
    screen.SetClipRect(SRect(0, 0, 0, 0));
    EXPECT_TRUE(screen.CopyToPosition(src, -1, -1));
    CImage one(1, 1, RGB_565_REV);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            one.SetPixel(0, 0, src.GetPixel(x + 1, y + 1));
            EXPECT_EQ(screen.GetPixel(x, y), one.GetPixel(0, 0)) << x << "," << y;
        }
}

TEST(Image, BlitOntoItselfWorksFromACopy) {
    CImage img(5, 1, BGRA_8888);
    for (int x = 0; x < 5; ++x) img.SetPixel(x, 0, 0xFF000000u + x);
    img.Blit(img, 1, 0, SRect(0, 0, 3, 0));
    const uint32_t want[5] = {0xFF000000, 0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(img.GetPixel(x, 0), want[x]);
}
