// The game's resources as loaded from an assets folder: the sprites by description, the
// tile catalogue written for level authors, and the extra-life picture's coverage.

#include <gtest/gtest.h>

#include "foundation/config.h"
#include "foundation/drive.h"
#include "foundation/image.h"
#include "gamemode/game_resources.h"
#include "support/log_capture.h"
#include "support/scratch_folder.h"

using Bounzel::CGameResources;

namespace {

// Builds a small assets folder in a scratch directory before each test: two tile sprites and one
// game sprite, each known only by its sprite.cfg. The log is captured so that exact messages can
// be matched later.
class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        // Setup stops before writing anything if the scratch folder has no path.
        ASSERT_FALSE(scratch.Path().empty());
        // The two tiles get different controllers and points so that their catalogue entries can
        // be told apart. The catalogue test expects "block1" to be listed before "pill".
        Tile("pill", "pill", 10);
        Tile("block1", "block", 0);
        // The reticule is written under "sprites", not "tile sprites", so it is expected among the
        // game sprites and not among the tiles.
        ASSERT_TRUE(BounzelTest::WriteTextFile(scratch / "gamemode" / "sprites" / "reticule.sprite" / "sprite.cfg",
                                               "opaque= no\n"));
    }
    // Writes a nested "game" block. For example, Tile("pill", "pill", 10) writes
    // "game=\n{\n\tcontroller= pill\n\tpoints= 10\n}\n" to gamemode/tile
    // sprites/pill.sprite/sprite.cfg. A failed write stops only this helper; gtest still records
    // the failure for the test.
    void Tile(const std::string& name, const std::string& controller, int points) {
        ASSERT_TRUE(BounzelTest::WriteTextFile(
            scratch / "gamemode" / "tile sprites" / (name + ".sprite") / "sprite.cfg",
            "game=\n{\n\tcontroller= " + controller + "\n\tpoints= " + std::to_string(points) + "\n}\n"));
    }

    BounzelTest::CScratchFolder scratch{"bounzel_resources"};
    // Records log lines for the length of the test so that Contains can match whole messages.
    BounzelTest::CLogCapture log;
};

}  // namespace

// Loads the same folder twice: once with the last argument false and once with it true. The
// catalogue file must exist only after the second load.
TEST_F(Resources, SpritesLoadByDescriptionAndTheCatalogueIsWrittenWhenAsked) {
    // The root ends in a slash so that relative asset paths such as "gamemode/misc/extralife.png"
    // can follow it directly.
    Norv::CDiskDrive drive(Norv::CString(scratch.Path().string() + "/"));
    CGameResources plain;
    plain.Load(drive, CGameResources::kDescriptionsOnly, false);
    ASSERT_NE(plain.GetTileSprites().Find("pill"), nullptr);
    ASSERT_NE(plain.GetGameSprites().Find("reticule"), nullptr);
    // An unknown name gives null rather than failing.
    EXPECT_EQ(plain.GetTileSprites().Find("nothing"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(scratch / "gamemode" / "tile sprites" / "tiles"));
    // Without sound nothing is opened for it; without the picture the map is empty.
    EXPECT_EQ(plain.GetSoundCount(), 0u);
    // No extralife.png was written, so the coverage map has no values, and the line below expects
    // the load failure to be logged.
    EXPECT_EQ(plain.GetExtraLifePicture().values.size(), 0u);
    EXPECT_TRUE(log.Contains("Extra-life picture 'gamemode/misc/extralife.png' could not be loaded"));

    CGameResources authoring;
    authoring.Load(drive, CGameResources::kDescriptionsOnly, true);
    Norv::CConfig catalogue;
    ASSERT_TRUE(catalogue.ReadFile(Norv::CString((scratch / "gamemode" / "tile sprites" / "tiles").string())));
    // The count matches the two tile folders written in SetUp.
    EXPECT_EQ(catalogue.GetInt("tiles.count"), 2);
    // Listed in the folder's order, each with the behaviour and points it gives its cell.
    EXPECT_EQ(catalogue.GetString("tiles.#0.name"), "block1");
    EXPECT_EQ(catalogue.GetString("tiles.#0.controller"), "block");
    EXPECT_EQ(catalogue.GetString("tiles.#1.name"), "pill");
    EXPECT_EQ(catalogue.GetString("tiles.#1.controller"), "pill");
    // Only the pill's points are checked; the block was written with 0.
    EXPECT_EQ(catalogue.GetInt("tiles.#1.points"), 10);
    EXPECT_TRUE(log.Contains("Tile catalogue written: gamemode/tile sprites/tiles (2 tiles)"));
}

// A 3×2 image holds one pixel per case. Each pixel's coverage must be its top byte divided by 255,
// whatever the other three bytes hold.
TEST_F(Resources, TheExtraLifePictureBecomesItsAlphaAsCoverage) {
    Norv::CImage picture(3, 2, Norv::BGRA_8888);
    // A pixel with colour bytes set but a top byte of 0 must still give 0, while 0x80FF0000 gives
    // 128/255.
    const uint32_t pixels[6] = {0x00FFFFFFu, 0xFF000000u, 0x80FF0000u, 0x00000000u, 0x40123456u, 0xFFFFFFFFu};
    // Index i is written to x = i % 3 and y = i / 3, so the list is row-major; for example, i = 4
    // lands at (1, 1).
    for (int i = 0; i < 6; ++i) picture.SetPixel(i % 3, i / 3, pixels[i]);
    const Bounzel::SCoverageMap map = CGameResources::CoverageOf(picture);
    ASSERT_EQ(map.width, 3);
    ASSERT_EQ(map.height, 2);
    const float expected[6] = {0.0f, 1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f, 1.0f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(map.values[static_cast<size_t>(i)], expected[i]) << i;
    // A default-constructed image gives an empty map rather than an error.
    EXPECT_EQ(CGameResources::CoverageOf(Norv::CImage()).values.size(), 0u);
}
