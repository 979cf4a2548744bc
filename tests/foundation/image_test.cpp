// CImage: creation, windows, copies, format changes, conversion and blits.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/image.h"

using namespace Norv;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

uint32_t Pattern(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y * 16 + x); }

void FillPattern(CImage& image) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) image.SetPixel(x, y, Pattern(x, y));
}

// Every pixel of the image equals the pattern at (x + dx, y + dy).
::testing::AssertionResult ShowsPattern(const CImage& image, int dx, int dy) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetPixel(x, y) != Pattern(x + dx, y + dy))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                                     << image.GetPixel(x, y);
    return ::testing::AssertionSuccess();
}

// Caps the address space a little above what is in use and asks for a gigabyte image:
// 0 when Create fails the way it should.
int CreateUnderCappedMemory() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (rlim_t{256} << 20);
    const rlimit limit{cap, cap};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    CImage image;
    const bool made = image.Create(CImage::kMaxSide, CImage::kMaxSide, BGRA_8888);
    return !made && image.GetError() == CImage::kErrorNotPossible && !image.HasPixels() ? 0 : 1;
}

}  // namespace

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

TEST(Image, FailuresLeaveTheirErrorCode) {
    struct SCase {
        const char* what;
        std::function<bool(CImage&)> run;
        bool succeeds;
    } cases[] = {
        {"the side limit", [](CImage& i) { return i.Create(CImage::kMaxSide, 1, A_8); }, true},
        {"an empty size", [](CImage& i) { return i.Create(0, 5, BGRA_8888); }, true},
        {"wider than the limit", [](CImage& i) { return i.Create(CImage::kMaxSide + 1, 1, A_8); }, false},
        {"taller than the limit", [](CImage& i) { return i.Create(1, CImage::kMaxSide + 1, A_8); }, false},
        {"a negative width", [](CImage& i) { return i.Create(-3, 2, A_8); }, false},
        {"a pitch wider than any row", [](CImage& i) { return i.Create(2, 2, A_8, CImage::kMaxPitch + 4); }, false},
        {"no pixel format", [](CImage& i) { return i.Create(2, 2, 99); }, false},
        {"blit into an image without pixels",
         [](CImage& i) {
             CImage source(2, 2, BGRA_8888);
             return i.Blit(source, 0, 0);
         },
         false},
        {"copy to a position in an image without pixels",
         [](CImage& i) {
             CImage source(2, 2, BGRA_8888);
             return i.CopyToPosition(source, 0, 0);
         },
         false},
    };
    for (const auto& c : cases) {
        CImage image;
        image.SetError(CImage::kErrorRead);  // every operation clears or sets it
        EXPECT_EQ(c.run(image), c.succeeds) << c.what;
        EXPECT_EQ(image.GetError(), c.succeeds ? CImage::kErrorNone : CImage::kErrorNotPossible) << c.what;
        if (!c.succeeds) {
            EXPECT_FALSE(image.HasPixels()) << c.what;
        }
    }
}

TEST(Image, CreateReportsMemoryItCannotHave) {
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator ends the process instead of failing";
    // In a child process whose address space is capped, a gigabyte image cannot be had.
    EXPECT_EXIT(std::_Exit(CreateUnderCappedMemory()),
        ::testing::ExitedWithCode(0), "");
}

// A parent with a window, and a window of that window, under each operation that could
// take the pixels away from them. Run under AddressSanitizer, any window left on freed
// pixels is a reported use after free.
TEST(ImageWindows, NoOperationLeavesAWindowOnFreedPixels) {
    struct SImages {
        std::unique_ptr<CImage> parent, middle;
    };
    enum EOutcome {
        kRefused,   // error 2, everything as it was
        kInPlace,   // done in the shared pixels: the windows see the change
        kDetached,  // the windows go on alone with the pixels they showed
    };
    CImage other(3, 3, BGRA_8888);
    FillPattern(other);
    std::vector<uint8_t> borrowed(8 * 8 * 4);
    std::vector<uint8_t> picture;
    {
        CImage saved(6, 6, BGRA_8888);
        saved.Clear(CColour(9, 8, 7, 255));
        CMemFile out("p.tga", kModeReadWriteNew);
        ASSERT_TRUE(saved.Save(out));
        picture = out.GetData();
    }
    struct SCase {
        const char* what;
        std::function<bool(SImages&)> run;
        EOutcome outcome;
        bool onMiddle = false;  // the operation is on the first window, not the parent
    } cases[] = {
        {"Create", [](SImages& i) { return i.parent->Create(6, 6, BGRA_8888); }, kRefused},
        {"Create empty", [](SImages& i) { return i.parent->Create(0, 0, BGRA_8888); }, kRefused},
        {"Copy", [&](SImages& i) { return i.parent->Copy(other); }, kRefused},
        {"Bind",
         [&](SImages& i) {
             i.parent->Bind(borrowed.data(), 8, 8, BGRA_8888);
             return i.parent->GetError() == CImage::kErrorNone;
         },
         kRefused},
        {"Window", [&](SImages& i) { return i.parent->Window(other, 0, 0, 2, 2); }, kRefused},
        {"ConvertTo another pixel size", [](SImages& i) { return i.parent->ConvertTo(RGB_565_REV); }, kRefused},
        {"ConvertTo the same pixel size", [](SImages& i) { return i.parent->ConvertTo(RGBA_8888); }, kInPlace},
        {"Load",
         [&](SImages& i) {
             CMemFile file("p.tga", picture.data(), picture.size());
             return i.parent->Load(file, kPixelFormatAsStored, true);
         },
         kInPlace},
        {"Destroy",
         [](SImages& i) {
             i.parent->Destroy();
             return true;
         },
         kDetached},
        {"destroying the parent",
         [](SImages& i) {
             i.parent.reset();
             return true;
         },
         kDetached},
        {"Create on the middle window", [](SImages& i) { return i.middle->Create(2, 2, BGRA_8888); }, kRefused, true},
        {"Destroy the middle window",
         [](SImages& i) {
             i.middle->Destroy();
             return true;
         },
         kDetached, true},
        {"destroying the middle window",
         [](SImages& i) {
             i.middle.reset();
             return true;
         },
         kDetached, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SImages images{std::make_unique<CImage>(6, 6, BGRA_8888), std::make_unique<CImage>()};
        FillPattern(*images.parent);
        ASSERT_TRUE(images.middle->Window(*images.parent, 1, 1, 4, 4));
        CImage inner;
        ASSERT_TRUE(inner.Window(*images.middle, 1, 1, 2, 2));
        CImage* target = c.onMiddle ? images.middle.get() : images.parent.get();
        const uint8_t* pixels = target->GetPixels();

        const bool result = c.run(images);
        switch (c.outcome) {
            case kRefused:
                EXPECT_FALSE(result);
                EXPECT_EQ(target->GetError(), CImage::kErrorNotPossible);
                EXPECT_EQ(target->GetPixels(), pixels);
                EXPECT_EQ(images.parent->GetWindowCount(), 1);
                EXPECT_EQ(images.middle->GetParent(), images.parent.get());
                EXPECT_TRUE(ShowsPattern(*images.middle, 1, 1));
                EXPECT_TRUE(ShowsPattern(inner, 2, 2));
                // Still one set of pixels.
                images.parent->SetPixel(2, 2, 0xFF123456u);
                EXPECT_EQ(inner.GetPixel(0, 0), 0xFF123456u);
                break;
            case kInPlace:
                EXPECT_TRUE(result);
                EXPECT_EQ(target->GetPixels(), pixels);
                EXPECT_EQ(images.middle->GetParent(), images.parent.get());
                for (int y = 0; y < 2; ++y)
                    EXPECT_EQ(std::memcmp(inner.GetRow(y), images.parent->GetRow(y + 2) + 2 * 4, 2 * 4), 0);
                break;
            case kDetached:
                EXPECT_TRUE(result);
                if (images.middle) {
                    // Emptied itself, or still showing its pixels with its own window.
                    EXPECT_EQ(images.middle->HasPixels(), !c.onMiddle);
                    EXPECT_EQ(images.middle->GetWindowCount(), c.onMiddle ? 0 : 1);
                    if (!c.onMiddle) {
                        EXPECT_TRUE(ShowsPattern(*images.middle, 1, 1));
                    }
                }
                if (images.parent) {
                    EXPECT_EQ(images.parent->GetWindowCount(), 0);
                    EXPECT_EQ(images.parent->HasPixels(), c.onMiddle);
                }
                EXPECT_EQ(inner.GetParent(), c.onMiddle ? nullptr : images.middle.get());
                EXPECT_TRUE(ShowsPattern(inner, 2, 2));
                inner.SetPixel(1, 1, 0xFF654321u);
                EXPECT_EQ(inner.GetPixel(1, 1), 0xFF654321u);
                // What is left of the parent can be made anew now that nothing looks at it.
                if (images.parent) {
                    EXPECT_TRUE(images.parent->Create(2, 2, A_8));
                }
                break;
        }
        // Whatever happened, the parent may go first; the windows still read their pixels.
        std::vector<uint32_t> before;
        for (int y = 0; y < inner.GetHeight(); ++y)
            for (int x = 0; x < inner.GetWidth(); ++x) before.push_back(inner.GetPixel(x, y));
        images.parent.reset();
        if (images.middle) {
            EXPECT_EQ(images.middle->GetParent(), nullptr);
            images.middle->SetPixel(0, 0, 0xFF0000FFu);
        }
        std::vector<uint32_t> after;
        for (int y = 0; y < inner.GetHeight(); ++y)
            for (int x = 0; x < inner.GetWidth(); ++x) after.push_back(inner.GetPixel(x, y));
        EXPECT_EQ(after, before);
        images.middle.reset();
        EXPECT_EQ(inner.GetParent(), nullptr);
        inner.SetPixel(0, 0, 0xFF00FF00u);
        EXPECT_EQ(inner.GetPixel(0, 0), 0xFF00FF00u);
    }
}
