// Drawing the level: the background restored under cells, tiles, sliding ice and balls
// placed between ticks.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/file.h"
#include "puzzle/level.h"
#include "puzzle/standard_sprites.h"
#include "scene/headless_sprites.h"
#include "puzzle_test_util.h"

using namespace Bounzel;
using namespace BounzelTest;

namespace {

// Draws a loaded level into a recording canvas and checks where pixels and sprites land. CFrame
// fills its pixels with a fixed marker so untouched pixels stand apart from restored background,
// and it logs each sprite with its position. CHost answers the level's host calls, with the time
// and the tick fraction set by hand, so ice and balls can be checked at exact points between
// ticks.
class CFrame : public ICanvas {
public:
    CFrame() : pixels(640 * 480, 0xDEADBEEF) {}
    uint32_t* GetPixels() override { return pixels.data(); }
    int GetPitch() const override { return 640; }
    void DrawSprite(const CSpriteView& v, int x, int y, double) override { sprites.push_back({v.sprite, x, y}); }
    void DrawText(const IFont&, std::string_view, int, int, uint32_t, int, int) override {}
    struct SDraw {
        const ISprite* sprite;
        int x, y;
    };
    std::vector<uint32_t> pixels;
    std::vector<SDraw> sprites;
};

// The game mode's side of a level, with a clock the test sets by hand.
class CHost : public IPuzzleHost, public IEntityHost {
public:
    // window is added as not opaque and wall as opaque, so one cell hides the background and the
    // other lets it through.
    CHost() : tiles(MakeStandardTiles()), game(MakeStandardGameSprites()), entities(*this) {
        tiles->Add("window", "opaque= no");
        tiles->Add("wall", "opaque= yes");
    }
    CEntityManager& GetEntities() override { return entities; }
    const ISpriteCollection& GetTileSprites() const override { return *tiles; }
    const ISpriteCollection& GetGameSprites() const override { return *game; }
    void PlaySound(std::string_view, int) override {}
    bool IsKidMode() const override { return false; }
    void AddPoints(int) override {}
    void AddLife(CCoord) override {}
    void LevelComplete() override {}
    double GetTime() const override { return now; }
    double GetFraction() const override { return frac; }
    uint32_t GetTickCounter() const override { return 0; }
    Tockle::CTimeLine& GetTimeLine() override { return timeLine; }
    const IFont* GetFont() const override { return nullptr; }
    const SCoverageMap& GetExtraLifePicture() const override { return picture; }

    std::unique_ptr<CHeadlessSprites> tiles, game;
    CEntityManager entities;
    Tockle::CTimeLine timeLine;
    SCoverageMap picture;
    double now = 0.0, frac = 0.0;
};

bool Load(CLevel& level, CHost& host, const std::string& text) {
    Norv::CMemFile file("t.bzlevel", text.data(), text.size());
    return level.Load(file, *host.tiles, *host.game);
}

}  // namespace

TEST(Drawing, BackgroundIsRestoredOnlyWhereTilesDoNotCover) {
    CHost host;
    // Both values of the flag must restore the same pixels.
    for (bool sse : {false, true}) {
        CLevel level(host, sse);
        ASSERT_TRUE(Load(level, host, LevelText({{0, "wall,window,_"}})));
        SLevelBackground bg;
        bg.pixels.resize(640 * 480);
        // The palette maps each index to a distinct colour, so a pixel copied from the wrong place
        // would not match bgAt.
        for (size_t i = 0; i < bg.pixels.size(); ++i) bg.pixels[i] = static_cast<uint8_t>(i % 251);
        for (int i = 0; i < 256; ++i) bg.palette[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i * 3);
        level.SetBackground(&bg);
        CFrame frame;
        level.DrawTiles(frame);
        auto bgAt = [&](int x, int y) { return bg.palette[bg.pixels[static_cast<size_t>(y * 640 + x)]]; };
        // Cells are 20 pixels wide: (5,5) lies in the wall, (25,5) in the window and (59,19) in
        // the blank third column.
        EXPECT_EQ(frame.pixels[5 * 640 + 5], 0xDEADBEEFu);             // under the opaque wall: untouched
        EXPECT_EQ(frame.pixels[5 * 640 + 25], bgAt(25, 5));            // under the window: restored
        EXPECT_EQ(frame.pixels[19 * 640 + 59], bgAt(59, 19));          // blank: restored
        EXPECT_EQ(frame.pixels[479 * 640 + 639], bgAt(639, 479));
        ASSERT_EQ(frame.sprites.size(), 2u);                           // blank cells draw no tile
        EXPECT_EQ(frame.sprites[1].x, 20);
    }
}

TEST(Drawing, IceAndBallsAreDrawnBetweenTicks) {
    CHost host;
    CLevel level(host);
    ASSERT_TRUE(Load(level, host,
                     LevelText({{0, "_,_,ice,_,_,block"}, {3, "_,ball:speed 4\ndirection down"}, {6, "block"},
                                {7, "ball:suspended yes\ndirection up"}})));
    level.PushIce(kRight, level.GetCell(2, 0));
    level.Tick();
    ASSERT_EQ(level.GetSlidingIce().size(), 1u);
    // frac is the share of the next tick already passed, and both ice and balls are drawn that far
    // beyond their ticked place.
    host.frac = 0.5;
    CFrame frame;
    level.DrawIce(frame);
    ASSERT_EQ(frame.sprites.size(), 1u);
    EXPECT_EQ(frame.sprites[0].x, 40 + 2 + 1);  // two pixels a tick, half a tick ahead
    frame.sprites.clear();
    host.now = 0.0;
    // Each ball draws a glow and then a body, so sprites 2 and 3 belong to the suspended ball in
    // row 7. Base y is 20 per row plus 10, which gives 70 and 150.
    level.GetBalls().Draw(frame);
    ASSERT_EQ(frame.sprites.size(), 4u);  // glow and ball, twice
    EXPECT_EQ(frame.sprites[0].y, 70 + 2 + 1);  // 2 px a tick, plus half of that
    EXPECT_EQ(frame.sprites[2].y, 150 - 3);     // a waiting ball leans 3 + 2 sin(20t) ahead
    // 20t is pi/2, so sin is 1 and the lean grows to 3 + 2 = 5.
    host.now = std::asin(1.0) / 20.0;
    frame.sprites.clear();
    level.GetBalls().Draw(frame);
    EXPECT_EQ(frame.sprites[2].y, 150 - 5);
}
