// Every screen of this folder with fonts that did not load: text that measures nothing
// and draws nothing must leave layouts sane and loops finite.

#include <gtest/gtest.h>

#include "ui/game_fonts.h"
#include "ui/level_complete_mode.h"
#include "ui/menu_mode.h"
#include "ui/pause_mode.h"
#include "ui/scrolling_text.h"
#include "ui/text_mode.h"
#include "ui_test_support.h"

using namespace Bounzel;
using namespace UiTest;

namespace {

class WithoutFonts : public CGameTest {
protected:
    void SetUp() override {
        CGameTest::SetUp();
        StartGame({"system", "arial28", "title", "smallarial"});
    }
};

}  // namespace

TEST_F(WithoutFonts, FontsMeasureNothingAndSaySo) {
    for (const char* name : {"system", "arial28", "title", "smallarial"})
        EXPECT_TRUE(log.HasLine(std::string("Font '") + name + "' could not be loaded: its text will not show"))
            << name;
    CGameFonts fonts;
    const IFont* font = fonts.Game();
    EXPECT_EQ(font->GetTextWidth("Restart Level"), 0);
    // Not the loader's starting values, which would put text 500 pixels off the screen.
    EXPECT_EQ(font->GetHeight(), 0);
    EXPECT_EQ(font->GetSmallestYOffset(), 0);
}

TEST_F(WithoutFonts, MenuStillLaysOutAndTakesClicks) {
    CReceiver owner;
    CMenuMode* question = AskYesNo(owner, "Restart level?", 0);
    game->PushMode(question);
    // Rows 70 apart around the middle, every text of no width at the centre line.
    CTextButton* yes = question->FindButton(0);
    CTextButton* no = question->FindButton(1);
    ASSERT_TRUE(yes && no);
    EXPECT_EQ(yes->GetX(), 320);
    EXPECT_EQ(yes->GetY(), 240);
    EXPECT_EQ(no->GetY(), 310);
    MoveMouse(320, 240);
    Press();
    ASSERT_TRUE(Frame());
    Release();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(owner.ids, (std::vector<int>{0}));
    yes->TruncateToWidth(10);
    EXPECT_EQ(Str(yes->GetText()), "Yes");  // measures 0: nothing to cut
    yes->TruncateToWidth(-10);
    EXPECT_EQ(Str(yes->GetText()), "");  // no room at all
    game->PopMode();
}

TEST_F(WithoutFonts, MessageScreensRunToTheirEnd) {
    Norv::CImage screen(640, 480, Norv::BGRA_8888);
    screen.Clear(Norv::CColour(10, 20, 30, 255));
    auto* text = new CTextMode(screen);
    text->AddLine("Life lost :(");
    game->PushMode(text);
    EXPECT_FALSE(RunFor(5.0));
    game->ApplyQueue();

    auto* complete = new CLevelCompleteMode(screen);
    complete->AddLine("Good job! :)");
    game->PushMode(complete);
    EXPECT_FALSE(RunFor(30.0));
    game->ApplyQueue();

    CPauseMode pause(screen);
    pause.Draw(display.GetPicture());
    EXPECT_EQ(game->GetModeCount(), 0u);

    // The ticker in the game font draws its text once, unscrolled, without stalling.
    CGameFonts fonts;
    CScrollingText ticker;
    ticker.SetFont(fonts.Game());
    ticker.SetText("Welcome to Bounzel");
    CFrameCanvas canvas(display.GetPicture());
    ticker.Draw(canvas, 470, kWhite, 100.0);
}
