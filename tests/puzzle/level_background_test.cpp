// The level in a real 32-bit frame: its tiles, balls and background drawn through the
// frame canvas, and the background read from picture files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "../foundation/image_test_support.h"
#include "../scene/scene_test_util.h"
#include "puzzle/level_background.h"
#include "puzzle/simulation.h"
#include "puzzle/standard_sprites.h"
#include "scene/graphics_adapters.h"
#include "puzzle_test_util.h"

using namespace Bounzel;
using namespace BounzelTest;

namespace {

// Each of the three is fully opaque (top byte 0xFF) and differs from the others, so a pixel read
// back from the frame tells whether the wall, the pill or the ball drew it.
constexpr uint32_t kRedPixel = 0xFFFF0000u, kGreenPixel = 0xFF00FF00u, kBallPixel = 0xFF0000FFu;

// A background whose every pixel tells where it came from.
SLevelBackground StripedBackground() {
    SLevelBackground bg;
    bg.pixels.resize(640 * 480);
    // Each row's indices are shifted by 7 from the row above, so a tile drawn one row off, or a
    // row started at the wrong byte, shows a different value; for example, pixel (3, 2) is index
    // 1283 and holds (3 + 2·7) % 256 = 17.
    for (size_t i = 0; i < bg.pixels.size(); ++i) bg.pixels[i] = static_cast<uint8_t>((i % 640 + i / 640 * 7) % 256);
    // Entry i is i·0x010203 under an opaque top byte: entry 1 is 0xFF010203 and entry 2 is
    // 0xFF020406.
    for (int i = 0; i < 256; ++i) bg.palette[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
    return bg;
}

// Holds the tile sprites and game sprites that each test's simulation is built from, so both are
// declared before the simulation that uses them.
struct SScene {
    SScene() {
        // A 20 by 20 opaque red box with the block controller fills its whole cell, so its first
        // and last pixels mark the cell's edges.
        tiles.Add("wall", std::make_unique<CBoxSprite>("opaque= yes\ngame=\n{\ncontroller= block\n}\n", 20, 20, kRedPixel));
        // A see-through tile that covers only the top-left quarter of its cell.
        tiles.Add("pill", std::make_unique<CBoxSprite>("game=\n{\ncontroller= pill\n}\n", 10, 10, kGreenPixel));
        // The 4 by 4 ball box has its hot spot at (2, 2). Centred on (30, 470), it covers x and y
        // from 28 to 31, which the ball checks below rely on.
        tiles.Add("ball", std::make_unique<CBoxSprite>("", 4, 4, kBallPixel, 2, 2));
    }
    CBoxSprites tiles;
    std::unique_ptr<CHeadlessSprites> game = MakeStandardGameSprites();
};

// The name "bg.png" is the one the loader repeats in its log message when it cannot read the file.
Norv::CMemFile PngFile(const std::vector<uint8_t>& bytes) { return ImageTest::MemoryFile("bg.png", bytes); }

}  // namespace

TEST(LevelFrame, TilesAndBackgroundLandOnTheirCellsAtAnyPitch) {
    SScene scene;
    CSimulation sim(scene.tiles, *scene.game);
    // Row 2 puts the wall in column 3 (pixels 60..79 by 40..59) and the pill in column 5 (from x
    // 100). Row 23, column 1 holds a ball whose cell centre is (30, 470).
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,_,_,wall,_,pill"}, {23, "_,ball:direction up"}})));
    SLevelBackground bg = StripedBackground();
    sim.GetLevel().SetBackground(&bg);
    // A frame with spare bytes at the end of each row, as a display surface may have.
    for (int pitch : {640 * 4, 640 * 4 + 96}) {
        // 96 spare bytes are 24 pixels per row. A canvas that stepped rows by 640·4 instead of the
        // pitch would start row y at y·96 bytes too early, and the second pass would catch it.
        Norv::CImage frame(640, 480, Norv::BGRA_8888, pitch);
        // An odd clear colour means any pixel that neither the background nor a sprite wrote would
        // fail the background checks.
        frame.Clear(Norv::CColour(1, 2, 3, 255));
        CFrameCanvas canvas(frame);
        ASSERT_NE(canvas.GetPixels(), nullptr);
        // Tiles go first and balls after, so the ball lands on top of the background drawn with
        // the tiles.
        sim.GetLevel().DrawTiles(canvas);
        sim.GetLevel().GetBalls().Draw(canvas);
        // Looks up the colour the striped background should give at (x, y): its palette entry for
        // that pixel's index.
        auto bgAt = [&](int x, int y) { return bg.palette[bg.pixels[static_cast<size_t>(y * 640 + x)]]; };
        for (auto [x, y] : {std::pair{60, 40}, {79, 59}})
            EXPECT_EQ(frame.GetPixel(x, y), kRedPixel) << pitch << " " << x << "," << y;
        EXPECT_EQ(frame.GetPixel(100, 40), kGreenPixel) << pitch;
        // (100, 40) and (109, 49) are the first and last pixels of the pill's 10 by 10 box.
        EXPECT_EQ(frame.GetPixel(109, 49), kGreenPixel) << pitch;
        // These points are the pill cell outside its box, the pixels just beside the wall, the
        // frame's corners and one point in open field; all must show the background.
        for (auto [x, y] : {std::pair{110, 40}, {119, 59}, {100, 50}, {0, 0}, {59, 40}, {80, 59}, {639, 479}, {313, 271}})
            EXPECT_EQ(frame.GetPixel(x, y), bgAt(x, y)) << pitch << " " << x << "," << y;
        // The ball's hot spot sits on the centre of its cell (30, 470).
        EXPECT_EQ(frame.GetPixel(28, 468), kBallPixel) << pitch;
        EXPECT_EQ(frame.GetPixel(31, 471), kBallPixel) << pitch;
        // x 32 is one pixel past the ball's right edge at 31.
        EXPECT_EQ(frame.GetPixel(32, 471), bgAt(32, 471)) << pitch;
    }
}

TEST(LevelBackground, PalettePictureGivesIndicesAndReadyPixels) {
    ImageTest::SPngLayout png;
    png.width = 640;
    png.height = 480;
    png.colourType = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < 256; ++i)
        png.palette.push_back(png_color{static_cast<png_byte>(i), static_cast<png_byte>(255 - i), 7});
    png.rows.resize(640 * 480);
    // Index values are i·13/7 cut to a byte, e.g. 13 at i = 7, so the indices run through the
    // whole 0..255 range across the picture.
    for (size_t i = 0; i < png.rows.size(); ++i) png.rows[i] = static_cast<uint8_t>(i * 13 / 7);
    auto bytes = ImageTest::WritePng(png);
    auto file = PngFile(bytes);
    SLevelBackground bg;
    ASSERT_TRUE(LoadLevelBackground(file, bg));
    ASSERT_TRUE(bg.IsValid());
    // The picture's indices must come through unchanged, one byte per pixel.
    EXPECT_EQ(bg.pixels, png.rows);
    EXPECT_EQ(bg.palette[0], 0xFF00FF07u);
    EXPECT_EQ(bg.palette[200], 0xFFC83707u);
}

TEST(LevelBackground, OddPicturesStillGiveAFullField) {
    // Truecolour with few colours keeps them exactly; a small picture is padded with its
    // darkest colour; many colours come out close.
    struct SCase {
        int w, h;
        bool manyColours;
    } cases[] = {{640, 480, false}, {30, 20, false}, {700, 500, true}};
    for (const SCase& c : cases) {
        ImageTest::SPngLayout png;
        png.width = c.w;
        png.height = c.h;
        png.colourType = PNG_COLOR_TYPE_RGB;
        auto colourAt = [&](int x, int y) -> uint32_t {
            // Builds a spread of colours, e.g. (10, 4) gives red 50, green 12, blue 14.
            if (c.manyColours) return static_cast<uint32_t>(((x * 5) & 255) << 16 | ((y * 3) & 255) << 8 | ((x + y) & 255));
            // Of the three colours, 0x102030 has the lowest value in every channel, so it is the
            // expected padding.
            return x < c.w / 2 ? 0x404040u : y < c.h / 2 ? 0xFF8000u : 0x102030u;
        };
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const uint32_t k = colourAt(x, y);
                png.rows.push_back(static_cast<uint8_t>(k >> 16));
                png.rows.push_back(static_cast<uint8_t>(k >> 8));
                png.rows.push_back(static_cast<uint8_t>(k));
            }
        auto bytes = ImageTest::WritePng(png);
        auto file = PngFile(bytes);
        SLevelBackground bg;
        ASSERT_TRUE(LoadLevelBackground(file, bg)) << c.w;
        ASSERT_TRUE(bg.IsValid());
        // Reads the field as 640 by 480 whatever size the picture was.
        auto at = [&](int x, int y) { return bg.palette[bg.pixels[static_cast<size_t>(y * 640 + x)]]; };
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 640; x += 11) {
                const uint32_t got = at(x, y);
                // Every entry in the palette, padding included, must be opaque.
                ASSERT_EQ(got >> 24, 255u);
                if (x >= c.w || y >= c.h) {
                    ASSERT_EQ(got, 0xFF102030u) << c.w << " pad at " << x << "," << y;
                } else if (!c.manyColours) {
                    ASSERT_EQ(got, 0xFF000000u | colourAt(x, y)) << c.w << " at " << x << "," << y;
                } else {
                    // Shifts 0, 8 and 16 compare blue, green and red separately, each within 26
                    // levels.
                    for (int shift : {0, 8, 16})
                        ASSERT_LE(std::abs(static_cast<int>((got >> shift) & 255) -
                                           static_cast<int>((colourAt(x, y) >> shift) & 255)),
                                  26)
                            << "at " << x << "," << y;
                }
            }
    }
}

TEST(LevelBackground, UnreadableFileGivesBlackAndSaysSo) {
    CLogCapture log;
    // The bytes begin like a PNG signature and then stop, so the reader gets past the first check
    // and fails later.
    const std::vector<uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
    auto file = PngFile(junk);
    SLevelBackground bg;
    // Starting from white proves that the failed load overwrote the palette with black rather than
    // leaving it as it was.
    bg.palette.fill(0xFFFFFFFFu);
    EXPECT_FALSE(LoadLevelBackground(file, bg));
    ASSERT_TRUE(bg.IsValid());
    for (uint32_t p : bg.palette) ASSERT_EQ(p, 0xFF000000u);
    EXPECT_TRUE(log.Contains("Level background \"bg.png\" could not be read"));
}
