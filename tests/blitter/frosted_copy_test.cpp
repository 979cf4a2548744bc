// The frosted copy of a whole screen: what the player sees behind the pause screen and
// the messages, taken from a picture of any format.

#include <gtest/gtest.h>

#include <cstring>

#include "blitter/frosted_copy.h"
#include "blitter/kernels.h"

using namespace Norv;
using namespace Plimb;

TEST(FrostedCopy, WhiteScreenBecomesEvenGrey143) {
    // Nine times 255 over 16, truncated: every pixel alike, the edges included.
    CImage white(640, 480, BGRA_8888);
    white.Clear(CColour(255, 255, 255, 255));
    CImage frosted;
    ASSERT_TRUE(FrostedCopy(white, frosted));
    ASSERT_EQ(frosted.GetWidth(), 640);
    ASSERT_EQ(frosted.GetHeight(), 480);
    EXPECT_EQ(frosted.GetFormat(), BGRA_8888);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (frosted.GetPixel(x, y) != 0xFF8F8F8Fu)
                FAIL() << "pixel " << x << "," << y << " is " << std::hex << frosted.GetPixel(x, y);
}

TEST(FrostedCopy, BothRoutinesAgreeOnAScreenAndOtherFormatsAreConverted) {
    // A busy picture frosted with the plain and the fast routine gives the same bytes.
    CImage picture(640, 480, BGRA_8888);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            picture.SetPixel(x, y,
                             0xFF000000u | static_cast<uint32_t>((x * 7 + y * 13) & 255) << 16 |
                                 static_cast<uint32_t>((x ^ y) & 255) << 8 | static_cast<uint32_t>(x * y & 255));
    CImage plain(640, 480, BGRA_8888), fast(640, 480, BGRA_8888);
    FrostBlockPlain(reinterpret_cast<const uint32_t*>(picture.GetPixels()), picture.GetPitch() / 4,
                    reinterpret_cast<uint32_t*>(plain.GetPixels()), plain.GetPitch() / 4, 640, 480);
    FrostBlockSSE2(reinterpret_cast<const uint32_t*>(picture.GetPixels()), picture.GetPitch() / 4,
                   reinterpret_cast<uint32_t*>(fast.GetPixels()), fast.GetPitch() / 4, 640, 480);
    for (int y = 0; y < 480; ++y) ASSERT_EQ(0, std::memcmp(plain.GetRow(y), fast.GetRow(y), 640 * 4)) << "row " << y;

    // A 24-bit picture is frosted as 32-bit pixels.
    CImage rgb(8, 8, RGB_888);
    rgb.Clear(CColour(255, 255, 255, 255));
    CImage frosted;
    ASSERT_TRUE(FrostedCopy(rgb, frosted));
    EXPECT_EQ(frosted.GetBytesPerPixel(), 4);
    EXPECT_EQ(frosted.GetPixel(4, 4) & 0x00FFFFFFu, 0x008F8F8Fu);

    // Nothing to frost: an empty result, not a crash.
    CImage empty;
    EXPECT_FALSE(FrostedCopy(empty, frosted));
    EXPECT_FALSE(frosted.HasPixels());
}
