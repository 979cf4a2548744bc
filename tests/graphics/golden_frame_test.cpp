// Golden frames: whole 640x480 pictures composed the way screens compose them — sprites of
// both kinds in every blend mode, at global alpha, through full and flat masks, between
// pixels, clipped at the edges, and a bitmap font's lines — each pinned by the hash of its
// pixels. The other tests check the arithmetic pixel by pixel; these catch any change to
// any drawing path, in whatever corner of the frame it shows. Every picture is made here,
// so nothing outside the test can move the hashes.
//
// When a drawing change is meant to change a frame, see support/frame_hash.h for how to
// look at the new frame and pin its hash.

#include <cstring>
#include <string>
#include <utility>

#include "../foundation/image_test_support.h"
#include "blitter/font.h"
#include "blitter/renderer.h"
#include "graphics/sprite.h"
#include "graphics/sprite_instance.h"
#include "graphics_test_support.h"
#include "support/frame_hash.h"

using namespace GraphicsTest;
using BounzelTest::FrameMatches;
using Bounzel::CSpriteInstance;
using Bounzel::CSpriteRef;
using Plimb::CRenderer;

namespace {

constexpr int kWidth = 640, kHeight = 480;

// An opaque background that changes everywhere (red across, green down, blue in a
// checkerboard), so that every blend mode has something different to mix with.
void PaintBackground(Norv::CImage& frame) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 255 / (kWidth - 1)) << 16 |
                                     static_cast<uint32_t>(y * 200 / (kHeight - 1)) << 8 |
                                     static_cast<uint32_t>((x / 32 + y / 32) % 2 ? 96 : 48));
}

std::string OneSequenceCfg(const std::string& top, const std::string& base) {
    return OneSequence(top, base, "tga", "none", "0");
}

class GoldenFrame : public CScratchTest {
protected:
    void SetUp() override {
        CScratchTest::SetUp();
        // Frames drawn with the renderer's fast functions, as the game draws them (they
        // give the same pixels as the plain ones; the renderer's own tests hold to that).
        CRenderer::Initialise(true);
        frame.Clear(Norv::CColour(0, 0, 0, 255));
        PaintBackground(frame);
    }

    CSpriteRef Load(const std::string& name) {
        CSpriteRef sprite = Bounzel::LoadSprite(*drive, ("/" + name).c_str());
        EXPECT_GT(sprite->GetFrameCount(), 0) << name << "\n" << LogText();
        return sprite;
    }

    // A 24x20 picture: an opaque core, a translucent ring fading out, clear corners, and
    // colours that change across it.
    static uint32_t Picture(int x, int y) {
        const int r2 = (2 * x - 23) * (2 * x - 23) + (2 * y - 19) * (2 * y - 19);
        const uint32_t alpha = r2 < 200 ? 255u : r2 < 500 ? static_cast<uint32_t>(255 - (r2 - 200) * 254 / 300) : 0u;
        return alpha << 24 | static_cast<uint32_t>(x * 10) << 16 | static_cast<uint32_t>(y * 12) << 8 |
               static_cast<uint32_t>(200 - x * 5);
    }

    // A 16x16 coverage ramp with a hole in the middle (grey levels become coverage).
    static uint32_t Coverage(int x, int y) {
        const bool hole = x >= 6 && x < 10 && y >= 6 && y < 10;
        const uint32_t v = hole ? 0u : static_cast<uint32_t>((x * 11 + y * 7) & 255);
        return 0xFF000000u | v << 16 | v << 8 | v;
    }

    Norv::CImage frame{kWidth, kHeight, Norv::BGRA_8888};
};

}  // namespace

TEST_F(GoldenFrame, SpritesOfBothKindsInEveryBlendMode) {
    WriteFrame(SpriteFolder("picture.sprite", OneSequenceCfg("fx= premultiply_alpha\n", "p")) / "p1.tga", 24, 20,
               Picture);
    WriteFrame(SpriteFolder("straight.sprite", OneSequenceCfg("", "s")) / "s1.tga", 24, 20, Picture);
    WriteFrame(SpriteFolder("coverage.sprite", OneSequenceCfg("depth= 8\n", "c")) / "c1.tga", 16, 16, Coverage);
    WriteFrame(SpriteFolder("fine.sprite",
                            OneSequenceCfg("subpixel= 2\nfx= premultiply_alpha\noffset=\n{\n\tx= 50%\n\ty= 50%\n}\n", "f")) /
                   "f1.tga",
               24, 20, Picture);
    WriteFrame(SpriteFolder("wall.sprite", OneSequenceCfg("opaque= yes\n", "w")) / "w1.tga", 30, 30,
               [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 8) << 8 | static_cast<uint32_t>(y * 8); });
    WriteFrame(SpriteFolder("rgb.sprite", OneSequenceCfg("depth= 24\n", "r")) / "r1.tga", 12, 12,
               [](int x, int y) { return static_cast<uint32_t>(x * 20) << 16 | static_cast<uint32_t>(y * 20); });

    const CSpriteRef picture = Load("picture.sprite"), straight = Load("straight.sprite"),
                     coverage = Load("coverage.sprite"), fine = Load("fine.sprite"), wall = Load("wall.sprite"),
                     rgb = Load("rgb.sprite");
    ASSERT_EQ(coverage->GetKind(), CRenderer::kKindCoverage);
    ASSERT_EQ(picture->GetKind(), CRenderer::kKindImage);

    // One row per sprite and mask; one column per blend mode, at full and at partial
    // alpha. Coverage is drawn in a colour.
    struct SRow {
        const CSpriteRef* sprite;
        bool flatMask;
        uint32_t colour;
    } rows[] = {
        {&picture, false, 0x00FFFFFFu},
        {&picture, true, 0x00FFFFFFu},
        {&straight, false, 0x00FFFFFFu},
        {&coverage, false, 0x00FF8040u},
        {&coverage, true, 0x0040C0FFu},
    };
    int y = 10;
    for (const SRow& row : rows) {
        int x = 10;
        for (int mode = 0; mode < CRenderer::kModeCount; ++mode)
            for (int alpha : {255, 140}) {
                CSpriteInstance instance(*row.sprite);
                instance.SetMode(mode);
                instance.SetAlpha(alpha);
                instance.SetColour(row.colour);
                instance.SetUseFlatMask(row.flatMask);
                instance.SetPosition(x, y);
                EXPECT_TRUE(instance.Draw(frame, 0.0)) << "row at " << y << " mode " << mode;
                x += 36;
            }
        y += 34;
    }

    // Between pixels: the four sub-pixel copies, plainly and added.
    int x = 20;
    for (int mode : {0, 2})
        for (float fx : {0.0f, 0.5f})
            for (float fy : {0.0f, 0.5f}) {
                CSpriteInstance instance(fine);
                instance.SetMode(mode);
                instance.SetFinePosition(static_cast<float>(x) + fx, 230.0f + fy);
                instance.Draw(frame, 0.0);
                x += 30;
            }

    // Opaque and 24-bit sprites, an unclipped draw, and draws cut by every edge.
    CSpriteInstance opaque(wall), noAlpha(rgb), unclipped(picture);
    opaque.SetPosition(300, 260);
    opaque.Draw(frame, 0.0);
    noAlpha.SetPosition(340, 265);
    noAlpha.Draw(frame, 0.0);
    unclipped.SetPosition(360, 262);
    unclipped.SetMode(CRenderer::kModeAdd);
    EXPECT_TRUE(unclipped.DrawUnclipped(frame, 0.0));
    struct SEdge {
        const CSpriteRef* sprite;
        int x, y, mode;
    } edges[] = {{&picture, -11, 300, 0}, {&coverage, 630, 310, 2}, {&wall, 620, 465, 0},
                 {&picture, 200, -9, 3},  {&coverage, -7, -7, 1},   {&straight, 630, 472, 1}};
    for (const SEdge& e : edges) {
        CSpriteInstance instance(*e.sprite);
        instance.SetMode(e.mode);
        instance.SetAlpha(200);
        instance.SetColour(0x00A0FF60u);
        instance.SetPosition(e.x, e.y);
        instance.Draw(frame, 0.0);
    }
    // A clip rectangle narrower than the frame, as a panel on screen sets one.
    frame.SetClipRect(Norv::SRect(400, 350, 449, 379));
    for (int i = 0; i < 4; ++i) {
        CSpriteInstance instance(i % 2 ? coverage : picture);
        instance.SetMode(i);
        instance.SetColour(0x00FFFF00u);
        instance.SetPosition(390 + i * 16, 345 + i * 8);
        instance.Draw(frame, 0.0);
    }
    frame.SetClipRect(frame.GetBounds());

    EXPECT_TRUE(FrameMatches(frame, 0xd493b838e168c0bdull, "sprites_in_every_mode"));
}

namespace {

// A font of nine glyphs on one 64x64 page whose coverage changes from pixel to pixel,
// so every glyph carries its own soft edges. Metrics are in the format's quarter units.
const char* kFontDescription =
    "common LineHeight=64 base=48 scaleW=64 scaleH=64 Pages=1\n"
    "char id=65 x=0 y=0 width=7 height=10 xoffset=0 yoffset=8 xadvance=32 page=0\n"
    "char id=66 x=8 y=0 width=6 height=10 xoffset=4 yoffset=8 xadvance=30 page=0\n"
    "char id=67 x=16 y=0 width=6 height=10 xoffset=2 yoffset=8 xadvance=28 page=0\n"
    "char id=68 x=24 y=0 width=7 height=10 xoffset=0 yoffset=8 xadvance=31 page=0\n"
    "char id=69 x=32 y=0 width=5 height=10 xoffset=4 yoffset=8 xadvance=25 page=0\n"
    "char id=70 x=40 y=0 width=5 height=10 xoffset=4 yoffset=8 xadvance=24 page=0\n"
    "char id=72 x=48 y=0 width=7 height=10 xoffset=2 yoffset=8 xadvance=33 page=0\n"
    "char id=106 x=56 y=0 width=4 height=14 xoffset=-3 yoffset=16 xadvance=14 page=0\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=18 page=0\n";

}  // namespace

TEST_F(GoldenFrame, FontLinesInEveryBlendMode) {
    ImageTest::SPngLayout page;
    page.width = page.height = 64;
    page.colourType = PNG_COLOR_TYPE_GRAY;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) page.rows.push_back(static_cast<uint8_t>(x % 8 == 7 ? 0 : (x * 37 + y * 59) & 255));
    const std::vector<uint8_t> png = ImageTest::WritePng(page);
    ASSERT_TRUE(WriteTextFile(root / "face_00.png", std::string(png.begin(), png.end())));
    ASSERT_TRUE(WriteTextFile(root / "face.fnt", kFontDescription));
    Plimb::CFont font;
    ASSERT_TRUE(font.Load(*drive, "face"));
    ASSERT_EQ(font.GetPageCount(), 1);

    const std::string line = "HEAD BAD CAFE jab";
    struct SLine {
        int x, y;
        uint32_t colour;
        int mode, alpha, spacing;
    } lines[] = {
        {20, 20, 0xFFFFFFFFu, 0, 255, 0},  {20, 50, 0xFFFF8020u, 1, 128, 0}, {20, 80, 0xFF2080FFu, 2, 255, 1},
        {20, 110, 0xFF80FF40u, 3, 180, 2}, {300, 140, 0xFFFFFF00u, 0, 255, -1},
        {590, 200, 0xFFFFFFFFu, 0, 255, 0},  // runs off the right edge
        {-30, -6, 0xFF40FFFFu, 2, 255, 0},   // cut by the top and left edges
        {100, 474, 0xFFFF40FFu, 1, 200, 0},  // cut by the bottom
    };
    for (const SLine& l : lines) font.DrawText(frame, l.x, l.y, l.colour, line, l.mode, l.alpha, l.spacing);
    font.DrawTextCentred(frame, 240, 0xFFC0C0C0u, "CAFE BEEF FADE", 2, 255, 3);
    font.DrawText(frame, 20, 300, 0xFFFFFFFFu, "A\x01z?B", 0, 255, 0);  // characters without glyphs

    EXPECT_TRUE(FrameMatches(frame, 0x90b60cddddbbba2full, "font_lines"));
}

TEST(FrameHash, CoversEveryVisiblePixelAndTheShapeButNotRowPadding) {
    // The same picture in rows of two pitches hashes alike; one changed bit anywhere, or
    // another size or format, does not.
    Norv::CImage tight(7, 5, Norv::BGRA_8888), padded(7, 5, Norv::BGRA_8888, 7 * 4 + 12);
    for (Norv::CImage* image : {&tight, &padded})
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) image->SetPixel(x, y, static_cast<uint32_t>(x * 0x01020304 + y * 0x11));
    std::memset(padded.GetRow(2) + 7 * 4, 0xAB, 12);  // what lies past the row's end
    const uint64_t hash = BounzelTest::FrameHash(tight);
    EXPECT_EQ(BounzelTest::FrameHash(padded), hash);
    for (auto [x, y] : {std::pair{0, 0}, {6, 4}, {3, 2}}) {
        padded.SetPixel(x, y, padded.GetPixel(x, y) ^ 0x01000000u);
        EXPECT_NE(BounzelTest::FrameHash(padded), hash) << x << "," << y;
        padded.SetPixel(x, y, padded.GetPixel(x, y) ^ 0x01000000u);
    }
    // Zero bytes throughout: only the shape tells these apart.
    auto blankHash = [](int w, int h, int format) {
        Norv::CImage image(w, h, format);
        std::memset(image.GetPixels(), 0, static_cast<size_t>(image.GetPitch()) * static_cast<size_t>(h));
        return BounzelTest::FrameHash(image);
    };
    const uint64_t blank = blankHash(7, 5, Norv::BGRA_8888);
    EXPECT_NE(blankHash(5, 7, Norv::BGRA_8888), blank);
    EXPECT_NE(blankHash(7, 5, Norv::RGBA_8888), blank);
}
