// Sprites from small generated sprite folders: frame order, sequences, offsets, the
// top-level keys and what they do to frames and instances, sub-pixel copies, drawing,
// and descriptions that are wrong in every way we could think of.

#include <cmath>

#include "blitter/renderer.h"
#include "graphics/sprite.h"
#include "graphics/sprite_instance.h"
#include "graphics_test_support.h"

using namespace GraphicsTest;
using Bounzel::CSprite;
using Bounzel::CSpriteInstance;
using Bounzel::CSpriteRef;

namespace {

// Load reads the sprite at '/' plus the name from the scratch drive, keeps Load's answer in
// loaded, and returns the sprite even when loading failed, so a test can inspect what a failed
// load leaves behind.
class SpriteTest : public CScratchTest {
protected:
    CSpriteRef Load(const std::string& name) {
        auto sprite = std::make_shared<CSprite>();
        loaded = sprite->Load(*drive, ("/" + name).c_str());
        return sprite;
    }
    // Overwritten by every Load call, so a test must read it before loading another sprite.
    bool loaded = false;
};

// Each frame is as wide as its number, so the order shows in the widths.
void WriteNumberedFrames(const fs::path& folder, const std::string& base, std::initializer_list<int> numbers) {
    // All frames are 2 pixels high and opaque white, so only the width tells them apart.
    for (int n : numbers) WriteSolidFrame(folder / (base + std::to_string(n) + ".tga"), n, 2, 0xFFFFFFFF);
}

std::vector<int> FrameWidths(const CSprite& sprite) {
    std::vector<int> widths;
    // Widths in the sprite's own frame order, which the tests compare against the expected order.
    for (int i = 0; i < sprite.GetFrameCount(); ++i) widths.push_back(sprite.GetFrame(i)->image.GetWidth());
    return widths;
}

std::vector<int> FrameList(const CSprite& sprite, int sequence) {
    const auto* s = sprite.GetSequence(sequence);
    // A missing sequence gives an empty list, so the comparison fails instead of dereferencing
    // null.
    return s ? std::vector<int>(s->frameList.begin(), s->frameList.end()) : std::vector<int>{};
}

}  // namespace

// NaturalCompare answers -1, 0 or 1. Digit runs compare by value, so walk2 comes before walk10 and
// x2y10 after x2y9. With equal values, leading zeros put the longer run first, as f007 before f7.
// A prefix sorts first, a 20-digit run still counts as greater than 1, and letters ignore case, so
// Walk3 comes before walk10.
TEST(SpriteNames, NaturalOrderComparesDigitRunsByValueAndTextWithoutCase) {
    struct SCase {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"walk2.png", "walk10.png", -1}, {"walk10.png", "walk9.png", 1}, {"Walk3.png", "walk10.png", -1},
        {"a", "B", -1},                  {"frame", "frame1", -1},        {"f007", "f7", -1},
        {"x2y10", "x2y9", 1},            {"same", "same", 0},            {"99999999999999999999", "1", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(CSprite::NaturalCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// Spaces and tabs separate words, a quoted word loses its quotes and may hold a blank, and blanks
// at either end give no empty words.
TEST(SpriteNames, FxWordsSplitAtBlanksWithQuotesGrouping) {
    auto words = CSprite::SplitWords("  invert_alpha\t\"premultiply_alpha\"  \"two words\" none ");
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0], "invert_alpha");
    EXPECT_EQ(words[1], "premultiply_alpha");
    EXPECT_EQ(words[2], "two words");
    EXPECT_EQ(words[3], "none");
}

TEST_F(SpriteTest, FramesLoadInNaturalOrderPerSequenceAndMatchBaseAndTypeWithoutCase) {
    fs::path folder = SpriteFolder("walk.sprite",
                                   "sequences=\n{\n\twalk=\n\t{\n\t\tbasename= walk\n\t\tfiletype= .TGA\n\t\tloop= Repeat\n"
                                   "\t\tLength= 1\n\t}\n\trun=\n\t{\n\t\tbasename= run\n\t\tfiletype= tga\n\t}\n}\n");
    WriteNumberedFrames(folder, "walk", {10, 1, 2});
    WriteNumberedFrames(folder, "RUN", {4, 3});
    WriteSolidFrame(folder / "walk5.bmp", 5, 2, 0xFFFFFFFF);   // another type
    WriteSolidFrame(folder / "jump6.tga", 6, 2, 0xFFFFFFFF);   // another base name
    auto sprite = Load("walk.sprite");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(FrameWidths(*sprite), (std::vector<int>{1, 2, 10, 3, 4}));
    ASSERT_EQ(sprite->GetSequenceCount(), 2);
    EXPECT_EQ(sprite->GetSequence(0)->loop, CSprite::kLoopRepeat);
    EXPECT_EQ(FrameList(*sprite, 0), (std::vector<int>{0, 1, 2}));
    // Without a loop key the sequence does not loop.
    EXPECT_EQ(sprite->GetSequence(1)->loop, CSprite::kLoopNone);
    EXPECT_EQ(FrameList(*sprite, 1), (std::vector<int>{3, 4}));
    // The sprite's size is that of its largest frame: the widest is 10, and all are 2 high.
    EXPECT_EQ(sprite->GetWidth(), 10);
    EXPECT_EQ(sprite->GetHeight(), 2);
}

// A bounce list runs 0 to 3 and back to 1, seven entries, so the first frame shows once per cycle
// when the list wraps and the last frame shows twice.
TEST_F(SpriteTest, BounceListsTheLastFrameTwiceAndTimeWalksTheList) {
    fs::path folder = SpriteFolder("b.sprite", OneSequence("", "f", "tga", "bounce", "0.7"));
    WriteNumberedFrames(folder, "f", {1, 2, 3, 4});
    auto sprite = Load("b.sprite");
    EXPECT_EQ(FrameList(*sprite, 0), (std::vector<int>{0, 1, 2, 3, 3, 2, 1}));
    EXPECT_FLOAT_EQ(sprite->GetSequence(0)->secondsPerFrame, 0.7f / 8);

    // The instance starts at 10.0, so times passed to FrameAt count from there.
    CSpriteInstance instance(sprite, 10.0);
    std::vector<int> shown;
    // Samples sit 0.05 seconds past each tenth so none lands on a step; the last two show the list
    // wrapping back to entries 0 and 1.
    for (int step = 0; step < 9; ++step) shown.push_back(instance.FrameAt(10.0 + 0.05 + step * 0.1));
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 3, 2, 1, 0, 1}));
    // The time offset shifts the phase; a frozen instance ignores time.
    instance.SetTimeOffset(0.2);
    // With 0.2 seconds of offset, 10.05 shows entry 2, the one shown at 10.25 without it.
    EXPECT_EQ(instance.FrameAt(10.05), 2);
    // Freezing halfway through the seven entries settles on entry 3, which is frame 3, and time no
    // longer moves it.
    instance.Freeze(0.5f);
    EXPECT_TRUE(instance.IsFrozen());
    EXPECT_EQ(instance.GetPositionEntry(), 3);
    EXPECT_EQ(instance.FrameAt(123.0), 3);
    instance.Freeze(1.0f);  // the end of the list is its last entry, not one past it
    // Freezing at 1.0 gives entry 6, which is frame 1.
    EXPECT_EQ(instance.FrameAt(0.0), 1);
}

// Advance steps the entry of the current sequence whatever its timing, and returns 1 when it
// wrapped past the end, 0 otherwise.
TEST_F(SpriteTest, SequencesThatTimeDoesNotDriveShowTheSteppedEntry) {
    fs::path folder = SpriteFolder("s.sprite", "sequences=\n{\n\ta=\n\t{\n\t\tbasename= a\n\t\tfiletype= tga\n"
                                               "\t\tloop= none\n\t\tLength= 1\n\t}\n\tb=\n\t{\n\t\tbasename= b\n"
                                               "\t\tfiletype= tga\n\t\tloop= repeat\n\t}\n}\n");
    WriteNumberedFrames(folder, "a", {1, 2, 3});
    WriteNumberedFrames(folder, "b", {4, 5});
    auto sprite = Load("s.sprite");
    CSpriteInstance instance(sprite);
    EXPECT_EQ(instance.FrameAt(0.5), 0);  // loop none: time does not move it
    // The steps from 0 to 1 and from 1 to 2 stay inside the three-entry list, so both return 0.
    EXPECT_EQ(instance.Advance(), 0);
    EXPECT_EQ(instance.Advance(), 0);
    EXPECT_EQ(instance.FrameAt(0.5), 2);
    // The third step leaves the three-entry list and comes back to entry 0.
    EXPECT_EQ(instance.Advance(), 1);  // wrapped
    EXPECT_EQ(instance.FrameAt(0.5), 0);
    // A repeating sequence without a length cannot be timed: it shows its stepped entry,
    // mapped through its own frame list (frames 3 and 4 of the sprite).
    instance.SetSequence(1, 0.0);
    EXPECT_EQ(instance.FrameAt(0.7), 3);
    instance.Advance();
    EXPECT_EQ(instance.FrameAt(0.7), 4);
    instance.SetSequence(7, 0.0);  // no such sequence
    // Without a sequence FrameAt gives -1, and Draw draws nothing and returns false.
    EXPECT_EQ(instance.FrameAt(0.0), -1);
    Norv::CImage target(8, 8, Norv::BGRA_8888);
    EXPECT_FALSE(instance.Draw(target, 0.0));
}

// Percentages scale the largest frame, 41 wide and 11 tall, and truncate toward zero: 50% of 41 is
// 20.5, giving 20; 25% of 11 is 2.75, giving 2; -50% of 11 is -5.5, giving -5. Plain numbers are
// pixels, and 1e12 is held at INT32_MAX.
TEST_F(SpriteTest, OffsetsArePixelsOrPercentagesOfTheLargestFrame) {
    struct SCase {
        std::string x, y;
        int ex, ey;
    } cases[] = {{"50%", "25%", 20, 2}, {"7", "-3", 7, -3}, {"100%", "0", 41, 0}, {"1e12", "-50%", INT32_MAX, -5}};
    for (const auto& c : cases) {
        fs::path folder = SpriteFolder("o.sprite", OneSequence("offset=\n{\n\tx= \"" + c.x + "\"\n\ty= \"" + c.y + "\"\n}\n",
                                                               "f", "tga", "none", "0"));
        // Two frames of different sizes, so the width comes from one frame and the height from the
        // other.
        WriteSolidFrame(folder / "f1.tga", 41, 5, 0xFFFFFFFF);
        WriteSolidFrame(folder / "f2.tga", 30, 11, 0xFFFFFFFF);
        auto sprite = Load("o.sprite");
        EXPECT_EQ(sprite->GetOffsetX(), c.ex) << c.x;
        EXPECT_EQ(sprite->GetOffsetY(), c.ey) << c.y;
    }
}

// Basename none matches no file, so the sprite loads with no frames, logs that, keeps its
// percentage offsets at 0 and draws nothing.
TEST_F(SpriteTest, PercentOffsetsOnASpriteWithoutFramesAreZero) {
    SpriteFolder("e.sprite", OneSequence("offset=\n{\n\tx= 50%\n\ty= 200%\n}\n", "none", "tga", "repeat", "1"));
    auto sprite = Load("e.sprite");
    EXPECT_TRUE(loaded);
    EXPECT_EQ(sprite->GetFrameCount(), 0);
    EXPECT_EQ(sprite->GetOffsetX(), 0);
    EXPECT_EQ(sprite->GetOffsetY(), 0);
    EXPECT_TRUE(Logged("has no frame files"));
    Norv::CImage target(8, 8, Norv::BGRA_8888);
    EXPECT_FALSE(CSpriteInstance(sprite).Draw(target, 0.0));
}

// A blend below 255 gives each new instance that alpha, the normal-alpha mode and the flat mask,
// in which each row is one translucent run whatever the pixels' own alpha.
TEST_F(SpriteTest, BlendBelowFullGivesInstancesGlobalAlphaAndTheFlatMask) {
    fs::path folder = SpriteFolder("g.sprite", OneSequence("blend= 128\n", "g", "tga", "none", "0"));
    // Left half opaque, right half translucent: the normal mask has both kinds of run.
    WriteFrame(folder / "g.tga", 4, 1, [](int x, int) { return x < 2 ? 0xFF808080u : 0x80404040u; });
    auto sprite = Load("g.sprite");
    ASSERT_EQ(sprite->GetFrameCount(), 1);
    CSpriteInstance instance(sprite);
    EXPECT_EQ(instance.GetAlpha(), 128);
    EXPECT_EQ(instance.GetMode(), Plimb::CRenderer::kModeNormalAlpha);
    EXPECT_TRUE(instance.GetUseFlatMask());
    const auto* frame = sprite->GetFrame(0);
    // The normal mask still splits the row into an opaque run and a translucent one.
    EXPECT_EQ(frame->mask.GetRunCount(0), 2);
    ASSERT_EQ(frame->flatMask.GetRunCount(0), 1);
    EXPECT_EQ(frame->flatMask.GetRuns(0)[0].kind, Plimb::CMask::kTranslucent);
    EXPECT_EQ(frame->flatMask.GetRuns(0)[0].length, 4);

    // Drawn at half strength over black: the opaque pixels come out at about half.
    Norv::CImage target(4, 1, Norv::BGRA_8888);
    target.Clear(Norv::CColour(0, 0, 0, 255));
    EXPECT_TRUE(instance.Draw(target, 0.0));
    // Blue 0x80 at alpha 128 over black gives 0x80 × 128 / 256 = 64, allowing 1 for rounding.
    EXPECT_NEAR(static_cast<int>(target.GetPixel(0, 0) & 0xFF), 0x80 * 128 / 256, 1);

    // A full-strength sprite draws in mode 0 with the normal mask.
    fs::path plain = SpriteFolder("p.sprite", OneSequence("", "g", "tga", "none", "0"));
    WriteSolidFrame(plain / "g.tga", 2, 2, 0xFF112233);
    CSpriteInstance full(Load("p.sprite"));
    EXPECT_EQ(full.GetAlpha(), 255);
    EXPECT_EQ(full.GetMode(), 0);
    EXPECT_FALSE(full.GetUseFlatMask());
    EXPECT_EQ(full.GetColour(), 0x00FFFFFFu);
}

// Depth 24 makes every pixel opaque, so each mask row is one opaque run, and the frame is copied.
// Target pixel (2, 2) is frame pixel (1, 1): 1 × 40 + 1 = 41 in the green byte under a full alpha,
// while (0, 0) keeps its grey. AlphaAt also reads 255 where the file had 0.
TEST_F(SpriteTest, Depth24MakesEveryPixelOpaqueAndDrawsAsACopy) {
    fs::path folder = SpriteFolder("d.sprite", OneSequence("depth= 24\n", "d", "tga", "none", "0"));
    WriteFrame(folder / "d.tga", 3, 2, [](int x, int y) { return static_cast<uint32_t>(x * 40 + y) << 8; });  // alpha 0
    auto sprite = Load("d.sprite");
    const auto* frame = sprite->GetFrame(0);
    ASSERT_NE(frame, nullptr);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(frame->mask.GetRunCount(y), 1);
        EXPECT_EQ(frame->mask.GetRuns(y)[0].kind, Plimb::CMask::kOpaque);
    }
    Norv::CImage target(5, 4, Norv::BGRA_8888);
    target.Clear(Norv::CColour(9, 9, 9, 255));
    CSpriteInstance instance(sprite);
    instance.SetPosition(1, 1);
    ASSERT_TRUE(instance.Draw(target, 0.0));
    EXPECT_EQ(target.GetPixel(2, 2), 0xFF000000u | (41u << 8));
    EXPECT_EQ(target.GetPixel(0, 0), 0xFF090909u);
    EXPECT_EQ(instance.AlphaAt(0, 0, 0.0), 255);
}

// Depth 8 turns each frame into a one-byte coverage image, with white giving 255 and black 0 as
// AlphaAt shows. The instance draws that coverage in its own colour, here red over blue.
TEST_F(SpriteTest, Depth8FramesAreCoverageDrawnInTheInstanceColour) {
    fs::path folder = SpriteFolder("c.sprite", OneSequence("depth= 8\n", "c", "tga", "none", "0"));
    WriteFrame(folder / "c.tga", 2, 1, [](int x, int) { return x == 0 ? 0xFFFFFFFFu : 0xFF000000u; });
    auto sprite = Load("c.sprite");
    EXPECT_EQ(sprite->GetKind(), Plimb::CRenderer::kKindCoverage);
    ASSERT_EQ(sprite->GetFrame(0)->image.GetFormat(), Norv::A_8);
    CSpriteInstance instance(sprite);
    EXPECT_EQ(instance.GetKind(), Plimb::CRenderer::kKindCoverage);
    instance.SetColour(0x00FF0000);
    Norv::CImage target(2, 1, Norv::BGRA_8888);
    target.Clear(Norv::CColour(0, 0, 255, 255));
    ASSERT_TRUE(instance.Draw(target, 0.0));
    // Full coverage: the colour, through the renderer's coverage arithmetic.
    EXPECT_EQ(target.GetPixel(0, 0), Plimb::Blend::CoverageNormal(0xFF0000FFu, 255, 0x00FF0000u));
    EXPECT_EQ(target.GetPixel(0, 0) & 0x00FFFF, 0u);
    EXPECT_EQ(target.GetPixel(1, 0) & 0x00FFFFFF, 0x000000FFu);  // none: untouched
    EXPECT_EQ(instance.AlphaAt(0, 0, 0.0), 255);
    EXPECT_EQ(instance.AlphaAt(1, 0, 0.0), 0);
}

// Each pixel has alpha x × 16 + y, red y × 16, green x × 15 and blue 200, so all 256 alphas
// appear. Two fx in one call must match the same fx in two calls, with kFxNone doing nothing, and
// inversion leaves 255 minus the alpha.
TEST(SpriteFx, PremultiplyAndInvertInEitherPathGiveTheSamePixels) {
    auto make = [](Norv::CImage& image) {
        image.Create(16, 16, Norv::BGRA_8888);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.SetPixel(x, y, (static_cast<uint32_t>(x * 16 + y) << 24) | (static_cast<uint32_t>(y * 16) << 16) |
                                         (static_cast<uint32_t>(x * 15) << 8) | 0xC8u);
    };
    Norv::CImage together, oneByOne, premultiplied;
    make(together);
    make(oneByOne);
    make(premultiplied);
    CSprite::ApplyFx(together, {CSprite::kFxInvertAlpha, CSprite::kFxPremultiplyAlpha});
    CSprite::ApplyFx(oneByOne, {CSprite::kFxInvertAlpha});
    CSprite::ApplyFx(oneByOne, {CSprite::kFxNone, CSprite::kFxPremultiplyAlpha});
    // A third copy takes premultiplication alone, for the worked pixels below.
    CSprite::ApplyFx(premultiplied, {CSprite::kFxPremultiplyAlpha});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(together.GetPixel(x, y), oneByOne.GetPixel(x, y)) << x << "," << y;
            EXPECT_EQ(together.GetPixel(x, y) >> 24, 255u - static_cast<uint32_t>(x * 16 + y));
        }
    // Premultiplied: each colour byte times alpha, shifted down by 8 (so full alpha still
    // takes a little off), alpha itself kept.
    struct SPixel {
        int x, y;
        uint32_t expected;
    } pixels[] = {
        {15, 15, 0xFFEFE0C7u},  // a 255: 240, 225, 200 -> 239, 224, 199
        {8, 0, 0x80003C64u},    // a 128: halves
        {2, 5, 0x250B041Cu},    // a 37: 80, 30, 200 -> 11, 4, 28
        {0, 0, 0x00000000u},    // a 0: black
    };
    for (const SPixel& p : pixels) EXPECT_EQ(premultiplied.GetPixel(p.x, p.y), p.expected) << p.x << "," << p.y;
    // On a one-byte image only the alpha turns over.
    Norv::CImage coverage(2, 1, Norv::A_8);
    coverage.GetRow(0)[0] = 10;
    coverage.GetRow(0)[1] = 255;
    // With nothing to premultiply, 10 becomes 245 and 255 becomes 0.
    CSprite::ApplyFx(coverage, {CSprite::kFxPremultiplyAlpha, CSprite::kFxInvertAlpha});
    EXPECT_EQ(coverage.GetRow(0)[0], 245);
    EXPECT_EQ(coverage.GetRow(0)[1], 0);
}

// Subpixel 2 gives 2 × 2 = 4 shifted copies of each frame, each with its own mask and flat mask.
// Each copy is one pixel larger in both directions, so the 2 × 1 frame gives 3 × 2 copies.
TEST_F(SpriteTest, SubPixelTwoMakesFourVariantsWithTheIntegerWeights) {
    fs::path folder = SpriteFolder("sp.sprite", OneSequence("subpixel= 2\n", "s", "tga", "none", "0"));
    // One opaque pixel (40, 80, 120) with a transparent pixel to its right.
    WriteFrame(folder / "s.tga", 2, 1, [](int x, int) { return x == 0 ? 0xFF285078u : 0u; });
    auto sprite = Load("sp.sprite");
    const auto* frame = sprite->GetFrame(0);
    ASSERT_EQ(frame->variants.size(), 4u);
    ASSERT_EQ(frame->variantMasks.size(), 4u);
    ASSERT_EQ(frame->variantFlatMasks.size(), 4u);
    for (const auto& v : frame->variants) {
        EXPECT_EQ(v->GetWidth(), 3);
        EXPECT_EQ(v->GetHeight(), 2);
    }
    // Variant 0 (u = v = 0) is the padded frame itself: the pixel lands at (1, 1).
    EXPECT_EQ(frame->variants[0]->GetPixel(1, 1), 0xFF285078u);
    // Variant 3 (u = v = 1/2): every weight is 64, so each output byte is a quarter of the
    // four bytes around it. The transparent neighbours took the pixel's colour (alpha 0).
    // Alpha (255 x 64) >> 8; the colours, four times the same, come back unchanged.
    const uint32_t quarter = 0x3F285078u;
    // (255 × 64) >> 8 = 63, the 0x3F in quarter.
    EXPECT_EQ(frame->variants[3]->GetPixel(0, 0), quarter);
    EXPECT_EQ(frame->variants[3]->GetPixel(1, 0), quarter);
    // Variant 1 (u = 0, v = 1/2): half of P(x, y) and half of P(x, y + 1).
    EXPECT_EQ(frame->variants[1]->GetPixel(1, 0) >> 24, 0x7Fu);
    EXPECT_EQ(frame->variants[1]->GetPixel(1, 1) >> 24, 0x7Fu);
}

TEST_F(SpriteTest, FramesWithoutRoomForSubPixelCopiesLoadWithoutThem) {
    // The bordered copy is two pixels larger than the frame and each shifted copy one:
    // frames at or a pixel under the side limit load, but draw at whole pixels.
    struct SCase {
        int width, height;
        bool copies;
    } cases[] = {{3, 2, true},     {1, 1, true},      {16382, 1, true}, {16383, 1, false},
                 {1, 16383, false}, {16384, 1, false}, {1, 16384, false}};
    for (const auto& c : cases) {
        const std::string name = "f" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".sprite";
        SCOPED_TRACE(name);
        fs::path folder = SpriteFolder(name, OneSequence("subpixel= 2\n", "f", "tga", "none", "0"));
        WriteSolidFrame(folder / "f.tga", c.width, c.height, 0xFF204060);
        auto sprite = Load(name);
        ASSERT_TRUE(loaded);
        const auto* frame = sprite->GetFrame(0);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->image.GetWidth(), c.width);
        EXPECT_EQ(frame->image.GetHeight(), c.height);
        // A 16382-pixel side plus the two border pixels is 16384, which still fits. Sides of 16383
        // and above, in either direction, give up the copies but keep the frame at full size.
        EXPECT_EQ(frame->variants.size(), c.copies ? 4u : 0u);
        EXPECT_EQ(frame->variantMasks.size(), frame->variants.size());
        // The log line names the sprite and the frame file, and appears only when the copies were
        // dropped.
        EXPECT_EQ(Logged("'/" + name + "': frame 'f.tga' has no room for its sub-pixel copies"), !c.copies)
            << LogText();
        // Either way the frame draws, between pixels too.
        CSpriteInstance instance(sprite);
        // Half a pixel on both axes asks for a shifted copy, which a frame without copies must
        // still draw.
        instance.SetFinePosition(0.5f, 0.5f);
        Norv::CImage target(2, 2, Norv::BGRA_8888);
        target.Clear(Norv::CColour(0, 0, 0, 255));
        EXPECT_TRUE(instance.Draw(target, 0.0));
        int painted = 0;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) painted += target.GetPixel(x, y) != 0xFF000000u;
        EXPECT_GT(painted, 0);
    }
}

// For n = 2, fractions 0 and 0 give the last index, 3, and 0.99 on both axes gives the first. For
// n = 4, fx 0.3 falls in step 1 and fy 0.8 in step 3, giving (4 − 1 − 1) × 4 + (4 − 1 − 3) = 8. A
// negative fraction and NaN count as 0, 1.5 counts as the last step, and n = 1 gives 0.
TEST(SpriteSubPixel, VariantFollowsTheFractionFromTheLastBackwards) {
    struct SCase {
        int n;
        float fx, fy;
        int expected;
    } cases[] = {{2, 0.0f, 0.0f, 3}, {2, 0.5f, 0.0f, 1}, {2, 0.99f, 0.99f, 0}, {4, 0.3f, 0.8f, 2 * 4 + 0},
                 {2, -0.2f, 0.0f, 3}, {2, NAN, 1.5f, 2},  {1, 0.7f, 0.7f, 0}};
    for (const auto& c : cases) EXPECT_EQ(CSprite::VariantIndex(c.n, c.fx, c.fy), c.expected) << c.n << " " << c.fx;
}

// Both fine positions have the whole x of 2; the 0.6 fraction only changes which shifted copy is
// drawn.
TEST_F(SpriteTest, SubPixelDrawingPicksTheVariantOfTheFinePosition) {
    fs::path folder = SpriteFolder("m.sprite", OneSequence("subpixel= 2\nfx= premultiply_alpha\n", "m", "tga", "none", "0"));
    WriteSolidFrame(folder / "m.tga", 1, 1, 0xFFFFFFFF);
    auto sprite = Load("m.sprite");
    CSpriteInstance instance(sprite);
    Norv::CImage a(6, 6, Norv::BGRA_8888), b(6, 6, Norv::BGRA_8888);
    a.Clear(Norv::CColour(0, 0, 0, 255));
    b.Clear(Norv::CColour(0, 0, 0, 255));
    instance.SetFinePosition(2.0f, 2.0f);
    EXPECT_EQ(instance.GetX(), 2);
    instance.Draw(a, 0.0);
    instance.SetFinePosition(2.6f, 2.0f);
    EXPECT_EQ(instance.GetX(), 2);
    instance.Draw(b, 0.0);
    // Further right, the pixel moves right: more of it lands in the next column.
    EXPECT_GT(b.GetPixel(3, 2) & 0xFF, a.GetPixel(3, 2) & 0xFF);
}

// The offset of 1, 1 is the hot spot, so an instance at 1, 1 covers pixels 0 to 2 each way. The
// clip rectangle lets through column 1 on row 2 but not column 2.
TEST_F(SpriteTest, DrawingIsClippedToTheClipRectangleAndUsesTheHotSpot) {
    fs::path folder = SpriteFolder("h.sprite", OneSequence("offset=\n{\n\tx= 1\n\ty= 1\n}\n", "h", "tga", "none", "0"));
    WriteSolidFrame(folder / "h.tga", 3, 3, 0xFFFF0000);
    auto sprite = Load("h.sprite");
    CSpriteInstance instance(sprite);
    Norv::CImage target(4, 4, Norv::BGRA_8888);
    target.Clear(Norv::CColour(0, 0, 0, 255));
    target.SetClipRect(Norv::SRect(0, 0, 1, 3));
    instance.SetPosition(1, 1);  // covers 0..2 in both directions
    EXPECT_TRUE(instance.Draw(target, 0.0));
    EXPECT_EQ(target.GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(target.GetPixel(1, 2), 0xFFFF0000u);
    EXPECT_EQ(target.GetPixel(2, 0), 0xFF000000u);  // outside the clip rectangle
    // Unclipped drawing ignores the clip rectangle but never leaves the image.
    instance.SetPosition(3, 3);
    EXPECT_TRUE(instance.DrawUnclipped(target, 0.0));
    // At 3, 3 the frame covers 2 to 4, and only the part inside the 4 × 4 image is written.
    EXPECT_EQ(target.GetPixel(3, 3), 0xFFFF0000u);
    // AlphaAt is relative to the instance's position, hot spot included.
    EXPECT_EQ(instance.AlphaAt(-1, -1, 0.0), 255);
    EXPECT_EQ(instance.AlphaAt(1, 1, 0.0), 255);
    // Relative to the position, the frame spans -1 to 1 on each axis, so x 2 and x -2 lie outside
    // it.
    EXPECT_EQ(instance.AlphaAt(2, 0, 0.0), 0);
    EXPECT_EQ(instance.AlphaAt(-2, 0, 0.0), 0);
}

// An opaque sprite is copied byte for byte, alpha 0x10 included, and its x offset of 5 is not
// applied. At 1, 1 the frame starts at 1, 1, and pixel 0, 0 stays as the new image had it.
TEST_F(SpriteTest, OpaqueSpritesAreCopiedWithoutOffsetOrBlending) {
    fs::path folder = SpriteFolder("q.sprite", OneSequence("opaque= yes\noffset.x= 5\n", "q", "tga", "none", "0"));
    WriteSolidFrame(folder / "q.tga", 2, 2, 0x10203040);  // alpha 0x10, still copied
    auto sprite = Load("q.sprite");
    EXPECT_TRUE(sprite->IsOpaque());
    CSpriteInstance instance(sprite);
    Norv::CImage target(3, 3, Norv::BGRA_8888);
    instance.SetPosition(1, 1);
    EXPECT_TRUE(instance.Draw(target, 0.0));
    EXPECT_EQ(target.GetPixel(1, 1), 0x10203040u);
    EXPECT_EQ(target.GetPixel(0, 0), 0u);
}

TEST_F(SpriteTest, BadDescriptionsLoadWhatTheyCanAndSayWhy) {
    struct SCase {
        std::string cfg;
        std::string logged;
        int subPixel, alpha, depth;
    } cases[] = {
        {OneSequence("subpixel= -4\n", "f", "tga", "repeat", "1"), "subpixel -4 is below 0; using 0", 0, 255, 32},
        {OneSequence("subpixel= 9999\n", "f", "tga", "repeat", "1"), "subpixel 9999 is above 16; using 16", 16, 255, 32},
        {OneSequence("blend= 300\n", "f", "tga", "repeat", "1"), "blend 300 is outside 0 to 255; using 255", 0, 255, 32},
        {OneSequence("blend= -1\n", "f", "tga", "repeat", "1"), "blend -1 is outside 0 to 255; using 0", 0, 0, 32},
        {OneSequence("depth= 12\n", "f", "tga", "repeat", "1"), "unknown depth 12; using 32", 0, 255, 32},
        {OneSequence("fx= sparkle\n", "f", "tga", "repeat", "1"), "unknown fx 'sparkle'", 0, 255, 32},
        {OneSequence("", "f", "tga", "repeat", "-5"), "has a length that is not a time", 0, 255, 32},
        {"opaque= no\n", "no sequences", 0, 255, 32},
        {"sequences=\n{\n\tloose= key\n}\n", "is not a sequence", 0, 255, 32},
        {"subpixel= 1\n}\n" + OneSequence("", "f", "tga", "repeat", "1"), "damaged", 1, 255, 32},
    };
    for (const auto& c : cases) {
        fs::path folder = SpriteFolder("bad.sprite", c.cfg);
        WriteSolidFrame(folder / "f1.tga", 3, 3, 0xFFFFFFFF);
        log.Clear();
        auto sprite = Load("bad.sprite");
        EXPECT_TRUE(loaded) << c.cfg;
        EXPECT_TRUE(Logged(c.logged)) << c.cfg << "\n" << LogText();
        EXPECT_EQ(sprite->GetSubPixel(), c.subPixel) << c.cfg;
        EXPECT_EQ(sprite->GetAlpha(), c.alpha) << c.cfg;
        EXPECT_EQ(sprite->GetDepth(), c.depth) << c.cfg;
        Norv::CImage target(8, 8, Norv::BGRA_8888);
        // Each of these sprites is drawn once at half a second; only that the call returns is
        // checked.
        CSpriteInstance(sprite).Draw(target, 0.5);
        // Every case writes the same folder name, so the folder is removed for the next case to
        // start empty.
        fs::remove_all(folder);
    }
}

// A missing sprite.cfg makes Load fail and leaves an empty sprite.
TEST_F(SpriteTest, MissingDescriptionFailsAndBrokenFramesDrawNothing) {
    auto missing = Load("nowhere.sprite");
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(Logged("Sprite '/nowhere.sprite': no sprite.cfg"));
    EXPECT_EQ(missing->GetFrameCount(), 0);

    // A frame file that does not decode keeps its slot without pixels, so the second file stays
    // frame 1.
    fs::path folder = SpriteFolder("broken.sprite", OneSequence("subpixel= 3\n", "f", "tga", "repeat", "1"));
    WriteTextFile(folder / "f1.tga", "not a picture");
    WriteSolidFrame(folder / "f2.tga", 2, 2, 0xFFFFFFFF);
    auto sprite = Load("broken.sprite");
    EXPECT_TRUE(loaded);
    ASSERT_EQ(sprite->GetFrameCount(), 2);
    EXPECT_FALSE(sprite->GetFrame(0)->image.HasPixels());
    EXPECT_TRUE(sprite->GetFrame(1)->image.HasPixels());
    EXPECT_TRUE(Logged("frame 'f1.tga' could not be loaded"));
    CSpriteInstance instance(sprite);
    Norv::CImage target(8, 8, Norv::BGRA_8888);
    EXPECT_FALSE(instance.Draw(target, 0.1));  // the first half of the second is frame 0
    EXPECT_TRUE(instance.Draw(target, 0.6));
    // AlphaAt over the empty frame reads 0.
    EXPECT_EQ(instance.AlphaAt(0, 0, 0.1), 0);
}

// Files past kMaxFrames, 4096 by the log line, are left out and logged; five extra files are
// written to cross the limit.
TEST_F(SpriteTest, ThousandsOfFramesStopAtTheLimit) {
    fs::path folder = SpriteFolder("many.sprite", OneSequence("", "f", "tga", "repeat", "1"));
    for (int i = 0; i < CSprite::kMaxFrames + 5; ++i) WriteSolidFrame(folder / ("f" + std::to_string(i) + ".tga"), 1, 1, 0xFFFFFFFF);
    auto sprite = Load("many.sprite");
    EXPECT_EQ(sprite->GetFrameCount(), CSprite::kMaxFrames);
    EXPECT_TRUE(Logged("more than 4096 frames"));
    EXPECT_EQ(FrameWidths(*sprite).size(), static_cast<size_t>(CSprite::kMaxFrames));
}
