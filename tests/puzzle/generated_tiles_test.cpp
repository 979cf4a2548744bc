// The generated asset tree against the level code: the tile sprites the generator writes
// carry the "game.controller" keywords and points the level reader understands, every
// sprite the puzzle asks for by name exists, and a level built from them plays through.
// The tree comes from the generator's set-up test (ASSETGEN_TREE); without it these skip.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/drive.h"
#include "puzzle/headless_sprites.h"
#include "puzzle/simulation.h"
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
    auto standard = CHeadlessSprites::MakeStandardGameSprites();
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
