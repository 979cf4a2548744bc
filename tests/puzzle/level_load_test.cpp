// Reading level files: rows and tokens, balls and their parameters, tile sprites and
// their controllers, and everything a player's hand-made file can get wrong.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "puzzle/simulation.h"
#include "puzzle/standard_sprites.h"
#include "puzzle_test_util.h"
#include "support/scratch_folder.h"

using namespace Bounzel;
using namespace BounzelTest;

TEST(LevelLoad, RowTokensFillCellsFromTheLeft) {
    CSimulation sim;
    // Empty tokens and "_" both leave blank cells. "pill50" is a pill worth 50 points, and "Pill"
    // matches the pill tile despite its case.
    ASSERT_TRUE(sim.LoadLevel(LevelText({{0, "block,,pill"}, {1, "block,"}, {2, "_,pill50,Pill"}})));
    CLevel& level = sim.GetLevel();
    EXPECT_EQ(level.GetCell(0, 0).type, CCell::kBlock);
    EXPECT_EQ(level.GetCell(1, 0).type, CCell::kBlank);
    EXPECT_EQ(level.GetCell(2, 0).type, CCell::kPill);
    EXPECT_EQ(level.GetCell(0, 1).type, CCell::kBlock);
    EXPECT_EQ(level.GetCell(1, 1).type, CCell::kBlank);
    EXPECT_EQ(level.GetCell(0, 2).type, CCell::kBlank);
    EXPECT_EQ(level.GetCell(1, 2).points, 50);
    EXPECT_EQ(level.GetCell(2, 2).points, 10);  // tile names ignore case
    // Three pills count: (2, 0), (1, 2) and (2, 2).
    EXPECT_EQ(level.GetPillsRemaining(), 3);
    EXPECT_EQ(level.GetPillsTotal(), 3);
    EXPECT_EQ(level.GetCell(5, 10).type, CCell::kBlank);  // rows not written are blank
    // Cells are 20 pixels wide, so column 2 starts at x 40.
    EXPECT_EQ(level.GetCell(2, 0).sprite.x, 40);
    EXPECT_EQ(level.GetCell(2, 0).sprite.y, 0);
}

TEST(LevelLoad, CellsBeyondTheGridAreIgnoredAndLogged) {
    std::string row;
    // Builds 40 tokens: blanks up to 30, a pill at 31, and an unknown name from 32 on. The unknown
    // names fall past the 32 columns, so they are dropped, not refused.
    for (int i = 0; i < 40; ++i) row += (i ? "," : "") + std::string(i == 31 ? "pill" : i >= 32 ? "unknowntile" : "_");
    CLogCapture log;
    CSimulation sim;
    // Row keys 24 and 400 are outside rows 0..23, so their pills are not counted and the total
    // stays 1.
    ASSERT_TRUE(sim.LoadLevel(LevelText({{3, row}, {24, "pill"}, {400, "pill"}})));
    EXPECT_EQ(sim.GetCellType(31, 3), CCell::kPill);
    EXPECT_EQ(sim.GetLevel().GetPillsTotal(), 1);
    EXPECT_TRUE(log.Contains("row 3 has more than 32 cells")) << log.Text();
    EXPECT_TRUE(log.Contains("row key \"#24\" is not one of the 24 rows")) << log.Text();
    EXPECT_TRUE(log.Contains("\"#400\"")) << log.Text();
}

TEST(LevelLoad, CaretTakesTheNextCharacterLiterally) {
    CHeadlessSprites tiles;
    tiles.AddTile("a,b", "pill");
    tiles.AddTile("c^d", "block");
    auto game = MakeStandardGameSprites();
    CSimulation sim(tiles, *game);
    // "a^," makes the comma part of the name "a,b", and "^^" gives one literal caret, so the row
    // holds just two cells.
    ASSERT_TRUE(sim.LoadLevel(LevelText({{0, "a^,b,c^^d"}})));
    EXPECT_EQ(sim.GetCellType(0, 0), CCell::kPill);
    EXPECT_EQ(sim.GetCellType(1, 0), CCell::kBlock);
}

TEST(LevelLoad, TileControllersComeFromTheSpriteDescription) {
    CHeadlessSprites tiles;
    // A tile whose controller is missing, unknown or empty is a block.
    tiles.Add("plain", "");                                   // no game.controller: a block
    tiles.Add("odd", "game=\n{\ncontroller= whirlpool\n}\n");  // unknown keyword: a block
    tiles.Add("big pill", "game=\n{\ncontroller= Pill\npoints= 50\n}\n");
    tiles.Add("edge?", "game=\n{\ncontroller= \"\"\n}\n");
    tiles.AddTile("hot", "FIRE");
    tiles.AddTile("goo", "slime");
    auto game = MakeStandardGameSprites();
    CSimulation sim(tiles, *game);
    ASSERT_TRUE(sim.LoadLevel(LevelText({{0, "plain,odd,big pill,edge?,hot,goo"}})));
    CLevel& level = sim.GetLevel();
    EXPECT_EQ(level.GetCell(0, 0).type, CCell::kBlock);
    EXPECT_EQ(level.GetCell(1, 0).type, CCell::kBlock);
    EXPECT_EQ(level.GetCell(2, 0).type, CCell::kPill);
    EXPECT_EQ(level.GetCell(2, 0).points, 50);
    EXPECT_EQ(level.GetCell(3, 0).type, CCell::kBlock);
    EXPECT_EQ(level.GetCell(4, 0).type, CCell::kFire);
    // Only a range is checked for the fire's time offset: above −3 and at most 0.
    EXPECT_GT(level.GetCell(4, 0).sprite.timeOffset, -3.0);
    EXPECT_LE(level.GetCell(4, 0).sprite.timeOffset, 0.0);
    EXPECT_EQ(level.GetCell(5, 0).type, CCell::kSlime);
    // For this cell the slime's offset is −2 − 2.5·sin(0.1), about −2.25, and must match to double
    // precision.
    EXPECT_DOUBLE_EQ(level.GetCell(5, 0).sprite.timeOffset, -2.0 - 2.5 * std::sin(5.0 / 50.0));
    ASSERT_EQ(level.GetSlime().size(), 1u);
}

TEST(LevelLoad, BallParameters) {
    struct SCase {
        const char* token;
        bool kid;
        int direction, speed;
        // A token after "ball:" holds one "key value" pair per line. A CR before the newline is
        // accepted, tile names ignore case, and direction words must be lower case or they leave
        // the default right.
        bool suspended;
    } cases[] = {
        {"ball:direction left\nspeed 5", false, kLeft, 5, false},
        {"ball:direction left\r\nspeed 5", true, kLeft, 5, false},
        {"ball:speed 7", true, kRight, 5, false},  // kid mode caps at 5
        {"ball", false, kRight, 2, false},
        {"BALL:suspended yes", false, kRight, 2, true},
        {"ball:suspended True\ndirection up", false, kUp, 2, true},
        {"ball:suspended no", false, kRight, 2, false},
        {"ball:direction Up", false, kRight, 2, false},  // names are lower case
        // Speeds outside 1..7 are kept: stored levels rely on them.
        {"ball:speed 0", false, kRight, 0, false},
        {"ball:speed 9", false, kRight, 9, false},
        {"ball:speed 100", false, kRight, 100, false},
        {"ball:speed 1000", false, kRight, 100, false},  // only a hostile size is capped
        {"ball:speed -3", false, kRight, -3, false},
        {"ball:speed -99999999999", false, kRight, -100, false},
        {"ball:speed", false, kRight, 0, false},  // a parameter without a value reads as 0
        {"ball:direction", false, kRight, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        CLogCapture log;
        CSimulation sim;
        sim.SetKidMode(c.kid);
        // The ball sits in row 4, column 2.
        ASSERT_TRUE(sim.LoadLevel(LevelText({{4, std::string("_,_,") + c.token}})));
        auto balls = sim.GetBallStates();
        ASSERT_EQ(balls.size(), 1u);
        EXPECT_EQ(balls[0].direction, c.direction);
        EXPECT_EQ(balls[0].speed, c.speed);
        EXPECT_EQ(balls[0].suspended, c.suspended);
        // The ball starts at its cell's centre: 2·20 + 10 = 50 and 4·20 + 10 = 90.
        EXPECT_FLOAT_EQ(balls[0].x, 50.0f);
        EXPECT_FLOAT_EQ(balls[0].y, 90.0f);
        // The cell that held the ball token becomes blank.
        EXPECT_EQ(sim.GetCellType(2, 4), CCell::kBlank);
    }
}

TEST(LevelLoad, BadBallValuesAreLoggedWithTheirPlace) {
    CLogCapture log;
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,ball:direction sideways\nspeed 1000"}})));
    // The column in the message counts from 0: "_,ball" puts the ball in column 1.
    EXPECT_TRUE(log.Contains("row 2, column 1 has direction \"sideways\"")) << log.Text();
    EXPECT_TRUE(log.Contains("has speed \"1000\"; using 100")) << log.Text();
}

TEST(LevelLoad, BallsOfSpeedZeroOrBelowStayWhereTheyAre) {
    CSimulation sim;
    // All three balls start in column 1, at x 30.
    ASSERT_TRUE(sim.LoadLevel(LevelText({{2, "_,ball:speed 0"}, {4, "_,ball:speed -2"}, {6, "_,ball:speed 9"}})));
    sim.Run(50);
    auto balls = sim.GetBallStates();
    ASSERT_EQ(balls.size(), 3u);
    EXPECT_FLOAT_EQ(balls[0].x, 30.0f);
    EXPECT_FLOAT_EQ(balls[1].x, 30.0f);
    // Speed 9 is kept as written, so that ball moves.
    EXPECT_NE(balls[2].x, 30.0f);      // faster than top speed, as written
    EXPECT_EQ(sim.GetLivesLost(), 0);  // a ball that is not suspended still counts as moving
}

TEST(LevelLoad, UnknownTileRefusesTheLevelNamingIt) {
    CLogCapture log;
    CSimulation sim;
    EXPECT_FALSE(sim.LoadLevel(LevelText({{0, "block"}, {7, "_,_,_,teleporter"}})));
    EXPECT_TRUE(log.Contains("unknown tile \"teleporter\" at row 7, column 3")) << log.Text();
    // The game goes on with an empty level.
    EXPECT_EQ(sim.GetCellType(0, 0), CCell::kBlank);
    EXPECT_EQ(sim.GetLevel().GetBalls().GetCount(), 0u);
}

TEST(LevelLoad, UnreadableDocumentFails) {
    CLogCapture log;
    CSimulation sim;
    // The extra closing brace makes the document unreadable.
    EXPECT_FALSE(sim.LoadLevel("map=\n{\n}\n}\n"));
    EXPECT_TRUE(log.Contains("not a readable level document")) << log.Text();
}

TEST(LevelLoad, TenThousandBallsAreCapped) {
    std::map<int, std::string> rows;
    std::string row;
    for (int x = 0; x < 32; ++x) row += (x ? "," : "") + std::string("ball");
    // 32 columns by 24 rows asks for 768 balls.
    for (int y = 0; y < 24; ++y) rows[y] = row;  // 768 balls asked for
    CLogCapture log;
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText(rows)));
    EXPECT_EQ(sim.GetLevel().GetBalls().GetCount(), static_cast<size_t>(CLevel::kMaxBalls));
    EXPECT_TRUE(log.Contains("more than 256 balls")) << log.Text();
    sim.Run(50);  // and the crowd still plays
}

TEST(LevelLoad, OversizedFileIsRefused) {
    // The text is kMaxFileBytes long before the wrapper around it is added, so the whole document
    // is over the limit.
    std::string huge = "properties=\n{\n\tscroll text= \"" + std::string(CLevel::kMaxFileBytes, 'x') + "\"\n}\n";
    CLogCapture log;
    CSimulation sim;
    EXPECT_FALSE(sim.LoadLevel(huge));
    EXPECT_TRUE(log.Contains("more than a level file can be")) << log.Text();
}

TEST(LevelLoad, PropertiesAreCopied) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelText({{0, "block"}}, {{"title", "Two Ways"}, {"author", ""}, {"scroll text", "hi"}})));
    EXPECT_EQ(sim.GetLevel().GetProperty("title"), "Two Ways");
    // Property names are looked up without regard to case.
    EXPECT_EQ(sim.GetLevel().GetProperty("Scroll Text"), "hi");
    // A property written as "" and one never written both read as empty.
    EXPECT_TRUE(sim.GetLevel().GetProperty("author").IsEmpty());
    EXPECT_TRUE(sim.GetLevel().GetProperty("missing").IsEmpty());
}

TEST(LevelLoad, OutsideTheGridIsEdge) {
    CSimulation sim;
    CLevel& level = sim.GetLevel();
    CCell& a = level.GetCell(-1, 5);
    EXPECT_EQ(a.type, CCell::kEdge);
    EXPECT_EQ(a.x, -1);
    EXPECT_EQ(a.y, 5);
    // Cells outside the grid still carry their own coordinates, so the sprite x is −1·20 = −20
    // here and 32·20 = 640 below.
    EXPECT_EQ(a.sprite.x, -20);
    CCell& b = level.GetCell(32, 0);
    EXPECT_EQ(b.x, 32);
    EXPECT_EQ(b.sprite.x, 640);
    EXPECT_EQ(level.GetNullCell().x, -1);
    EXPECT_EQ(level.GetNullCell().type, CCell::kEdge);
    EXPECT_EQ(&level.GetController(CCoord(40, 40)), GetControllerFor(CCell::kEdge));
    EXPECT_NE(GetControllerFor(CCell::kEdge), GetControllerFor(CCell::kBlock));
    // kUnused has no controller at all.
    EXPECT_EQ(GetControllerFor(CCell::kUnused), nullptr);
}

TEST(LevelLoad, FixtureFilesLoad) {
    for (const char* name : {"corridor.bzlevel", "busy.bzlevel"}) {
        SCOPED_TRACE(name);
        CSimulation sim;
        EXPECT_TRUE(sim.LoadLevelFile(Norv::CString(BOUNZEL_FIXTURES "/levels/") + name));
        EXPECT_GT(sim.GetLevel().GetBalls().GetCount(), 0u);
    }
}

TEST(LevelLoad, HeadlessSpritesFromSpriteFolders) {
    namespace fs = std::filesystem;
    CScratchFolder scratch("bounzel_sprites");
    const fs::path root = scratch.Path();
    // Only folders ending in ".sprite" are candidates, so "notes" is passed over, and
    // "broken.sprite" is logged because it has no sprite.cfg.
    fs::create_directories(root / "tiles" / "mirror a.sprite");
    fs::create_directories(root / "tiles" / "gem.sprite");
    fs::create_directories(root / "tiles" / "broken.sprite");
    fs::create_directories(root / "tiles" / "notes");
    auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
    write(root / "tiles" / "mirror a.sprite" / "sprite.cfg",
          "game=\n{\ncontroller= mirrora\n}\nsequences=\n{\nmain=\n{\nbasename= frame\nfiletype= .png\n}\n}\n");
    write(root / "tiles" / "mirror a.sprite" / "frame1.png", "");
    write(root / "tiles" / "mirror a.sprite" / "frame2.png", "");
    write(root / "tiles" / "mirror a.sprite" / "other.png", "");
    write(root / "tiles" / "gem.sprite" / "sprite.cfg", "opaque= yes\ngame=\n{\ncontroller= pill\npoints= 25\n}\n");
    CLogCapture log;
    Norv::CDiskDrive drive(Norv::CString(root.string()));
    CHeadlessSprites tiles;
    // Only "mirror a" and "gem" load, so the count is 2.
    EXPECT_EQ(tiles.LoadFolder(drive, "tiles"), 2);
    EXPECT_TRUE(log.Contains("\"broken.sprite\" has no readable sprite.cfg")) << log.Text();
    ASSERT_NE(tiles.Find("MIRROR A"), nullptr);
    // Frames match the basename "frame" plus ".png", so frame1 and frame2 count and other.png does
    // not.
    EXPECT_EQ(tiles.Find("mirror a")->GetFrameCount(), 2);
    EXPECT_TRUE(tiles.Find("gem")->IsOpaque());
    auto game = MakeStandardGameSprites();
    CSimulation sim(tiles, *game);
    ASSERT_TRUE(sim.LoadLevel(LevelText({{0, "gem,mirror a"}})));
    EXPECT_EQ(sim.GetLevel().GetCell(0, 0).points, 25);
    EXPECT_EQ(sim.GetCellType(1, 0), CCell::kMirrorA);
    // A folder that does not exist yields 0 sprites.
    EXPECT_EQ(tiles.LoadFolder(drive, "missing"), 0);
}
