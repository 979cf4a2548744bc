// A golden level frame: a small level with real sprites (made here as picture files and
// loaded the way the game loads its tile folder) played for a while and drawn into a
// 640x480 frame the way the game mode draws one — the background restored under the
// cells, the tiles, sliding ice, the balls with their glow and the effect entities —
// then pinned by the hash of its pixels. Any change to the cell blit, the tile and ball
// placement, the adapters, the effects or the renderer below them shows here.
//
// When a drawing change is meant to change the frame, see support/frame_hash.h for how to
// look at the new frame and pin its hash.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "foundation/drive.h"
#include "puzzle/simulation.h"
#include "puzzle/standard_sprites.h"
#include "scene/graphics_adapters.h"
#include "puzzle_test_util.h"
#include "support/frame_hash.h"
#include "support/scratch_folder.h"

using namespace Bounzel;
using namespace BounzelTest;

namespace {

namespace fs = std::filesystem;

// The sprite.cfg of a sprite with one sequence of frames "<base>N.tga".
std::string SpriteCfg(const std::string& top, const std::string& base) {
    return top + "sequences=\n{\n\tlook=\n\t{\n\t\tbasename= " + base +
           "\n\t\tfiletype= tga\n\t\tloop= repeat\n\t\tLength= 1\n\t}\n}\n";
}

// A tile of the given controller; see-through tiles are premultiplied, as the game's are.
std::string TileCfg(const std::string& controller, bool opaque = false) {
    return SpriteCfg(std::string(opaque ? "opaque= yes\n" : "fx= premultiply_alpha\n") + "game=\n{\n\tcontroller= " +
                         controller + "\n}\n",
                     "t");
}

// Packs a colour with its alpha.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Alpha of a soft disc of the given radius centred in a size x size square.
uint32_t Disc(int x, int y, int size, int radius) {
    const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
    const int d2 = dx * dx + dy * dy, r2 = 4 * radius * radius;
    if (d2 >= r2) return 0;
    return static_cast<uint32_t>(255 - 200 * d2 / r2);
}

// Game sprites: the ones this frame shows are real, every other name the level asks for
// (effects it does not reach) is known by its description only.
class CGameSprites : public ISpriteCollection {
public:
    ISprite* Find(std::string_view name) const override {
        if (ISprite* sprite = real.Find(name)) return sprite;
        return rest->Find(name);
    }
    CSpriteFolder real;
    std::unique_ptr<CHeadlessSprites> rest = MakeStandardGameSprites();
};

class GoldenLevel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.Path().empty());
        const fs::path tiles = scratch / "tiles", game = scratch / "sprites";
        // An opaque block with a bevel, a translucent pill, two-frame mirrors (whole and
        // cracked), ice, and a ball whose hot spot is its centre.
        WriteSprite(tiles / "block.sprite", TileCfg("block", true), 20, 20, [](int x, int y) {
            const bool edge = x == 0 || y == 0 || x == 19 || y == 19;
            return Argb(255, edge ? 40u : 90u + static_cast<uint32_t>(x * 3), 60u + static_cast<uint32_t>(y * 4), 110);
        });
        WriteSprite(tiles / "pill.sprite", TileCfg("pill"), 20, 20,
                    [](int x, int y) { return Argb(Disc(x, y, 20, 6), 250, 220, 40); });
        for (const char* kind : {"a", "b"}) {
            const bool a = kind[0] == 'a';
            WriteSprite(tiles / (std::string("mirror ") + kind + ".sprite"), TileCfg(std::string("mirror") + kind), 20,
                        20, [a](int x, int y) {
                            const int along = a ? x - y : x + y - 19;
                            return std::abs(along) <= 1 ? Argb(230, 200, 240, 255) : Argb(0, 0, 0, 0);
                        },
                        2);
        }
        WriteSprite(tiles / "fixedmirrora.sprite", TileCfg("fixedmirrora"), 20, 20, [](int x, int y) {
            return std::abs(x - y) <= 2 ? Argb(255, 120, 120, 140) : Argb(60, 20, 20, 30);
        });
        WriteSprite(tiles / "ice.sprite", TileCfg("ice"), 20, 20, [](int x, int y) {
            return Argb(180, 160 + static_cast<uint32_t>(x), 200 + static_cast<uint32_t>(y), 255);
        });
        WriteSprite(tiles / "ball.sprite", SpriteCfg("fx= premultiply_alpha\noffset=\n{\n\tx= 50%\n\ty= 50%\n}\n", "t"), 12, 12,
                    [](int x, int y) { return Argb(Disc(x, y, 12, 6), 255, 255, 255); });
        // The ball's glow is drawn added, at partial alpha ("blend" in its description).
        WriteSprite(game / "ball glow.sprite",
                    SpriteCfg("blend= 160\nfx= premultiply_alpha\noffset=\n{\n\tx= 50%\n\ty= 50%\n}\n", "t"), 24, 24,
                    [](int x, int y) { return Argb(Disc(x, y, 24, 12), 80, 160, 255); });
        drive = std::make_unique<Norv::CDiskDrive>(Norv::CString(scratch.Path().c_str()));
        ASSERT_EQ(tileSprites.LoadFolder(*drive, "/tiles"), 7);
        ASSERT_EQ(gameSprites.real.LoadFolder(*drive, "/sprites"), 1);

        // A background whose palette runs through the colours and whose indices change
        // from cell to cell and within each cell.
        background.pixels.resize(640 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                background.pixels[static_cast<size_t>(y * 640 + x)] = static_cast<uint8_t>((x / 4 + y / 5 * 3) & 255);
        for (uint32_t i = 0; i < 256; ++i) background.palette[i] = Argb(255, i / 2, 64 + i / 4, 128 - i / 2);
    }

    void WriteSprite(const fs::path& folder, const std::string& cfg, int w, int h,
                     const std::function<uint32_t(int, int)>& pixel, int frames = 1) {
        ASSERT_TRUE(WriteTextFile(folder / "sprite.cfg", cfg));
        for (int f = 1; f <= frames; ++f) {
            // Later frames darken, so a cracked mirror looks different from a whole one.
            auto shaded = [&, f](int x, int y) {
                const uint32_t p = pixel(x, y);
                return f == 1 ? p : (p & 0xFF000000u) | ((p >> 1) & 0x007F7F7Fu);
            };
            ASSERT_TRUE(WritePictureFile(folder / ("t" + std::to_string(f) + ".tga"), w, h, shaded));
        }
    }

    CScratchFolder scratch{"bounzel_golden_level"};
    std::unique_ptr<Norv::CDiskDrive> drive;
    CSpriteFolder tileSprites;
    CGameSprites gameSprites;
    SLevelBackground background;
};

}  // namespace

TEST_F(GoldenLevel, PlayedLevelDrawnWhole) {
    // Two balls bouncing between blocks, mirrors and pills; one waiting above a block
    // (it leans toward its way out); ice; a fixed mirror. Rows not drawn are blank.
    const std::string level = LevelPicture({
        "################################",
        "#..P....A.....P.........B.....P#",
        "#..............................#",
        "#.>......B..........I.....P....#",
        "#..............................#",
        "#...P.....A.....P......a.......#",
        "#..............................#",
        "#.......^......P...............#",
        "#..............................#",
        "#....P.....#.....P.............#",
        "#.......................v......#",
        "################################",
    }, {{'v', "ball:suspended yes\ndirection down"}});
    CSimulation sim(tileSprites, gameSprites);
    sim.SetSeed(7);
    ASSERT_TRUE(sim.LoadLevel(level));
    sim.GetLevel().SetBackground(&background);
    // Far enough for the balls to turn at mirrors and take pills.
    ASSERT_EQ(sim.Run(300), 300u);
    EXPECT_LT(sim.GetPillsRemaining(), 9);

    Norv::CImage frame(640, 480, Norv::BGRA_8888);
    frame.Clear(Norv::CColour(0, 0, 0, 255));
    CFrameCanvas canvas(frame);
    ASSERT_NE(canvas.GetPixels(), nullptr);
    sim.GetLevel().DrawTiles(canvas);
    sim.GetLevel().DrawIce(canvas);
    sim.GetLevel().GetBalls().Draw(canvas);
    sim.GetEntities().DrawAll(canvas);

    EXPECT_TRUE(FrameMatches(frame, 0x7c29e1b03eed2fedull, "played_level"));
}
