// The title's pages walked without a mouse: key events go in where SDL's would
// (CGame::HandleEvent), the arrows step from button to button and Enter chooses, as a
// player with only a keyboard (or a gamepad, which gives the same keys) would go.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "../ui/ui_test_support.h"
#include "frontend/title_mode.h"
#include "ui/text_button.h"

using namespace Bounzel;

namespace {

class KeyboardWalk : public UiTest::CGameTest {
protected:
    CTitleMode* Open(EOptionsMode page, int score = 0) {
        StartGame();
        auto* title = new CTitleMode(page);
        title->SetHighScoreEntry("bznormal", score);
        game->SetMode(title);
        game->MovePointer(320, 240);
        Frame();
        return title;
    }
    void Tap(int key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = static_cast<SDLKey>(key);
            game->HandleEvent(e);
            Frame();
            e.type = SDL_KEYUP;
            game->HandleEvent(e);
            Frame();
        }
    }
    std::string UnderPointer(CTitleMode* title) {
        for (CGameEntity* e : title->GetEntities().GetEntities())
            if (auto* b = dynamic_cast<CButton*>(e); b && b->IsActive() && b->Contains(game->GetMouseX(), game->GetMouseY()))
                return b->GetCaption().ToStdString();
        return "";
    }
    // Steps with the arrows until the pointer is on the button, as a player looking for it
    // would: down the page, then up, then across. False when it cannot be reached.
    bool WalkTo(CTitleMode* title, const std::string& caption) {
        for (int key : {SDLK_DOWN, SDLK_UP, SDLK_RIGHT, SDLK_LEFT})
            for (int i = 0; i < 12; ++i) {
                if (UnderPointer(title) == caption) return true;
                Tap(key);
            }
        return UnderPointer(title) == caption;
    }
    void Choose(CTitleMode* title, const std::string& caption) {
        ASSERT_TRUE(WalkTo(title, caption)) << caption << " (on " << UnderPointer(title) << ")";
        Tap(SDLK_RETURN);
    }
};

}  // namespace

TEST_F(KeyboardWalk, EveryOptionsPageIsReachedAndLeftWithTheKeys) {
    GetUserConfig().Set("speed", 3);
    CTitleMode* title = Open(kPageOptions);
    const struct {
        const char* entry;
        EOptionsMode page;
    } pages[] = {{"Display options", kPageDisplayOptions}, {"Game options", kPageGameOptions},
                 {"Sound options", kPageSoundOptions}};
    for (const auto& p : pages) {
        Choose(title, p.entry);
        EXPECT_EQ(title->GetPage(), p.page) << p.entry;
        if (p.page == kPageDisplayOptions) {
            // The window's size and the frame cap cycle from the keyboard too.
            Choose(title, "Window size:");
            EXPECT_EQ(title->GetSelectedScale(), 1);
            EXPECT_EQ(title->GetLabelText("scale text"), "1x (640 x 480)");
            Choose(title, "Frame rate:");
            EXPECT_EQ(GetUserConfig().GetInt("maxfps"), 0);  // 120, the default, goes to uncapped
            EXPECT_EQ(game->GetFrameCap(), 0);
            Choose(title, "Frame rate:");
            EXPECT_EQ(game->GetFrameCap(), 60);
            // Windowed to windowed: applied at once, the new factor with it.
            Choose(title, "Apply settings");
            EXPECT_EQ(title->GetPage(), kPageDisplayOptions);
            EXPECT_EQ(GetUserConfig().GetInt("scale"), 1);
            EXPECT_EQ(game->GetScaleKey(), 1);
            EXPECT_TRUE(game->IsDisplayChangeRequested());
        }
        if (p.page == kPageGameOptions) {
            Choose(title, "Speed:");
            EXPECT_EQ(GetUserConfig().GetInt("speed"), 4);
        }
        Choose(title, "Back");
        EXPECT_EQ(title->GetPage(), kPageOptions) << p.entry;
    }
}

TEST_F(KeyboardWalk, PlayPagesAndTheQuitQuestionAreWalkedToo) {
    CTitleMode* title = Open(kPagePlayOptions);
    Choose(title, "Play Mini Game");
    EXPECT_EQ(title->GetPage(), kPageBonusMiniGames);
    // Locked games are skipped: the steps only ever land on "Back".
    std::set<std::string> visited;
    for (int key : {SDLK_UP, SDLK_DOWN})
        for (int i = 0; i < 4; ++i) {
            Tap(key);
            visited.insert(UnderPointer(title));
        }
    EXPECT_EQ(visited, std::set<std::string>{"Back"});
    Choose(title, "Back");
    EXPECT_EQ(title->GetPage(), kPagePlayOptions);

    for (const char* answer : {"No thanks", "Yes, please"}) {
        auto* quit = new CTitleMode(kPageQuitConfirm);
        game->SetMode(quit);
        Choose(quit, answer);
        EXPECT_EQ(quit->IsFinished(), std::string(answer) == "Yes, please") << answer;
    }
}

TEST_F(KeyboardWalk, ANameIsTypedWithTheLettersThatWalkElsewhere) {
    CTitleMode* title = Open(kPageNameEntry, 500);
    ASSERT_EQ(title->GetPage(), kPageNameEntry);
    for (int key : {SDLK_w, SDLK_a, SDLK_s, SDLK_d}) Tap(key);
    EXPECT_EQ(title->GetLabelText("score text"), "Wasd_");
    Tap(SDLK_RETURN);
    EXPECT_EQ(title->GetPage(), kPageHiScores);
    bool found = false;
    for (const auto& entry : game->GetHiScoreTable("bznormal").GetEntries()) found = found || entry.name == "Wasd";
    EXPECT_TRUE(found);
}
