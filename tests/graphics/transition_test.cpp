// The blend fade's arithmetic and timing (its SSE2 row is checked against the plain one
// with the blitter's other fast paths), and the cross fade.

#include <vector>

#include "graphics/screen_transition.h"
#include "graphics_test_support.h"

using Bounzel::CBlendFade;
using Bounzel::CCrossFade;

namespace {

std::unique_ptr<Norv::CImage> Filled(uint32_t colour, int w = 640, int h = 480) {
    auto image = std::make_unique<Norv::CImage>(w, h, Norv::BGRA_8888);
    image->Clear(Norv::CColour::FromPacked(colour), false);
    return image;
}

uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

}  // namespace

TEST(BlendFade, HalfwayShowsEachChannelAsTheTruncatedSumOfBothScaled) {
    double now = 5.0;
    auto fade = CBlendFade(Filled(0xFF000000).release(), true, [&] { return now; });
    auto& snapshot = const_cast<Norv::CImage&>(*fade.GetSnapshot());
    snapshot.Clear(Norv::CColour(200, 100, 50, 255), false);
    auto source = Filled(0x80F0E0D0);
    Norv::CImage target(640, 480, Norv::BGRA_8888);
    int started = 0;
    CBlendFade counted(Filled(0).release(), true, [&] { return now; }, [&] { ++started; });
    counted.Start();
    EXPECT_EQ(started, 1);

    fade.Start();
    EXPECT_TRUE(fade.IsActive());
    now = 5.3;
    ASSERT_TRUE(fade.Render(*source, target));
    // a = truncate(0.5 x 255) = 127 for the new frame, b = 128 for the old one.
    const uint32_t p = target.GetPixel(639, 479);
    EXPECT_EQ(Channel(p, 16), (0xF0u * 127 >> 8) + (200u * 128 >> 8));
    EXPECT_EQ(Channel(p, 8), (0xE0u * 127 >> 8) + (100u * 128 >> 8));
    EXPECT_EQ(Channel(p, 0), (0xD0u * 127 >> 8) + (50u * 128 >> 8));
    EXPECT_EQ(p >> 24, (0x80u + 0xFFu) & 0xFF);  // the alpha bytes are added as they are
    EXPECT_EQ(target.GetPixel(0, 0), p);
}

TEST(BlendFade, LastBlendAtTheEndThenFinished) {
    double now = 0.0;
    CBlendFade fade(Filled(0xFF0000FF).release(), true, [&] { return now; });
    fade.Start();
    auto source = Filled(0xFFFF0000);
    Norv::CImage target(640, 480, Norv::BGRA_8888);
    now = 0.6;
    EXPECT_TRUE(fade.Render(*source, target));
    EXPECT_EQ(Channel(target.GetPixel(1, 1), 16), 0xFFu * 255 >> 8);  // a = 255
    EXPECT_EQ(Channel(target.GetPixel(1, 1), 0), 0u);
    now = 0.61;
    EXPECT_FALSE(fade.Render(*source, target));
    // A clock that runs backwards shows the old screen rather than garbage.
    now = -3.0;
    EXPECT_TRUE(fade.Render(*source, target));
    EXPECT_EQ(Channel(target.GetPixel(1, 1), 0), 0xFFu * 255 >> 8);
}

TEST(BlendFade, PicturesOfOtherSizesAreNeverReadOrWrittenOutside) {
    double now = 0.0;
    CBlendFade fade(Filled(0xFF101010, 10, 3).release(), true, [&] { return now; });
    fade.Start();
    now = 0.3;
    auto source = Filled(0xFF202020, 7, 9);
    Norv::CImage target(8, 8, Norv::BGRA_8888);
    EXPECT_TRUE(fade.Render(*source, target));
    EXPECT_NE(target.GetPixel(6, 2), 0u);  // inside all three
    EXPECT_EQ(target.GetPixel(7, 2), 0u);  // beyond the source
    EXPECT_EQ(target.GetPixel(0, 3), 0u);  // beyond the snapshot
}

TEST(CrossFade, ShowsTheNewFrameAndEndsAtOnce) {
    auto* snapshot = Filled(0xFF00FF00).release();
    CCrossFade fade(snapshot, true);
    EXPECT_FALSE(fade.IsActive());
    fade.Start();
    EXPECT_TRUE(fade.IsActive());
    auto source = Filled(0xFF123456);
    Norv::CImage target(640, 480, Norv::BGRA_8888);
    EXPECT_FALSE(fade.Render(*source, target));
    EXPECT_EQ(target.GetPixel(320, 240), 0xFF123456u);
    // A snapshot not owned by the transition outlives it.
    Norv::CImage kept(4, 4, Norv::BGRA_8888);
    { CCrossFade borrowed(&kept, false); }
    EXPECT_TRUE(kept.HasPixels());
}
