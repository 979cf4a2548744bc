// The renderer: the blend arithmetic of every kind and mode, clipping, the mode 1 /
// alpha 255 rule, and the SIMD functions against the plain ones (random draws, and every
// run length through the shared fast-path check).

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "blitter/mask.h"
#include "blitter/renderer.h"
#include "fast_path_check.h"
#include "foundation/output_stream.h"
#include "support/log_capture.h"

using namespace Norv;
using namespace Plimb;
using BlitterTest::SFastPathCase;
using BlitterTest::SFastPathCheck;

namespace {

// A one-pixel draw of source pixel s onto destination pixel d.
uint32_t DrawOne(const CRenderer::STable& table, int kind, int mode, uint32_t d, uint32_t s, int alpha,
                 uint32_t colour) {
    CImage src(1, 1, kind == 1 ? BGRA_8888 : A_8);
    if (kind == 1) {
        std::memcpy(src.GetPixels(), &s, 4);
    } else {
        src.GetPixels()[0] = static_cast<uint8_t>(s);
    }
    // A mask with one translucent run, whatever the pixel holds.
    CImage shape(1, 1, A_8);
    shape.GetPixels()[0] = 1;
    CMask mask;
    mask.Build(shape, &CMask::ClassifyGlyph);
    CImage dst(1, 1, BGRA_8888);
    std::memcpy(dst.GetPixels(), &d, 4);
    EXPECT_TRUE(CRenderer::DrawWith(table, 0, 0, src, dst, dst.GetClipRect(), mask, kind, mode, alpha, colour));
    uint32_t out;
    std::memcpy(&out, dst.GetPixels(), 4);
    return out;
}

void FillRow(CImage& img, int y, const std::vector<uint32_t>& pixels) {
    for (size_t i = 0; i < pixels.size(); ++i) img.SetPixel(static_cast<int>(i), y, pixels[i]);
}

}  // namespace

TEST(Renderer, BlendArithmeticOfEveryKindAndMode) {
    struct SCase {
        int kind, mode;
        uint32_t d, s;
        int alpha;
        uint32_t colour, want;
    };
    const SCase cases[] = {
        {1, 0, 0x80402010, 0x40302010, 255, 0, 0xC05F371B},
        {1, 1, 0x80402010, 0x40302010, 128, 0, 0x404F2B15},
        {1, 2, 0x11F0F0F0, 0xFF203040, 255, 0, 0x11FFFFFF},  // saturates, keeps d's top byte
        {1, 3, 0x11F0F0F0, 0xFF203040, 128, 0, 0x11FFFFFF},
        {1, 2, 0x11FFFFFF, 0xFFFFFFFF, 255, 0, 0x11FFFFFF},  // white plus anything stays white
        {2, 0, 0x80402010, 100, 255, 0xC0FF8040, 0x40894522},
        {2, 1, 0x80402010, 100, 128, 0xC0FF8040, 0x40643218},
        {2, 2, 0x80402010, 100, 255, 0xC0FF8040, 0x80A35229},
        {2, 3, 0x80402010, 100, 128, 0xC0FF8040, 0x8071391C},
        // Mode 0 is one 32-bit addition: a source that is not premultiplied carries
        // from one byte into the next, exactly as the game always did.
        {1, 0, 0xFFFFFFFF, 0x01FFFFFF, 255, 0, 0x01FDFDFC},
    };
    for (const CRenderer::STable* table : {&CRenderer::PlainTable(), &CRenderer::FastTable()})
        for (const SCase& c : cases)
            EXPECT_EQ(DrawOne(*table, c.kind, c.mode, c.d, c.s, c.alpha, c.colour), c.want)
                << "kind " << c.kind << " mode " << c.mode << (table == &CRenderer::PlainTable() ? " plain" : " fast");
}

TEST(Renderer, ModeOneAtFullAlphaIsModeZeroOnlyWhenClipped) {
    // An opaque, a translucent and an opaque span; the opaque pixels are copied by mode 0.
    CImage src(6, 1, BGRA_8888);
    FillRow(src, 0, {0xFF102030, 0xFF405060, 0x80202020, 0x40101010, 0xFF708090, 0xFFFFFFFF});
    CMask mask;
    mask.Build(src, &CMask::ClassifyImage);
    ASSERT_EQ(mask.GetRunCount(0), 3);
    auto draw = [&](bool clipped, int mode) {
        CImage dst(8, 1, BGRA_8888);
        dst.Clear(CColour(90, 80, 70, 60));
        if (clipped)
            CRenderer::Draw(1, 0, src, dst, dst.GetClipRect(), mask, 1, mode, 255, 0);
        else
            CRenderer::DrawUnclipped(1, 0, src, dst, mask, 1, mode, 255, 0);
        std::vector<uint32_t> out;
        for (int x = 0; x < 8; ++x) out.push_back(dst.GetPixel(x, 0));
        return out;
    };
    const auto mode0 = draw(true, 0);
    EXPECT_EQ(mode0[1], 0xFF102030u);
    EXPECT_EQ(draw(true, 1), mode0);
    const auto unclipped = draw(false, 1);
    EXPECT_NE(unclipped, mode0);
    // Blended at alpha 255 an opaque pixel loses a little: (c x 255) >> 8.
    EXPECT_EQ(unclipped[1], 0xFF0F1F2Fu);
}

TEST(Renderer, ClippingRowsAndRuns) {
    CImage src(5, 4, BGRA_8888);
    for (int y = 0; y < 4; ++y)
        FillRow(src, y, {0xFF000001u + y * 16, 0xFF000002u + y * 16, 0xFF000003u + y * 16, 0xFF000004u + y * 16,
                         0xFF000005u + y * 16});
    CMask mask;
    mask.Build(src, &CMask::ClassifyImage);
    CImage dst(10, 10, BGRA_8888);

    // A mask whose rows all lie above the clip rectangle draws nothing.
    dst.Clear(CColour(0, 0, 0, 0));
    EXPECT_FALSE(CRenderer::Draw(0, 0, src, dst, SRect(0, 4, 9, 9), mask, 1, 0, 255, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(dst.GetPixel(x, y), 0u);

    // A run partly left of the clip rectangle starts at clip left with the matching
    // source pixel; partly right of it, it ends at clip right.
    EXPECT_TRUE(CRenderer::Draw(2, 3, src, dst, SRect(4, 4, 5, 9), mask, 1, 0, 255, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            uint32_t want = 0;
            if (x >= 4 && x <= 5 && y >= 4 && y <= 6) want = src.GetPixel(x - 2, y - 3);
            ASSERT_EQ(dst.GetPixel(x, y), want) << x << "," << y;
        }

    // A clip rectangle beyond the destination is cut to the destination.
    dst.Clear(CColour(0, 0, 0, 0));
    EXPECT_TRUE(CRenderer::Draw(7, 8, src, dst, SRect(-100, -100, 100, 100), mask, 1, 2, 255, 0));
    EXPECT_EQ(dst.GetPixel(9, 9), src.GetPixel(2, 1) & 0x00FFFFFF);

    // An unclipped draw that was wrong about fitting still stays inside.
    CImage small(3, 3, BGRA_8888);
    small.Clear(CColour(0, 0, 0, 0));
    EXPECT_TRUE(CRenderer::DrawUnclipped(1, 1, src, small, mask, 1, 0, 255, 0));
    EXPECT_EQ(small.GetPixel(2, 2), src.GetPixel(1, 1));

    // Wrong pixel sizes are refused rather than read past.
    CImage coverage(5, 4, A_8);
    EXPECT_FALSE(CRenderer::Draw(0, 0, coverage, dst, dst.GetClipRect(), mask, 1, 0, 255, 0));
    CImage dst16(10, 10, RGB_565_REV);
    EXPECT_FALSE(CRenderer::Draw(0, 0, src, dst16, dst16.GetClipRect(), mask, 1, 0, 255, 0));
    CImage tiny(2, 2, BGRA_8888);
    EXPECT_FALSE(CRenderer::Draw(0, 0, tiny, dst, dst.GetClipRect(), mask, 1, 0, 255, 0));
}

TEST(Renderer, FastFunctionsEqualThePlainOnesBitForBit) {
    std::mt19937 rng(12345);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int iteration = 0; iteration < 1500; ++iteration) {
        const int kind = rnd(1, 2);
        const int w = rnd(1, 45), h = rnd(1, 6);
        CImage src(w, h, kind == 1 ? BGRA_8888 : A_8);
        CImage shape(w, h, BGRA_8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Mostly sensible premultiplied pixels, sometimes anything at all.
                const int a = rnd(0, 3) == 0 ? 255 : rnd(0, 2) == 0 ? 0 : rnd(0, 255);
                uint32_t p = rng();
                if (rnd(0, 4)) {
                    const uint32_t r = rnd(0, a), g = rnd(0, a), b = rnd(0, a);
                    p = (static_cast<uint32_t>(a) << 24) | (r << 16) | (g << 8) | b;
                }
                shape.SetPixel(x, y, static_cast<uint32_t>(a) << 24);
                if (kind == 1)
                    src.SetPixel(x, y, p);
                else
                    src.GetRow(y)[x] = static_cast<uint8_t>(rnd(0, 1) ? a : rng());
            }
        CMask mask;
        mask.Build(shape, &CMask::ClassifyImage);
        const int mode = rnd(0, 3);
        const int alpha = rnd(0, 2) == 0 ? 255 : rnd(0, 255);
        const uint32_t colour = rng();
        const int dw = rnd(1, 60), dh = rnd(1, 10);
        CImage plain(dw, dh, BGRA_8888), fast(dw, dh, BGRA_8888);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const uint32_t p = rng();
                plain.SetPixel(x, y, p);
                fast.SetPixel(x, y, p);
            }
        const int x = rnd(-w, dw), y = rnd(-h, dh);
        const SRect clip(rnd(-2, dw), rnd(-2, dh), rnd(-2, dw + 2), rnd(-2, dh + 2));
        const bool clipped = rnd(0, 1);
        bool a, b;
        if (clipped) {
            a = CRenderer::DrawWith(CRenderer::PlainTable(), x, y, src, plain, clip, mask, kind, mode, alpha, colour);
            b = CRenderer::DrawWith(CRenderer::FastTable(), x, y, src, fast, clip, mask, kind, mode, alpha, colour);
        } else {
            a = CRenderer::DrawUnclippedWith(CRenderer::PlainTable(), x, y, src, plain, mask, kind, mode, alpha, colour);
            b = CRenderer::DrawUnclippedWith(CRenderer::FastTable(), x, y, src, fast, mask, kind, mode, alpha, colour);
        }
        ASSERT_EQ(a, b);
        for (int yy = 0; yy < dh; ++yy)
            ASSERT_EQ(0, std::memcmp(plain.GetRow(yy), fast.GetRow(yy), static_cast<size_t>(dw) * 4))
                << "iteration " << iteration << " kind " << kind << " mode " << mode << " alpha " << alpha
                << (clipped ? " clipped" : " unclipped") << " row " << yy;
    }
}

TEST(Renderer, StartupLogsTheChoice) {
    BounzelTest::CLogCapture log;
    CRenderer::Startup(true, "YES");
    EXPECT_TRUE(log.HasLine("MMX is available")) << log.Text();
    EXPECT_TRUE(log.HasLine("MMX disabled in bounzel.cfg")) << log.Text();
    EXPECT_TRUE(log.HasLine("Not using MMX")) << log.Text();
    EXPECT_TRUE(CRenderer::IsInitialised());
}

TEST(Renderer, OpaqueBackgroundsDrawLikeAnyOtherImage) {
    // A full-width opaque picture is copied in blocks when the memory allows; the result
    // must be what the row-by-row functions give, translucent rows included.
    CImage src(8, 5, BGRA_8888);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) src.SetPixel(x, y, 0xFF000000u | (y * 8 + x) * 0x010203u);
    src.SetPixel(4, 3, 0x40101010);
    CMask mask;
    mask.Build(src, &CMask::ClassifyImage);
    for (int pitch : {32, 48}) {
        std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * 6, 0x55);
        CImage dst;
        dst.Bind(pixels.data(), 8, 6, BGRA_8888, pitch);
        ASSERT_TRUE(CRenderer::Draw(0, 0, src, dst, dst.GetClipRect(), mask, 1, 0, 255, 0));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                uint32_t want = y < 5 ? src.GetPixel(x, y) : 0x55555555u;
                if (x == 4 && y == 3) want = Blend::ImageNormal(0x55555555u, 0x40101010u);
                ASSERT_EQ(dst.GetPixel(x, y), want) << "pitch " << pitch << " at " << x << "," << y;
            }
    }
}

// Long runs take other code paths than the random test's mostly short ones (overlapping
// moves for 4-16 opaque pixels, loops beyond): every run length up to 70, opaque,
// translucent and opaque with soft ends, in every mode, clipped by a column at each end
// and unclipped, through the shared fast-path check.
TEST(Renderer, FastFunctionsEqualThePlainOnesForEveryRunLength) {
    SFastPathCheck<uint32_t, uint32_t> check;
    check.maxWidth = 70;
    check.heights = {2};
    check.sourceSkews = {0, 1};
    check.destinationSkews = {0, 3};
    check.paddings = {0};
    check.variants = 3 * 4 * 2 * 2;  // pattern, mode, alpha, clipped
    // Premultiplied pixels whose alpha follows the pattern; the colour bytes come from
    // the check's fill.
    check.prepare = [](const SFastPathCase& c, uint32_t* source, uint32_t*) {
        const int pattern = c.variant / 16;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                uint32_t& p = source[y * c.sourcePitch + x];
                const bool edge = x < 2 || x >= c.width - 2;
                const uint32_t a = pattern == 0 ? 255 : pattern == 1 ? 1 + (p >> 24) % 254 : (edge ? 90 : 255);
                const uint32_t r = ((p >> 16) & 0xFF) % (a + 1), g = ((p >> 8) & 0xFF) % (a + 1), b = (p & 0xFF) % (a + 1);
                p = (a << 24) | (r << 16) | (g << 8) | b;
            }
    };
    check.run = [](const SFastPathCase& c, const uint32_t* source, const uint32_t*, uint32_t* destination, bool fast) {
        if (c.width == 0) return;
        const int mode = c.variant / 4 % 4;
        const int alpha = c.variant / 2 % 2 ? 100 : 255;
        const bool clipped = c.variant % 2;
        CImage src, dst;
        src.Bind(const_cast<uint32_t*>(source), c.width, c.height, BGRA_8888, c.sourcePitch * 4);
        dst.Bind(destination, c.width, c.height, BGRA_8888, c.destinationPitch * 4);
        CMask mask;
        mask.Build(src, &CMask::ClassifyImage);
        const CRenderer::STable& table = fast ? CRenderer::FastTable() : CRenderer::PlainTable();
        if (clipped)
            CRenderer::DrawWith(table, 0, 0, src, dst, SRect(1, 0, c.width - 2, c.height - 1), mask, 1, mode, alpha, 0);
        else
            CRenderer::DrawUnclippedWith(table, 0, 0, src, dst, mask, 1, mode, alpha, 0);
    };
    check.Check();
}
