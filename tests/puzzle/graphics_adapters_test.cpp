// The puzzle drawn into a real 32-bit frame: the canvas over CImage and the renderer,
// text through a real bitmap font, and the level background read from picture files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../foundation/image_test_support.h"
#include "blitter/font.h"
#include "foundation/drive.h"
#include "puzzle/graphics_adapters.h"
#include "puzzle/simulation.h"
#include "puzzle_test_util.h"

using namespace Bounzel;
using namespace BounzelTest;

namespace {

// A sprite whose every frame is a filled rectangle of one colour, hot spot at its
// offset: enough pixels to see where the canvas puts things.
class CBoxSprite : public CDrawableSprite {
public:
    // Reads the description from memory so tests can give a sprite any config text; the offset
    // moves the box's top-left corner up and left of the point it is drawn at, which makes that
    // point the hot spot.
    CBoxSprite(std::string_view cfg, int w, int h, uint32_t colour, int offX = 0, int offY = 0)
        : m_w(w), m_h(h), m_colour(colour), m_offX(offX), m_offY(offY) {
        Norv::CMemFile f("sprite.cfg", cfg.data(), cfg.size());
        m_config.Read(f);
    }
    const Norv::CConfig& GetConfig() const override { return m_config; }
    // Only an "opaque" key in the description makes the sprite opaque; the pill and ball
    // descriptions in SScene leave it out, so they count as see-through.
    bool IsOpaque() const override { return m_config.GetBool("opaque", false); }
    int GetFrameCount() const override { return 1; }
    int GetWidth() const override { return m_w; }
    int GetHeight() const override { return m_h; }
    // Measured from the box's top-left corner, not from the hot spot, so the offset plays no part
    // here.
    int AlphaAt(int x, int y, double) const override { return x >= 0 && y >= 0 && x < m_w && y < m_h ? 255 : 0; }
    // The box is placed at the hot spot minus the offset and clipped to the frame's clip
    // rectangle, whose right and bottom edges the loops include. Example: the 4x4 ball with offset
    // (2, 2) drawn at (30, 470) fills x 28..31 and y 468..471. Returns whether any pixel landed.
    bool DrawView(Norv::CImage& frame, const CSpriteView&, int x, int y, double) const override {
        const Norv::SRect r = Norv::SRect::FromSize(x - m_offX, y - m_offY, m_w, m_h).Intersect(frame.GetClipRect());
        for (int py = r.top; py <= r.bottom; ++py)
            for (int px = r.left; px <= r.right; ++px) frame.SetPixel(px, py, m_colour);
        return !r.IsEmpty();
    }

private:
    Norv::CConfig m_config;
    int m_w, m_h;
    uint32_t m_colour;
    int m_offX, m_offY;
};

class CBoxSprites : public IPuzzleSprites {
public:
    // Names must match exactly; an unknown name gives nullptr.
    IPuzzleSprite* Find(std::string_view name) const override {
        auto it = m_sprites.find(std::string(name));
        return it == m_sprites.end() ? nullptr : it->second.get();
    }
    // A second sprite added under a name already used replaces the first.
    void Add(const std::string& name, std::unique_ptr<CBoxSprite> s) { m_sprites[name] = std::move(s); }

private:
    std::map<std::string, std::unique_ptr<CBoxSprite>> m_sprites;
};

// Opaque red, green and blue, packed as GetPixel returns them, so pixel checks compare whole
// values.
constexpr uint32_t kRedPixel = 0xFFFF0000u, kGreenPixel = 0xFF00FF00u, kBallPixel = 0xFF0000FFu;

// A background whose every pixel tells where it came from.
SLevelBackground StripedBackground() {
    SLevelBackground bg;
    bg.pixels.resize(640 * 480);
    // The index is (x + 7y) mod 256, so neighbouring pixels and neighbouring rows get different
    // palette entries.
    for (size_t i = 0; i < bg.pixels.size(); ++i) bg.pixels[i] = static_cast<uint8_t>((i % 640 + i / 640 * 7) % 256);
    // All 256 colours are distinct: 0x010203 is odd, so no two multiples of it below 256 share
    // their low 24 bits, and the alpha byte hides any carry above them.
    for (int i = 0; i < 256; ++i) bg.palette[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
    return bg;
}

struct SScene {
    SScene() {
        // A 20x20 opaque block filling its whole cell in red.
        tiles.Add("wall", std::make_unique<CBoxSprite>("opaque= yes\ngame=\n{\ncontroller= block\n}\n", 20, 20, kRedPixel));
        // A see-through tile that covers only the top-left quarter of its cell.
        tiles.Add("pill", std::make_unique<CBoxSprite>("game=\n{\ncontroller= pill\n}\n", 10, 10, kGreenPixel));
        // An empty description makes this a plain sprite with no controller; its 4x4 box is
        // centred on the hot spot by the (2, 2) offset.
        tiles.Add("ball", std::make_unique<CBoxSprite>("", 4, 4, kBallPixel, 2, 2));
    }
    CBoxSprites tiles;
    std::unique_ptr<CHeadlessSprites> game = CHeadlessSprites::MakeStandardGameSprites();
};

}  // namespace

TEST(PuzzleCanvas, LevelTilesAndBackgroundLandOnTheirCellsAtAnyPitch) {
    SScene scene;
    CSimulation sim(scene.tiles, *scene.game);
    // With 20-pixel cells the wall in column 3 of row 2 covers x 60..79, y 40..59; the pill in
    // column 5 covers x 100..119 but draws only x 100..109, y 40..49; the ball in column 1 of row
    // 23 has its cell centre at (30, 470).
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,_,_,wall,_,pill"}, {23, "_,ball:direction up"}})));
    SLevelBackground bg = StripedBackground();
    sim.GetLevel().SetBackground(&bg);
    // A frame with spare bytes at the end of each row, as a display surface may have.
    for (int pitch : {640 * 4, 640 * 4 + 96}) {
        // The second pitch adds 96 bytes, 24 pixels' worth, to each row; a canvas that took row
        // starts as width times four would land rows out of place.
        Norv::CImage frame(640, 480, Norv::BGRA_8888, pitch);
        // A colour no background pixel in the checked spots is expected to have, so an undrawn
        // spot fails its check.
        frame.Clear(Norv::CColour(1, 2, 3, 255));
        CPuzzleCanvas canvas(frame);
        ASSERT_NE(canvas.GetPixels(), nullptr);
        sim.GetLevel().DrawTiles(canvas);
        sim.GetLevel().GetBalls().Draw(canvas);
        auto bgAt = [&](int x, int y) { return bg.palette[bg.pixels[static_cast<size_t>(y * 640 + x)]]; };
        for (auto [x, y] : {std::pair{60, 40}, {79, 59}})
            EXPECT_EQ(frame.GetPixel(x, y), kRedPixel) << pitch << " " << x << "," << y;
        EXPECT_EQ(frame.GetPixel(100, 40), kGreenPixel) << pitch;
        EXPECT_EQ(frame.GetPixel(109, 49), kGreenPixel) << pitch;
        // Points just outside the wall, the three quarters of the pill's cell its sprite leaves
        // bare, and the frame's corners must all show the background.
        for (auto [x, y] : {std::pair{110, 40}, {119, 59}, {100, 50}, {0, 0}, {59, 40}, {80, 59}, {639, 479}, {313, 271}})
            EXPECT_EQ(frame.GetPixel(x, y), bgAt(x, y)) << pitch << " " << x << "," << y;
        // The ball's hot spot sits on the centre of its cell (30, 470).
        EXPECT_EQ(frame.GetPixel(28, 468), kBallPixel) << pitch;
        EXPECT_EQ(frame.GetPixel(31, 471), kBallPixel) << pitch;
        // One past the ball's right edge, which ends at x 31.
        EXPECT_EQ(frame.GetPixel(32, 471), bgAt(32, 471)) << pitch;
    }
}

TEST(PuzzleCanvas, FramesThatCannotTakeTheBackgroundGiveNoPixels) {
    // Too small for the 640x480 background, 8-bit grey instead of 32-bit, and an image with no
    // pixels at all.
    Norv::CImage small(320, 240, Norv::BGRA_8888), grey(640, 480, Norv::L_8), none;
    for (Norv::CImage* image : {&small, &grey, &none}) {
        CPuzzleCanvas canvas(*image);
        EXPECT_EQ(canvas.GetPixels(), nullptr);
    }
    // Sprites still draw, clipped, into a small frame.
    SScene scene;
    CPuzzleCanvas canvas(small);
    CSpriteView view(scene.tiles.Find("wall"));
    // The 20x20 wall placed at (310, 230) would reach (329, 249); only the part up to (319, 239)
    // lands.
    canvas.DrawSprite(view, 310, 230, 0.0);
    EXPECT_EQ(small.GetPixel(319, 239), kRedPixel);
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
        // Every page pixel is full white, so each glyph pixel lights at one value and can be
        // counted.
        page.rows.assign(16 * 16, 255);
        auto bytes = ImageTest::WritePng(page);
        // Page 0 is written beside the name "tiny" that Parse receives along with the drive.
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
    CPuzzleFont adapter(font);
    // Advances of 24, 16 and 24 quarter units are 6 + 4 + 6 = 16 pixels; a line height of 48 is
    // 12.
    ASSERT_EQ(adapter.GetTextWidth("AjA"), 16);
    ASSERT_EQ(adapter.GetLineHeight(), 12);
    Norv::CImage frame(640, 480, Norv::BGRA_8888);
    CPuzzleCanvas canvas(frame);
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
        // Two A glyphs of 4x6 and one j of 3x5: 24 + 24 + 15 = 63 lit pixels.
        EXPECT_EQ(lit, 2 * 4 * 6 + 3 * 5) << c.mode;
        // Pen x 300 plus the A's offset of 1, and the baseline 200 less the glyph's rise of 7.
        EXPECT_NE(frame.GetPixel(301, 193), 0xFF000000u);  // first A: pen + offset
        EXPECT_NE(frame.GetPixel(306, 200), 0xFF000000u);  // the j's tail
    }
}

TEST_F(FontCanvasTest, FloatingTextEntityDrawsThroughTheFont) {
    // The entity path: a level caption fading in, drawn with the game's font.
    CPuzzleFont adapter(font);
    CSimulation sim;
    Norv::CImage frame(640, 480, Norv::BGRA_8888);
    frame.Clear(Norv::CColour(0, 0, 0, 255));
    CPuzzleCanvas canvas(frame);
    new CFloatingTextEntity(sim.GetEntities(), &adapter, "AA", kWhite, 40, 50, 4.0f, 3.5f, false, 0);
    sim.GetEntities().DrawAll(canvas);
    // The low byte is blue, which white text lights fully. With the pen at (40, 50) the first A's
    // left column is x 41 and its rows 43..48; the second A starts at pen 46, so its left column
    // is x 47.
    EXPECT_GE(frame.GetPixel(41, 45) & 0xFF, 0xF0u);
    EXPECT_GE(frame.GetPixel(47, 45) & 0xFF, 0xF0u);
    // The pen column itself lies left of the A's one-pixel offset and stays black.
    EXPECT_EQ(frame.GetPixel(40, 45), 0xFF000000u);
}

TEST_F(FontCanvasTest, WaveTextFadesOnTheFrame) {
    CPuzzleFont adapter(font);
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{0, "ball"}})));  // a ball bouncing along the top keeps play going
    new CFloatingTextEntity(sim.GetEntities(), &adapter, "AA", kWhite, 300, 240, 4.0f, 3.5f, true, 12);
    Norv::CImage frame(640, 480, Norv::BGRA_8888);
    CPuzzleCanvas canvas(frame);
    // Redraws all entities onto black and returns the brightest blue byte, which for white text
    // tracks how far it has faded.
    auto brightest = [&] {
        frame.Clear(Norv::CColour(0, 0, 0, 255));
        sim.GetEntities().DrawAll(canvas);
        uint32_t best = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) best = std::max(best, frame.GetPixel(x, y) & 0xFF);
        return best;
    };
    ASSERT_EQ(sim.Run(100), 100u);  // shown in full
    EXPECT_GE(brightest(), 0xF0u);
    // 375 ticks in all, where the text should stand near half brightness: about 0x80, checked with
    // a margin either side.
    ASSERT_EQ(sim.Run(275), 275u);  // half-way through its fade
    const uint32_t fading = brightest();
    EXPECT_GT(fading, 0x60u);
    EXPECT_LT(fading, 0x90u);
}

namespace {

// The name given here is the one the loader's log message quotes.
Norv::CMemFile PngFile(const std::vector<uint8_t>& bytes) { return ImageTest::MemoryFile("bg.png", bytes); }

}  // namespace

TEST(LevelBackground, PalettePictureGivesIndicesAndReadyPixels) {
    ImageTest::SPngLayout png;
    png.width = 640;
    png.height = 480;
    png.colourType = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < 256; ++i)
        png.palette.push_back(png_color{static_cast<png_byte>(i), static_cast<png_byte>(255 - i), 7});
    png.rows.resize(640 * 480);
    // Indices truncate to a byte, so all 256 entries appear and the loaded indices can be compared
    // with the rows whole.
    for (size_t i = 0; i < png.rows.size(); ++i) png.rows[i] = static_cast<uint8_t>(i * 13 / 7);
    auto bytes = ImageTest::WritePng(png);
    auto file = PngFile(bytes);
    SLevelBackground bg;
    ASSERT_TRUE(LoadLevelBackground(file, bg));
    ASSERT_TRUE(bg.IsValid());
    // A palette picture's indices come through untouched.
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
            // Red, green and blue each follow x, y or both, giving far more than 256 colours, so
            // the loader must choose close ones, here within 26 per channel.
            if (c.manyColours) return static_cast<uint32_t>(((x * 5) & 255) << 16 | ((y * 3) & 255) << 8 | ((x + y) & 255));
            // Left half grey, right half orange above and dark blue below; 0x102030 has the lowest
            // channel sum of the three, so it is the colour padding must use.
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
        auto at = [&](int x, int y) { return bg.palette[bg.pixels[static_cast<size_t>(y * 640 + x)]]; };
        // Samples every 7th row and 11th column; ASSERT stops at the first bad pixel rather than
        // flooding the output.
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 640; x += 11) {
                const uint32_t got = at(x, y);
                ASSERT_EQ(got >> 24, 255u);
                // True only for the 30x20 picture: the 700x500 one covers the whole 640x480 field.
                if (x >= c.w || y >= c.h) {
                    ASSERT_EQ(got, 0xFF102030u) << c.w << " pad at " << x << "," << y;
                } else if (!c.manyColours) {
                    ASSERT_EQ(got, 0xFF000000u | colourAt(x, y)) << c.w << " at " << x << "," << y;
                } else {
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
    // The first bytes of a PNG signature followed by bytes that cannot be decoded.
    const std::vector<uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
    auto file = PngFile(junk);
    SLevelBackground bg;
    // Filled white first so the test sees the loader itself blacken the palette on failure.
    bg.palette.fill(0xFFFFFFFFu);
    EXPECT_FALSE(LoadLevelBackground(file, bg));
    ASSERT_TRUE(bg.IsValid());
    for (uint32_t p : bg.palette) ASSERT_EQ(p, 0xFF000000u);
    EXPECT_TRUE(log.Contains("Level background \"bg.png\" could not be read"));
}

namespace {

// A sprite folder of two 4x4 frames (red, then green) whose hot spot is its centre.
class SpriteFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // broken.sprite gets no sprite.cfg, so it should be left out of the folder load.
        std::filesystem::create_directories(folder.File("Box.sprite"));
        std::filesystem::create_directories(folder.File("broken.sprite"));
        WriteText("Box.sprite/sprite.cfg",
                  "offset=\n{\n\tx= 50%\n\ty= 50%\n}\nsequences=\n{\n\tlook=\n\t{\n\t\tbasename= f\n"
                  "\t\tfiletype= png\n\t\tloop= none\n\t\tLength= 1\n\t}\n}\ngame=\n{\n\tcontroller= pill\n}\n");
        for (int i = 0; i < 2; ++i) {
            ImageTest::SPngLayout png;
            png.width = png.height = 4;
            // Frame 0 is opaque red and frame 1 opaque green, four bytes per pixel.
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
    CPuzzleSprites sprites;
    EXPECT_EQ(sprites.LoadFolder(*drive, "/"), 1);  // the folder without sprite.cfg is left out
    // Found as "box" though its folder is named "Box.sprite".
    IPuzzleSprite* box = sprites.Find("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetConfig().GetString("game.controller"), "pill");
    EXPECT_EQ(box->GetFrameCount(), 2);
    EXPECT_EQ(box->GetWidth(), 4);
    // The 50% offsets put the hot spot at (2, 2) of the 4x4 frame, so this covers x and y -2..1
    // around it; (2, 2) is just outside.
    EXPECT_EQ(box->AlphaAt(-2, -2, 0.0), 255);  // relative to the hot spot
    EXPECT_EQ(box->AlphaAt(2, 2, 0.0), 0);

    Norv::CImage frame(640, 480, Norv::BGRA_8888);
    CPuzzleCanvas canvas(frame);
    auto drawn = [&](CSpriteView view, int x, int y) {
        frame.Clear(Norv::CColour(0, 0, 0, 255));
        canvas.DrawSprite(view, x, y, 0.0);
        return frame.GetPixel(x, y);
    };
    CSpriteView view(box);
    EXPECT_EQ(drawn(view, 100, 50), 0xFFFF0000u);
    // Drawn at (100, 50) the frame fills x 98..101 and y 48..51; 102 and 52 are one past its
    // edges.
    EXPECT_EQ(frame.GetPixel(98, 48), 0xFFFF0000u);  // hot spot in the middle
    EXPECT_EQ(frame.GetPixel(102, 50), 0xFF000000u);
    EXPECT_EQ(frame.GetPixel(100, 52), 0xFF000000u);
    // Drawn at (0, 0) only the frame's lower-right quarter stays inside the frame.
    EXPECT_EQ(drawn(view, 0, 0), 0xFFFF0000u);  // clipped at the frame's corner
    view.Advance();                              // a hand-stepped look (a cracked mirror)
    EXPECT_EQ(drawn(view, 100, 50), 0xFF00FF00u);
    view.position = 0;
    view.alpha = 128;
    view.mode = kBlendAlpha;
    // Red at alpha 128 over black comes out at 0x7F.
    EXPECT_EQ(drawn(view, 100, 50), 0xFF7F0000u);
    view.mode = kBlendAddAlpha;
    frame.Clear(Norv::CColour(0, 0, 200, 255));
    canvas.DrawSprite(view, 100, 50, 0.0);
    // Adding at alpha 128 puts 0x7F red onto the blue background and leaves its 200 (0xC8) blue as
    // it was.
    EXPECT_EQ(frame.GetPixel(100, 50), 0xFF7F00C8u);
}
