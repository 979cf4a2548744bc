// Drawing into a real 32-bit frame: the canvas over CImage and the renderer, sprites
// loaded from a folder, and text through a real bitmap font, directly and from entities.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "../foundation/image_test_support.h"
#include "blitter/font.h"
#include "foundation/drive.h"
#include "scene/effects.h"
#include "scene/graphics_adapters.h"
#include "scene/headless_sprites.h"
#include "scene_test_util.h"

using namespace Bounzel;
using namespace BounzelTest;

TEST(FrameCanvas, FramesThatCannotTakeTheBackgroundGiveNoPixels) {
    Norv::CImage small(320, 240, Norv::BGRA_8888), grey(640, 480, Norv::L_8), none;
    for (Norv::CImage* image : {&small, &grey, &none}) {
        CFrameCanvas canvas(*image);
        EXPECT_EQ(canvas.GetPixels(), nullptr);
    }
    // Sprites still draw, clipped, into a small frame.
    CBoxSprite wall("opaque= yes", 20, 20, 0xFFFF0000u);
    CFrameCanvas canvas(small);
    CSpriteView view(&wall);
    canvas.DrawSprite(view, 310, 230, 0.0);
    EXPECT_EQ(small.GetPixel(319, 239), 0xFFFF0000u);
    // A sprite known only by its description draws nothing and does not fail.
    CHeadlessSprite headless(Norv::CConfig(), 1, 20, 20);
    small.Clear(Norv::CColour(0, 0, 0, 255));
    canvas.DrawSprite(CSpriteView(&headless), 0, 0, 0.0);
    EXPECT_EQ(small.GetPixel(5, 5), 0xFF000000u);
}

namespace {

// A font of two glyphs on one fully covered page, its metrics in the format's quarter
// units: line height 12 and base 9; "A" 4x6 at (1, -7) from the pen on the baseline,
// advancing 6; "j" 3x5 at (0, -4), reaching one row below the baseline, advancing 4.
class FontCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImageTest::SPngLayout page;
        page.width = page.height = 16;
        page.colourType = PNG_COLOR_TYPE_GRAY;
        page.rows.assign(16 * 16, 255);
        auto bytes = ImageTest::WritePng(page);
        std::FILE* f = std::fopen(folder.File("tiny_00.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        Norv::CDiskDrive drive(Norv::CString(folder.Path().c_str()));
        font.Parse("common LineHeight=48 base=36 scaleW=16 scaleH=16 Pages=1\n"
                   "char id=65 x=0 y=0 width=4 height=6 xoffset=4 yoffset=2 xadvance=24 page=0\n"
                   "char id=106 x=5 y=0 width=3 height=5 xoffset=0 yoffset=5 xadvance=16 page=0\n",
                   &drive, "tiny");
    }
    ImageTest::CScratchFolder folder;
    Plimb::CFont font;
};

}  // namespace

TEST_F(FontCanvasTest, TextLandsInsideItsBoxWithItsColourAndAlpha) {
    CFontAdapter adapter(font);
    ASSERT_EQ(adapter.GetTextWidth("AjA"), 16);
    ASSERT_EQ(adapter.GetLineHeight(), 12);
    Norv::CImage frame(640, 480, Norv::BGRA_8888);
    CFrameCanvas canvas(frame);
    struct SCase {
        int mode, alpha;
        uint32_t expected;  // the lit pixel over black
    } cases[] = {{kBlendNormal, 255, 0xFF1F3F7Fu}, {kBlendAlpha, 128, 0xFF0F1F3Fu}, {kBlendAdd, 255, 0xFF1F3F7Fu}};
    for (const SCase& c : cases) {
        frame.Clear(Norv::CColour(0, 0, 0, 255));
        canvas.DrawText(adapter, "AjA", 300, 200, PackColour(0x20, 0x40, 0x80), c.alpha, c.mode);
        int lit = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint32_t p = frame.GetPixel(x, y);
                if (p == 0xFF000000u) continue;
                ++lit;
                EXPECT_EQ(p, c.expected) << c.mode << " at " << x << "," << y;
                // The pen runs along the baseline: the line's box starts base rows above it.
                EXPECT_TRUE(x >= 300 && x < 300 + adapter.GetTextWidth("AjA") && y >= 200 - 9 &&
                            y < 200 - 9 + adapter.GetLineHeight())
                    << "outside the text box at " << x << "," << y;
            }
        EXPECT_EQ(lit, 2 * 4 * 6 + 3 * 5) << c.mode;
        EXPECT_NE(frame.GetPixel(301, 193), 0xFF000000u);  // first A: pen + offset
        EXPECT_NE(frame.GetPixel(306, 200), 0xFF000000u);  // the j's tail
    }
}

TEST_F(FontCanvasTest, MetricsForLayoutAndSpacedText) {
    // The tallest glyph and the highest reach above the pen's line; a font without glyphs
    // has neither (not the loader's starting values).
    CFontAdapter adapter(font);
    EXPECT_EQ(adapter.GetHeight(), 6);
    EXPECT_EQ(adapter.GetSmallestYOffset(), -7);
    Plimb::CFont empty;
    CFontAdapter none(empty);
    EXPECT_EQ(none.GetHeight(), 0);
    EXPECT_EQ(none.GetSmallestYOffset(), 0);
    EXPECT_EQ(SpacedTextWidth(adapter, "AjA", 3), 16 + 9);

    // Spaced text on the frame is the font's own spaced drawing; a canvas that does not
    // draw it itself places each character the same way.
    Norv::CImage direct(640, 480, Norv::BGRA_8888), spaced(640, 480, Norv::BGRA_8888);
    direct.Clear(Norv::CColour(0, 0, 0, 255));
    spaced.Clear(Norv::CColour(0, 0, 0, 255));
    font.DrawText(direct, 100, 100, 0x00FFFFFFu, "AjAA", 0, 255, 3);
    CFrameCanvas canvas(spaced);
    canvas.DrawSpacedText(adapter, "AjAA", 100, 100, kWhite, 255, kBlendNormal, 3);
    for (int y = 80; y < 110; ++y)
        ASSERT_EQ(0, std::memcmp(direct.GetRow(y), spaced.GetRow(y), 640 * 4)) << "row " << y;
    struct SCharacterCanvas : CFrameCanvas {
        using CFrameCanvas::CFrameCanvas;
        void DrawSpacedText(const IFont& f, std::string_view text, int x, int y, uint32_t colour, int alpha, int mode,
                            int spacing) override {
            ICanvas::DrawSpacedText(f, text, x, y, colour, alpha, mode, spacing);
        }
    };
    spaced.Clear(Norv::CColour(0, 0, 0, 255));
    SCharacterCanvas byCharacter(spaced);
    byCharacter.DrawSpacedText(adapter, "AjAA", 100, 100, kWhite, 255, kBlendNormal, 3);
    for (int y = 80; y < 110; ++y)
        ASSERT_EQ(0, std::memcmp(direct.GetRow(y), spaced.GetRow(y), 640 * 4)) << "row " << y;
}

TEST_F(FontCanvasTest, FloatingTextEntityDrawsThroughTheFont) {
    // The entity path: a level caption fading in, drawn with the game's font.
    CFontAdapter adapter(font);
    CTestEntityHost host;
    CEntityManager entities(host);
    Norv::CImage frame(640, 480, Norv::BGRA_8888);
    frame.Clear(Norv::CColour(0, 0, 0, 255));
    CFrameCanvas canvas(frame);
    new CFloatingTextEntity(entities, &adapter, "AA", kWhite, 40, 50, 4.0f, 3.5f, false, 0);
    entities.DrawAll(canvas);
    EXPECT_GE(frame.GetPixel(41, 45) & 0xFF, 0xF0u);
    EXPECT_GE(frame.GetPixel(47, 45) & 0xFF, 0xF0u);
    EXPECT_EQ(frame.GetPixel(40, 45), 0xFF000000u);
}

TEST_F(FontCanvasTest, WaveTextFadesOnTheFrame) {
    CFontAdapter adapter(font);
    CTestEntityHost host;
    CEntityManager entities(host);
    new CFloatingTextEntity(entities, &adapter, "AA", kWhite, 300, 240, 4.0f, 3.5f, true, 12);
    Norv::CImage frame(640, 480, Norv::BGRA_8888);
    CFrameCanvas canvas(frame);
    // Game ticks of 0.01 s, as a mode runs them.
    auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            ++host.ticks;
            host.now = host.ticks * 0.01;
            entities.UpdateAll(host.now);
        }
    };
    auto brightest = [&] {
        frame.Clear(Norv::CColour(0, 0, 0, 255));
        entities.DrawAll(canvas);
        uint32_t best = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) best = std::max(best, frame.GetPixel(x, y) & 0xFF);
        return best;
    };
    run(100);  // shown in full
    EXPECT_GE(brightest(), 0xF0u);
    run(275);  // half-way through its fade
    const uint32_t fading = brightest();
    EXPECT_GT(fading, 0x60u);
    EXPECT_LT(fading, 0x90u);
}

namespace {

// A sprite folder of two 4x4 frames (red, then green) whose hot spot is its centre.
class SpriteFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.File("Box.sprite"));
        std::filesystem::create_directories(folder.File("broken.sprite"));
        WriteText("Box.sprite/sprite.cfg",
                  "offset=\n{\n\tx= 50%\n\ty= 50%\n}\nsequences=\n{\n\tlook=\n\t{\n\t\tbasename= f\n"
                  "\t\tfiletype= png\n\t\tloop= none\n\t\tLength= 1\n\t}\n}\ngame=\n{\n\tcontroller= pill\n}\n");
        for (int i = 0; i < 2; ++i) {
            ImageTest::SPngLayout png;
            png.width = png.height = 4;
            for (int p = 0; p < 16; ++p) png.rows.insert(png.rows.end(), {uint8_t(i ? 0 : 255), uint8_t(i ? 255 : 0), 0, 255});
            auto bytes = ImageTest::WritePng(png);
            WriteText("Box.sprite/f" + std::to_string(i) + ".png", std::string(bytes.begin(), bytes.end()));
        }
        drive = std::make_unique<Norv::CDiskDrive>(Norv::CString(folder.Path().c_str()));
    }
    void WriteText(const std::string& name, const std::string& text) {
        std::FILE* f = std::fopen(folder.File(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    ImageTest::CScratchFolder folder;
    std::unique_ptr<Norv::CDiskDrive> drive;
};

}  // namespace

TEST_F(SpriteFolderTest, LoadedSpritesDrawTheirViewsThroughTheCanvas) {
    CSpriteFolder sprites;
    EXPECT_EQ(sprites.LoadFolder(*drive, "/"), 1);  // the folder without sprite.cfg is left out
    ISprite* box = sprites.Find("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetConfig().GetString("game.controller"), "pill");
    EXPECT_EQ(box->GetFrameCount(), 2);
    EXPECT_EQ(box->GetWidth(), 4);
    EXPECT_EQ(box->AlphaAt(-2, -2, 0.0), 255);  // relative to the hot spot
    EXPECT_EQ(box->AlphaAt(2, 2, 0.0), 0);

    Norv::CImage frame(640, 480, Norv::BGRA_8888);
    CFrameCanvas canvas(frame);
    auto drawn = [&](CSpriteView view, int x, int y) {
        frame.Clear(Norv::CColour(0, 0, 0, 255));
        canvas.DrawSprite(view, x, y, 0.0);
        return frame.GetPixel(x, y);
    };
    CSpriteView view(box);
    EXPECT_EQ(drawn(view, 100, 50), 0xFFFF0000u);
    EXPECT_EQ(frame.GetPixel(98, 48), 0xFFFF0000u);  // hot spot in the middle
    EXPECT_EQ(frame.GetPixel(102, 50), 0xFF000000u);
    EXPECT_EQ(frame.GetPixel(100, 52), 0xFF000000u);
    EXPECT_EQ(drawn(view, 0, 0), 0xFFFF0000u);  // clipped at the frame's corner
    view.Advance();                              // a hand-stepped look (a cracked mirror)
    EXPECT_EQ(drawn(view, 100, 50), 0xFF00FF00u);
    view.position = 0;
    view.alpha = 128;
    view.mode = kBlendAlpha;
    EXPECT_EQ(drawn(view, 100, 50), 0xFF7F0000u);
    view.mode = kBlendAddAlpha;
    frame.Clear(Norv::CColour(0, 0, 200, 255));
    canvas.DrawSprite(view, 100, 50, 0.0);
    EXPECT_EQ(frame.GetPixel(100, 50), 0xFF7F00C8u);
}

TEST_F(SpriteFolderTest, LoadedAndHeadlessCollectionsFindTheSameSprites) {
    CSpriteFolder loaded;
    CHeadlessSprites headless;
    EXPECT_EQ(loaded.LoadFolder(*drive, "/"), 1);
    EXPECT_EQ(headless.LoadFolder(*drive, "/"), 1);  // broken.sprite has no sprite.cfg
    const ISpriteCollection* collections[] = {&loaded, &headless};
    for (const ISpriteCollection* sprites : collections) {
        const ISprite* box = sprites->Find("BOX");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetFrameCount(), 2);
        EXPECT_EQ(box->GetConfig().GetString("game.controller"), "pill");
        EXPECT_EQ(sprites->Find("broken"), nullptr);
    }
    // A folder that is not there adds nothing, and the drive stays where it was.
    EXPECT_EQ(loaded.LoadFolder(*drive, "/missing"), 0);
    EXPECT_EQ(headless.LoadFolder(*drive, "/missing"), 0);
    EXPECT_EQ(loaded.GetCount(), 1u);
    EXPECT_EQ(headless.GetCount(), 1u);
    EXPECT_EQ(headless.LoadFolder(*drive, "/"), 1);
}
