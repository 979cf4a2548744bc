// The application's four shared fonts and the frame-rate line drawn with one of them.

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "support/font_fixture.h"

using namespace AppTest;
using Bounzel::CGame;
using BounzelTest::SFontFixture;

namespace {

class GameFonts : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        Bounzel::GetStartupConfig().Set("disablearchive", "yes");
    }
    // The fonts named are written into the assets folder; the others are missing.
    void WriteFonts(std::initializer_list<const char*> names) {
        for (const char* name : names)
            ASSERT_TRUE(BounzelTest::WriteFontFixture(root / "assets" / "system" / "fonts", name));
    }
};

// Pixels of the top-left width x height whose channels are all above 0xF0 (bright) or
// all below 0x10 (dark).
bool Bright(uint32_t p) { return (p & 0xFF) > 0xF0 && (p >> 8 & 0xFF) > 0xF0 && (p >> 16 & 0xFF) > 0xF0; }
bool Dark(uint32_t p) { return (p & 0xFF) < 0x10 && (p >> 8 & 0xFF) < 0x10 && (p >> 16 & 0xFF) < 0x10; }
int Count(const Norv::CImage& image, int width, int height, bool (*test)(uint32_t)) {
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) n += test(image.GetPixel(x, y));
    return n;
}

}  // namespace

TEST_F(GameFonts, LoadedAtSetUpAndHandedOutByRoleAndName) {
    WriteFonts({"system", "arial28", "title"});  // "smallarial" is missing
    CGame game;
    // Before set-up every font is there, empty.
    EXPECT_EQ(game.GetFont(CGame::kFontGame).GetTextWidth("abc"), 0);
    game.Init();

    for (CGame::EFont role : {CGame::kFontSystem, CGame::kFontGame, CGame::kFontTitle}) {
        EXPECT_EQ(game.GetFont(role).GetLineHeight(), SFontFixture::kLineHeight) << CGame::FontName(role);
        EXPECT_EQ(game.GetFont(role).GetTextWidth("abc"), 3 * SFontFixture::kAdvance);
        EXPECT_EQ(game.FindFont(CGame::FontName(role)), &game.GetFont(role));
    }
    EXPECT_EQ(game.FindFont("ARIAL28"), &game.GetFont(CGame::kFontGame));
    EXPECT_EQ(game.FindFont("game"), nullptr);

    // The missing one is empty and says so in the log.
    EXPECT_EQ(game.GetFont(CGame::kFontSmall).GetTextWidth("abc"), 0);
    EXPECT_TRUE(Logged("Font 'smallarial' could not be loaded: its text will not show")) << LogText();
}

TEST_F(GameFonts, ShowFpsDrawsTheFrameRateLineWithItsShadow) {
    WriteFonts({"system"});
    Norv::CImage frame(640, 480, Norv::BGRA_8888);
    const Norv::CColour black(0, 0, 0, 255);

    // Off: the overlay leaves the frame alone.
    {
        CGame game;
        game.Init();
        frame.Clear(black);
        game.DrawOverlay(frame, false);
        EXPECT_EQ(Count(frame, 640, 480, Dark), 640 * 480);
    }

    Bounzel::GetStartupConfig().Set("showfps", "yes");
    CGame game;
    game.Init();
    frame.Clear(Norv::CColour(90, 90, 90, 255));
    game.DrawOverlay(frame, false);
    // "FPS 0.00": eight characters of the fixture, the pen on the line one font height
    // down, the shadow one pixel lower and further right and drawn first.
    const int top = SFontFixture::kHeight + SFontFixture::kSmallestYOffset;
    const int width = 8 * SFontFixture::kAdvance + 1, height = top + SFontFixture::kHeight + 1;
    EXPECT_GT(Count(frame, width, height, Bright), 100);
    EXPECT_GT(Count(frame, width, height, Dark), 20);
    EXPECT_TRUE(Bright(frame.GetPixel(0, top)));     // the text's top-left corner
    EXPECT_TRUE(Dark(frame.GetPixel(6, top + 10)));  // the shadow's bottom-right, not under the text
    // Nothing anywhere else.
    EXPECT_EQ(Count(frame, 640, 480, Bright), Count(frame, width, height, Bright));
    EXPECT_EQ(Count(frame, 640, 480, Dark), Count(frame, width, height, Dark));
}
