// The generated asset tree against the level code: the tile sprites the generator writes
// carry the "game.controller" keywords and points the level reader understands, every
// sprite the puzzle asks for by name exists, and a level built from them plays through.
// The tree comes from the generator's set-up test (ASSETGEN_TREE); without it these skip.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "../foundation/image_test_support.h"
#include "blitter/font.h"
#include "foundation/drive.h"
#include "puzzle/level_background.h"
#include "puzzle/simulation.h"
#include "puzzle/standard_sprites.h"
#include "scene/graphics_adapters.h"
#include "scene/headless_sprites.h"
#include "puzzle_test_util.h"

using namespace Bounzel;
using namespace BounzelTest;

namespace fs = std::filesystem;

namespace {

fs::path GeneratedAssets() {
    const char* env = std::getenv("ASSETGEN_TREE");
    if (!env || !fs::exists(fs::path(env) / "assets" / "gamemode")) return fs::path();
    return fs::path(env) / "assets";
}

class GeneratedTiles : public ::testing::Test {
protected:
    void SetUp() override {
        assets = GeneratedAssets();
        if (assets.empty()) GTEST_SKIP() << "run through ctest: the tree comes from the generator's set-up test";
        drive = std::make_unique<Norv::CDiskDrive>(Norv::CString(assets.string().c_str()));
        ASSERT_GT(tiles.LoadFolder(*drive, "/gamemode/tile sprites"), 20);
        ASSERT_GT(game.LoadFolder(*drive, "/gamemode/sprites"), 10);
    }
    fs::path assets;
    std::unique_ptr<Norv::CDiskDrive> drive;
    CHeadlessSprites tiles, game;
};

}  // namespace

TEST_F(GeneratedTiles, EveryTileNamesTheCellTypeItsNameSays) {
    struct SCase {
        const char* sprite;
        CCell::EController type;
        int points;
    } cases[] = {
        {"block1", CCell::kBlock, 0},          {"block6", CCell::kBlock, 0},
        {"mirror a", CCell::kMirrorA, 0},      {"mirror b", CCell::kMirrorB, 0},
        {"fixed mirror a", CCell::kFixedMirrorA, 0}, {"fixed mirror b", CCell::kFixedMirrorB, 0},
        {"clockwise", CCell::kClockwise, 0},   {"anticlockwise", CCell::kAntiClockwise, 0},
        {"random", CCell::kRandom, 0},         {"ballkiller", CCell::kBallKiller, 0},
        {"pill", CCell::kPill, 10},            {"pill50", CCell::kPill, 50},
        {"speedup", CCell::kSpeedUp, 0},       {"slowdown", CCell::kSlowDown, 0},
        {"right", CCell::kRight, 0},           {"left", CCell::kLeft, 0},
        {"up", CCell::kUp, 0},                 {"down", CCell::kDown, 0},
        {"transporter", CCell::kTransporter, 0}, {"explosive", CCell::kExplosive, 0},
        {"shield", CCell::kShield, 0},         {"weakshield", CCell::kWeakShield, 0},
        {"slime", CCell::kSlime, 0},           {"ice", CCell::kIce, 0},
        {"fire", CCell::kFire, 0},             {"extralife", CCell::kExtraLife, 0},
        {"glass", CCell::kGlass, 0},
    };
    CSimulation sim(tiles, game);
    for (const SCase& c : cases) {
        ASSERT_TRUE(sim.LoadLevel(LevelText({{4, std::string("_,_,") + c.sprite}}))) << c.sprite;
        EXPECT_EQ(sim.GetCellType(2, 4), c.type) << c.sprite;
        if (c.points) {
            EXPECT_EQ(sim.GetLevel().GetCell(2, 4).points, c.points) << c.sprite;
        }
    }
    // Animated tiles have the frames their looks need: a cracked mirror, flickering fire.
    EXPECT_GE(tiles.Find("mirror a")->GetFrameCount(), 2);
    EXPECT_GE(tiles.Find("mirror b")->GetFrameCount(), 2);
    EXPECT_GT(tiles.Find("fire")->GetFrameCount(), 1);
    // Blocks are drawn as plain copies; the rest let the background through.
    EXPECT_TRUE(tiles.Find("block1")->IsOpaque());
    EXPECT_FALSE(tiles.Find("pill")->IsOpaque());
}

TEST_F(GeneratedTiles, EverySpriteThePuzzleAsksForExists) {
    for (const char* name : {"ball", "mirror a", "mirror b", "speedup", "slowdown"})
        EXPECT_NE(tiles.Find(name), nullptr) << "tile sprite " << name;
    auto standard = MakeStandardGameSprites();
    for (const char* name : {"mirror a glow", "mirror b glow", "spark", "flame", "explosion particle",
                             "transporter particle", "slime particle", "particle glow", "flare", "points10",
                             "points50", "extralife", "ball glow", "reticule", "notile", "kid mode", "watch this"}) {
        ASSERT_NE(standard->Find(name), nullptr) << name;  // the list the headless runs use
        EXPECT_NE(game.Find(name), nullptr) << "game sprite " << name;
    }
}

TEST_F(GeneratedTiles, ALevelOfGeneratedTilesPlaysToCompletion) {
    // A ball from the left collects a pill and a big pill, is sped up, turned down by an
    // arrow, takes a pill, is slowed, sent left by another arrow and takes the last pill;
    // generated blocks frame the way.
    const std::string level = LevelPicture(
        {
            "##########################",
            "#>.P.p.+..D.............#",
            "#.........-.............#",
            "#.........P.............#",
            "#.........v.............#",
            "#.....P...L.............#",
            "##########################",
        },
        {{'#', "block3"},
         {'p', "pill50"},
         {'D', "down"},
         {'v', "slowdown"},
         {'L', "left"},
         {'P', "pill"},
         {'+', "speedup"},
         {'-', "_"}});
    CSimulation sim(tiles, game);
    sim.SetSeed(7);
    ASSERT_TRUE(sim.LoadLevel(level));
    EXPECT_EQ(sim.GetPillsRemaining(), 4);
    sim.RunUntilOver(6000);
    EXPECT_TRUE(sim.IsComplete());
    EXPECT_EQ(sim.GetLivesLost(), 0);
    EXPECT_EQ(sim.GetPillsRemaining(), 0);
    EXPECT_GE(sim.GetScore(), 10 + 50 + 10 + 10);
    EXPECT_EQ(sim.CountSounds("collect"), 4u);
}

namespace {

// The game mode's drawing entities in miniature: a draw step at a depth.
class CDrawStep : public CGameEntity {
public:
    CDrawStep(CEntityManager& manager, int depth, std::function<void(ICanvas&)> draw)
        : CGameEntity(manager, depth), m_draw(std::move(draw)) {}
    void Draw(ICanvas& canvas) override { m_draw(canvas); }

private:
    std::function<void(ICanvas&)> m_draw;
};

// Writes the frame as a PNG for looking at (BOUNZEL_PUZZLE_SHOTS names the folder).
void SaveShot(const Norv::CImage& frame, const std::string& path) {
    ImageTest::SPngLayout png;
    png.width = frame.GetWidth();
    png.height = frame.GetHeight();
    png.colourType = PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            const uint32_t p = frame.GetPixel(x, y);
            png.rows.insert(png.rows.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        }
    auto bytes = ImageTest::WritePng(png);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST_F(GeneratedTiles, ALevelIsDrawnOverTheGeneratedBackground) {
    CSpriteFolder realTiles, realGame;
    ASSERT_GT(realTiles.LoadFolder(*drive, "/gamemode/tile sprites"), 20);
    ASSERT_GT(realGame.LoadFolder(*drive, "/gamemode/sprites"), 10);
    SLevelBackground background;
    {
        auto file = drive->OpenFile("/gamemode/background1.png", Norv::kModeRead);
        ASSERT_TRUE(LoadLevelBackground(*file, background));
    }
    Plimb::CFont arial;
    ASSERT_TRUE(arial.Load(*drive, "/system/fonts/arial28"));
    CFontAdapter font(arial);

    // The busy test level, its plain blocks shown with one of the generated block looks.
    std::ifstream in(std::string(BOUNZEL_FIXTURES) + "/levels/busy.bzlevel", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string level = std::regex_replace(text.str(), std::regex("\\bblock\\b"), "block2");

    CSimulation sim(realTiles, realGame);
    sim.SetSeed(3);
    ASSERT_TRUE(sim.LoadLevel(level));
    CLevel& lv = sim.GetLevel();
    lv.SetBackground(&background);
    CEntityManager& em = sim.GetEntities();
    new CDrawStep(em, 0, [&](ICanvas& c) { sim.GetLevel().DrawTiles(c); });
    new CDrawStep(em, 3, [&](ICanvas& c) { sim.GetLevel().DrawIce(c); });
    new CDrawStep(em, 4, [&](ICanvas& c) { sim.GetLevel().GetBalls().Draw(c); });
    new CFloatingTextEntity(em, &font, "Busy", kWhite, 280, 230, 4.0f, 3.5f, true, 12);
    // A mirror in the first ball's way, so a glow and a turn show up.
    sim.SchedulePlace(1, 9, 1, 1);

    Norv::CImage frame(640, 480, Norv::BGRA_8888);
    CFrameCanvas canvas(frame);
    const char* shots = std::getenv("BOUNZEL_PUZZLE_SHOTS");
    auto bgAt = [&](int x, int y) { return background.palette[background.pixels[static_cast<size_t>(y * 640 + x)]]; };
    auto tileFrame = [&](const char* name) {
        return &static_cast<CSpriteAdapter*>(realTiles.Find(name))->GetSprite()->GetFrame(0)->image;
    };
    const Norv::CImage* block = tileFrame("block2");
    const Norv::CImage* ball = tileFrame("ball");
    auto cellMatches = [&](int cx, int cy, const std::function<uint32_t(int, int)>& expected) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (frame.GetPixel(20 * cx + x, 20 * cy + y) != expected(x, y)) return false;
        return true;
    };
    for (uint32_t tick : {0u, 40u, 150u, 400u}) {
        sim.Run(tick - sim.GetTick());
        frame.Clear(Norv::CColour(255, 0, 255, 255));  // anything left of this was never drawn
        em.DrawAll(canvas);
        if (shots) SaveShot(frame, std::string(shots) + "/puzzle_tick_" + std::to_string(tick) + ".png");
        int magenta = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) magenta += frame.GetPixel(x, y) == 0xFFFF00FFu;
        EXPECT_EQ(magenta, 0) << "tick " << tick;
        // Opaque blocks are plain copies of their frame and empty cells show the background
        // exactly, wherever no effect happens to fly over them.
        int blockCells = 0, blocks = 0, empty = 0;
        for (int cx = 0; cx < 32; ++cx) {
            for (int cy = 0; cy < 17; ++cy)
                if (sim.GetCellType(cx, cy) == CCell::kBlock) {
                    ++blockCells;
                    blocks += cellMatches(cx, cy, [&](int x, int y) { return block->GetPixel(x, y); });
                }
            for (int cy = 17; cy < 24; ++cy)
                empty += cellMatches(cx, cy, [&](int x, int y) { return bgAt(20 * cx + x, 20 * cy + y); });
        }
        EXPECT_GT(blockCells, 200);
        // Glows round the balls and the bursts of collected pills cover some of them.
        EXPECT_GE(blocks * 2, blockCells) << "tick " << tick;
        EXPECT_GE(empty, 200) << "tick " << tick;
        // Each ball shows its own picture's middle at its place (the glow goes under it).
        int ballsSeen = 0;
        for (const auto& b : sim.GetBallStates()) {
            const int bx = static_cast<int>(std::lround(b.x)), by = static_cast<int>(std::lround(b.y));
            ballsSeen += !b.suspended && frame.GetPixel(bx, by) == ball->GetPixel(ball->GetWidth() / 2, ball->GetHeight() / 2);
        }
        EXPECT_GE(ballsSeen, 3) << "tick " << tick;
        if (tick == 0) {
            EXPECT_TRUE(cellMatches(16, 16, [&](int x, int y) { return block->GetPixel(x, y); }));
            EXPECT_FALSE(cellMatches(4, 3, [&](int x, int y) { return bgAt(80 + x, 60 + y); }));  // a pill
        }
    }
}
