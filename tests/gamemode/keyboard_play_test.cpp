// The game without a mouse: key events go in where SDL's would (CGame::HandleEvent), the
// arrows walk the pointer over the grid and the menus, Enter places and chooses, Tab
// switches the mirror kind and Delete removes. A level is won and the game's menu and
// its question walked this way alone.

#include <SDL/SDL.h>

#include "game_mode_test_support.h"

#include "support/font_fixture.h"
#include "ui/level_complete_mode.h"
#include "ui/menu_mode.h"
#include "ui/text_button.h"

using namespace GameModeTest;
using Bounzel::CCell;

namespace {

class KeyboardPlay : public CGameModeTest {
protected:
    // The menus lay their rows out by the font, so this game has one.
    void SetUp() override {
        CGameModeTest::SetUp();
        for (const char* name : {"system", "arial28", "title", "smallarial"})
            ASSERT_TRUE(BounzelTest::WriteFontFixture(root / "assets" / "system" / "fonts", name));
        game->Init();
        game->GetInput().SetMouseSamplePeriod(0.0);
    }
    // A key goes down for a tick and comes up for another, as a quick tap does.
    void Tap(int key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = static_cast<SDLKey>(key);
            game->HandleEvent(e);
            StepTick();
            e.type = SDL_KEYUP;
            game->HandleEvent(e);
            StepTick();
        }
    }
    std::pair<int, int> PointerCell() const { return {game->GetMouseX() / 20, game->GetMouseY() / 20}; }
    // The caption of the menu button under the pointer, empty when none is.
    std::string ButtonUnderPointer() const {
        auto* menu = TopAs<Bounzel::CMenuMode>();
        if (!menu) return "(no menu)";
        for (Bounzel::CButton* b : menu->GetButtons().GetButtons())
            if (b->Contains(game->GetMouseX(), game->GetMouseY())) return b->GetCaption().ToStdString();
        return "";
    }
};

}  // namespace

TEST_F(KeyboardPlay, ALevelIsWonWithTheKeysAlone) {
    // The ball runs right along row 1; a mirror at (4, 1) sends it down onto the pill.
    WritePack("p", 1, Level({"", "#>.......#", "", "....P"}));
    StartPack("p");
    game->MovePointer(320, 240);  // where start-up puts the pointer
    EXPECT_EQ(PointerCell(), std::make_pair(16, 12));
    // A mirror put down on the way and taken off again with Delete.
    Tap(SDLK_LEFT, 8);
    Tap(SDLK_DOWN, 2);
    EXPECT_EQ(PointerCell(), std::make_pair(8, 14));
    Tap(SDLK_RETURN);
    EXPECT_EQ(Cell(8, 14), CCell::kMirrorA);
    Tap(SDLK_DELETE);
    EXPECT_EQ(Cell(8, 14), CCell::kBlank);
    // Tab switches the kind and back again.
    Tap(SDLK_TAB);
    EXPECT_EQ(mode->GetMirrorKind(), 1);
    Tap(SDLK_TAB);
    EXPECT_EQ(mode->GetMirrorKind(), 0);
    // W, A, S and D walk as the arrows do, and the walk stops at the grid's edge.
    Tap(SDLK_a, 10);
    Tap(SDLK_w, 20);
    EXPECT_EQ(PointerCell(), std::make_pair(0, 0));
    Tap(SDLK_d, 4);
    Tap(SDLK_s, 1);
    EXPECT_EQ(PointerCell(), std::make_pair(4, 1));
    // The mirror sends the ball down only when it comes from the left: the player waits
    // for it, as anyone would.
    auto comingFromTheLeft = [&] {
        const auto balls = mode->GetLevel().GetBalls().GetBalls();
        return balls.size() == 1 && balls[0]->GetDirection() == Bounzel::kRight && balls[0]->GetX() < 50.0f;
    };
    ASSERT_GT(TicksUntil(1000, comingFromTheLeft), 0);
    Tap(SDLK_KP_ENTER);
    EXPECT_EQ(Cell(4, 1), CCell::kMirrorA);
    ASSERT_GT(TicksUntil(800, [&] { return TopAs<Bounzel::CLevelCompleteMode>() != nullptr; }), 0);
    // Enter ends the level-complete screen as a click would.
    StepTicks(200);
    auto* complete = TopAs<Bounzel::CLevelCompleteMode>();
    ASSERT_NE(complete, nullptr);
    Tap(SDLK_RETURN);
    StepTicks(2);
    EXPECT_NE(TopAs<Bounzel::CLevelCompleteMode>(), complete);
}

TEST_F(KeyboardPlay, TheGamesMenuAndItsQuestionAreWalkedWithArrowsAndEnter) {
    WritePack("p", 1, EndlessLevel());
    StartPack("p");
    game->MovePointer(320, 240);
    Tap(SDLK_ESCAPE);
    ASSERT_NE(TopAs<Bounzel::CMenuMode>(), nullptr);
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Restart Level", "Quit Game", "Return to Game"}));
    // The first step lands on the nearest button that way; then one by one down the list
    // and no further than its end.
    Tap(SDLK_UP, 3);
    EXPECT_EQ(ButtonUnderPointer(), "Restart Level");
    Tap(SDLK_DOWN);
    EXPECT_EQ(ButtonUnderPointer(), "Quit Game");
    Tap(SDLK_RETURN);
    ASSERT_NE(TopAs<Bounzel::CMenuMode>(), nullptr);
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Quit the Game?", "Yes", "No"}));
    Tap(SDLK_DOWN, 4);
    EXPECT_EQ(ButtonUnderPointer(), "No");
    Tap(SDLK_UP);
    EXPECT_EQ(ButtonUnderPointer(), "Yes");
    Tap(SDLK_DOWN);
    Tap(SDLK_RETURN);
    EXPECT_TRUE(GameOnTop());
    // The Enter that chose "No" placed nothing on the level.
    EXPECT_TRUE(mode->GetLevel().GetPlacedMirrors().empty());
    // Again, and back to the game.
    Tap(SDLK_ESCAPE);
    Tap(SDLK_DOWN, 5);
    EXPECT_EQ(ButtonUnderPointer(), "Return to Game");
    Tap(SDLK_RETURN);
    EXPECT_TRUE(GameOnTop());
    EXPECT_TRUE(mode->GetLevel().GetPlacedMirrors().empty());
}
