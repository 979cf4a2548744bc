// The title screen's pages as a player walks them: buttons fired as clicks would, Escape
// through QuitRequest, the display test's real-time deadline, the speed and volume
// settings, and the high-score pages with the name entry.
#include <gtest/gtest.h>

#include "../ui/ui_test_support.h"
#include "app/hi_score_table.h"
#include "frontend/label_entity.h"
#include "frontend/title_mode.h"
#include "ui/slider_button.h"
#include "ui/text_button.h"

using namespace Bounzel;

namespace {

// Walks CTitleMode's pages inside a started game. Open builds a title on a chosen page, arms its
// high-score entry with a table name and a score, and pushes it. Click fires the button with a
// given caption, as a click would. Pages push onto a stack, read back through GetPage and
// GetPageDepth, so the tests check that buttons push pages and that Back and Escape pop them.
// Settings go through the global user config: the tests seed it before a title is built and read
// it after a button fires. The display test sets a real-time deadline on the game, which the tests
// reach by moving now. High-score tests read the game's tables and the hiscores.cfg written to the
// data folder.
class Title : public UiTest::CGameTest {
protected:
    // With no arguments this opens the main page, arming the "bznormal" table with a score of 0.
    CTitleMode* Open(EOptionsMode page = kPageMain, const char* table = "bznormal", int score = 0) {
        StartGame();
        auto* title = new CTitleMode(page);
        title->SetHighScoreEntry(table, score);
        game->SetMode(title);
        return title;
    }
    // Fires the page's button of that caption, as a click on it would.
    void Click(CTitleMode* title, std::string_view caption) {
        CButton* button = title->FindButton(caption);
        // Streams the caption into the failure message, so a missing button names itself.
        ASSERT_NE(button, nullptr) << caption;
        button->Fire();
    }
    void Type(CTitleMode* title, std::string_view keys) {
        for (char c : keys) {
            // ' ' maps to the "(SPACE)" key and '<' to "(BACK)"; any other character is its own
            // caption. So "AB <" fires A, B, (SPACE), (BACK).
            const std::string key = c == ' ' ? "(SPACE)" : c == '<' ? "(BACK)" : std::string(1, c);
            Click(title, key);
        }
    }
};

}  // namespace

TEST_F(Title, PagesStackAndEscapeWalksBack) {
    CTitleMode* title = Open();
    EXPECT_EQ(title->GetPage(), kPageMain);
    // Escape on the main page asks first; Escape again goes back.
    title->QuitRequest();
    EXPECT_EQ(title->GetPage(), kPageQuitConfirm);
    // Escape on the quit question pops it, leaving only the main page.
    title->QuitRequest();
    EXPECT_EQ(title->GetPage(), kPageMain);
    EXPECT_EQ(title->GetPageDepth(), 1u);

    const struct {
        EOptionsMode via;
        const char* caption;
        EOptionsMode page;
    } steps[] = {{kPageOptions, "Game options", kPageGameOptions},
                 {kPageOptions, "Display options", kPageDisplayOptions},
                 {kPageOptions, "Sound options", kPageSoundOptions},
                 {kPagePlayOptions, "Play Mini Game", kPageBonusMiniGames}};
    // Each step goes from the main page to an intermediate page (depth 2), then through a caption
    // to the target page (depth 3). Two Backs return to the main page.
    for (const auto& s : steps) {
        // The round buttons of the main page carry the ids of their pages.
        const int id = s.via == kPageOptions ? CTitleMode::kOptionsButton : CTitleMode::kPlay;
        // The flag makes only the first button with the id fire, even if a later entity shares
        // that id.
        bool fired = false;
        for (CGameEntity* e : title->GetEntities().GetEntities())
            if (auto* b = dynamic_cast<CButton*>(e); b && b->GetId() == id && !fired) {
                b->Fire();
                fired = true;
            }
        ASSERT_TRUE(fired);
        EXPECT_EQ(title->GetPage(), s.via);
        Click(title, s.caption);
        EXPECT_EQ(title->GetPage(), s.page) << s.caption;
        EXPECT_EQ(title->GetPageDepth(), 3u);
        Click(title, "Back");
        Click(title, "Back");
        EXPECT_EQ(title->GetPage(), kPageMain);
        // "Back" never pops the last page.
        EXPECT_EQ(title->GetPageDepth(), 1u);
    }
}

TEST_F(Title, QuitYesEndsTheTitle) {
    CTitleMode* title = Open(kPageQuitConfirm);
    Click(title, "Yes, please");
    EXPECT_TRUE(title->IsFinished());
}

TEST_F(Title, GameSpeedShowsAndStepsTheStoredValue) {
    struct SCase {
        const char* stored;  // nullptr: no key
        const char* shown;
        int next;
    };
    // Each case gives the stored value, the name shown and the value one Speed click stores. No
    // key and 0 show "Bullet Time" and step to 1. "3" is "Normal" and steps to 4. "6" steps round
    // to 0. "9" shows as 6 and also steps to 0. "-4" and "fast" both read as "Bullet Time" and
    // step to 1.
    const SCase cases[] = {{nullptr, "Bullet Time", 1}, {"3", "Normal", 4}, {"6", "Super Mega Turbo!", 0},
                           {"9", "Super Mega Turbo!", 0}, {"-4", "Bullet Time", 1}, {"fast", "Bullet Time", 1}};
    StartGame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Cleared for each case, so no value stored by the previous case is carried over.
        Bounzel::GetUserConfig().Clear();
        if (c.stored) Bounzel::GetUserConfig().Set("speed", c.stored);
        auto* title = new CTitleMode(kPageGameOptions);
        game->SetMode(title);
        EXPECT_EQ(title->GetLabelText("game speed text"), c.shown);
        Click(title, "Speed:");
        EXPECT_EQ(Bounzel::GetUserConfig().GetInt("speed"), c.next);
        EXPECT_EQ(title->GetLabelText("game speed text"), CTitleMode::SpeedName(c.next));
    }
}

TEST_F(Title, ColourDepthCyclesAndWindowedChangesNeedNoTest) {
    Bounzel::GetUserConfig().Set("depth", 24);
    CTitleMode* title = Open(kPageDisplayOptions);
    // A stored 24 reads as 32. Each click on Colour quality then cycles from 32 to 8 ("Low") and
    // then to 16 ("Medium").
    EXPECT_EQ(title->GetCurrentDepth(), 32);  // 24 counts as 32
    auto* apply = dynamic_cast<CButton*>(title->FindNamed("apply graphics"));
    ASSERT_NE(apply, nullptr);
    // Apply stays disabled until a selection differs from the current setting.
    EXPECT_FALSE(apply->IsEnabled());
    Click(title, "Colour quality:");
    EXPECT_EQ(title->GetSelectedDepth(), 8);
    EXPECT_EQ(title->GetLabelText("depth text"), "Low (256 colours)");
    EXPECT_TRUE(apply->IsEnabled());
    Click(title, "Colour quality:");
    EXPECT_EQ(title->GetLabelText("depth text"), "Medium (65536 colours)");
    // Windowed before and after: stored at once, no test page.
    Click(title, "Apply settings");
    EXPECT_EQ(title->GetPage(), kPageDisplayOptions);
    EXPECT_EQ(Bounzel::GetUserConfig().GetInt("depth"), 16);
    EXPECT_FALSE(apply->IsEnabled());
    EXPECT_FALSE(game->HasRealTimeDeadline());
}

TEST_F(Title, DisplayTestTimesOutBackToTheOldSettings) {
    Bounzel::GetUserConfig().Set("depth", 32);
    CTitleMode* title = Open(kPageDisplayOptions);
    // Turning on full screen is what makes Apply open the test page below instead of storing at
    // once.
    Click(title, "Full screen:");
    EXPECT_EQ(title->GetLabelText("fullscreen text"), "Yes");
    Click(title, "Colour quality:");
    Click(title, "Apply settings");
    ASSERT_EQ(title->GetPage(), kPageDisplayTest);
    EXPECT_TRUE(game->IsDisplayChangeRequested() || game->GetRequestCount() == 0);
    ASSERT_TRUE(game->HasRealTimeDeadline());
    // Nothing is stored before the answer.
    EXPECT_FALSE(Bounzel::GetUserConfig().GetBool("fullscreen"));
    // The deadline is real time: it comes although no frame of the title ran.
    now += 14.9;
    EXPECT_FALSE(game->CheckRealTimeDeadline(now));
    now += 0.2;
    EXPECT_TRUE(game->CheckRealTimeDeadline(now));
    EXPECT_FALSE(game->CheckRealTimeDeadline(now + 100));  // once only
    EXPECT_EQ(title->GetPage(), kPageDisplayOptions);
    EXPECT_EQ(title->GetLabelText("fullscreen text"), "No (windowed mode)");
    EXPECT_EQ(title->GetLabelText("depth text"), "High (16.7 million colours)");
    EXPECT_FALSE(Bounzel::GetUserConfig().GetBool("fullscreen"));
    EXPECT_EQ(Bounzel::GetUserConfig().GetInt("depth"), 32);
}

TEST_F(Title, EveryWayOutOfTheDisplayTestCancelsTheTimer) {
    const struct {
        const char* answer;  // nullptr: Escape
        bool kept;
    } ways[] = {{"Yes, use these settings", true}, {"No, restore previous settings", false}, {nullptr, false}};
    StartGame();
    for (const auto& w : ways) {
        SCOPED_TRACE(w.answer ? w.answer : "Escape");
        // Reset for every pass, so the Full screen click always turns it on and Apply always goes
        // to the test page.
        Bounzel::GetUserConfig().Set("fullscreen", "no");
        auto* title = new CTitleMode(kPageDisplayOptions);
        game->SetMode(title);
        Click(title, "Full screen:");
        Click(title, "Apply settings");
        ASSERT_TRUE(game->HasRealTimeDeadline());
        // Yes keeps full screen. No and Escape restore windowed mode. All three cancel the
        // deadline and return to the display options.
        if (w.answer) Click(title, w.answer);
        else title->QuitRequest();
        EXPECT_FALSE(game->HasRealTimeDeadline());
        EXPECT_EQ(title->GetPage(), kPageDisplayOptions);
        EXPECT_EQ(Bounzel::GetUserConfig().GetBool("fullscreen"), w.kept);
    }
    // A title that goes while its test runs takes the timer with it.
    auto* title = new CTitleMode(kPageDisplayTest);
    game->SetMode(title);
    ASSERT_TRUE(game->HasRealTimeDeadline());
    game->ClearModes();
    EXPECT_FALSE(game->HasRealTimeDeadline());
}

TEST_F(Title, SlidersWriteTheVolumes) {
    Bounzel::GetUserConfig().Set("sound.music.volume", 0.25);
    CTitleMode* title = Open(kPageSoundOptions);
    auto* music = dynamic_cast<CSliderButton*>(title->FindNamed("music slider"));
    ASSERT_NE(music, nullptr);
    EXPECT_DOUBLE_EQ(music->GetValue(), 0.25);
    // Moving the value alone is not enough here. The test then delivers a slider message carrying
    // the slider's handle, and the title stores the new volume when it handles that message.
    music->SetValue(0.75);
    CSliderMsg moved(music->GetHandle());
    EXPECT_EQ(title->OnMessage(moved), Norv::kMessageHandled);
    EXPECT_DOUBLE_EQ(Bounzel::GetUserConfig().GetDouble("sound.music.volume"), 0.75);
}

TEST_F(Title, LockedMiniGamesCannotBeChosen) {
    // Unlocking "#1" enables the second mini game ("mini game 2"). The first stays locked and
    // shows "(play to unlock)".
    Bounzel::GetUserConfig().Set("minigames.unlocked.#1", "yes");
    CTitleMode* title = Open(kPageBonusMiniGames);
    auto* first = dynamic_cast<CTextButton*>(title->FindNamed("mini game 1"));
    auto* second = dynamic_cast<CTextButton*>(title->FindNamed("mini game 2"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetText(), "Skeet Shoot (play to unlock)");
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_EQ(second->GetText(), "Bounzel Slide");
    EXPECT_TRUE(second->IsEnabled());
    // Without a maker for the mini games the click goes nowhere and the title stays.
    second->Fire();
    EXPECT_EQ(title->GetPage(), kPageBonusMiniGames);
    // An empty queue shows the click queued no mode.
    EXPECT_TRUE(game->IsQueueEmpty());
}

TEST_F(Title, HiScorePageFillsEachLineWithDots) {
    StartGame();
    // A single added entry makes Ann the best score in the table.
    game->GetHiScoreTable("bznormal").Add("Ann", 500);
    auto* title = new CTitleMode(kPageHiScores);
    game->SetMode(title);
    std::vector<CLabelEntity*> labels;
    for (CGameEntity* e : title->GetEntities().GetEntities())
        if (auto* l = dynamic_cast<CLabelEntity*>(e)) labels.push_back(l);
    // The heading, then name and score for each of the ten ranks.
    ASSERT_EQ(labels.size(), 21u);
    EXPECT_EQ(labels[0]->GetText(), "Hi Scores (Normal Mode)");
    EXPECT_TRUE(labels[1]->GetText().StartsWith("Ann."));
    EXPECT_EQ(labels[2]->GetText(), "500");
    // The name label starts at x 145. The score label is right-aligned so that it ends at x 495.
    EXPECT_EQ(labels[1]->GetX(), 145);
    EXPECT_EQ(labels[2]->GetX() + labels[2]->GetWidth(), 495);
    // The line never runs past the score.
    EXPECT_LE(labels[1]->GetX() + labels[1]->GetWidth(), labels[2]->GetX());
    // Only the low 24 bits are compared; the top byte is masked out.
    EXPECT_EQ(labels[1]->GetColour() & 0xFFFFFF, 0xFFFF00u);  // the best is yellow
    Click(title, "Kid Mode");
    // The Kid Mode button switches to the "bzkid" table and is disabled while that table is shown.
    EXPECT_EQ(title->GetTableName(), "bzkid");
    EXPECT_FALSE(title->FindButton("Kid Mode")->IsEnabled());
    EXPECT_TRUE(title->FindButton("Normal Mode")->IsEnabled());
}

TEST_F(Title, NameEntryRules) {
    CTitleMode* title = Open(kPageNameEntry, "bznormal", 700);
    ASSERT_EQ(title->GetPage(), kPageNameEntry);
    // The name-entry page dims the background to 0.8.
    EXPECT_FLOAT_EQ(title->GetDim(), 0.8f);
    Type(title, "JOHN  SMITH");
    // The name is shown in title case, with the double space kept. The score label appends "_" to
    // it.
    EXPECT_EQ(title->GetEnteredName(), "John  Smith");
    EXPECT_EQ(title->GetLabelText("score text"), "John  Smith_");
    Type(title, "<<<<<");
    // Five "(BACK)" presses remove "Smith" from the 11 characters, leaving "John  " (6
    // characters).
    EXPECT_EQ(title->GetEnteredName(), "John  ");
    // 21 characters at most; "(BACK)" still works at the limit.
    Type(title, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(title->GetEnteredName().GetLength(), 21u);
    // 6 + 15 letters (A to O) reach the 21-character limit, so P to Z are dropped. The letters are
    // title-cased to "Abcdefghijklmno".
    EXPECT_EQ(title->GetEnteredName(), "John  Abcdefghijklmno");
    Type(title, "<");
    EXPECT_EQ(title->GetEnteredName().GetLength(), 20u);
    Click(title, "OK");
    EXPECT_EQ(title->GetPage(), kPageHiScores);
    // After OK, the hi-score page is shown with two pages on the stack.
    EXPECT_EQ(title->GetPageDepth(), 2u);
    EXPECT_EQ(game->GetHiScoreTable("bznormal").GetEntries()[0].name, "John  Abcdefghijklmn");
    // Written at once, not only at the end of the run.
    Norv::CConfig written;
    // The saved file proves the table was written on OK. The first rank's score is kept under
    // "bznormal.scores.#0.score".
    ASSERT_TRUE(written.ReadFile((dataFolder / "hiscores.cfg").c_str()));
    EXPECT_EQ(written.GetString("bznormal.scores.#0.score"), "700");
}

TEST_F(Title, BlankNameIsNobodyAndLowScoresGoToTheMenu) {
    CTitleMode* title = Open(kPageNameEntry, "bzkid", 50);
    Type(title, "   ");
    Click(title, "OK");
    // A name of only spaces is entered as "nobody", with the score kept.
    EXPECT_EQ(game->GetHiScoreTable("bzkid").GetEntries()[0].name, "nobody");
    EXPECT_EQ(game->GetHiScoreTable("bzkid").GetEntries()[0].score, 50);
    // A score equal to the tenth is no high score: straight to the main page.
    auto* low = new CTitleMode(kPageNameEntry);
    low->SetHighScoreEntry("bznormal", 10);
    game->SetMode(low);
    EXPECT_EQ(low->GetPage(), kPageMain);
    EXPECT_EQ(low->GetPageDepth(), 1u);
}

TEST_F(Title, LeavingTheNameEntryStillEntersTheScore) {
    CTitleMode* title = Open(kPageNameEntry, "bznormal", 900);
    Type(title, "ZOE");
    // Escape asks the quit question; "No thanks" comes back with the name kept.
    title->QuitRequest();
    ASSERT_EQ(title->GetPage(), kPageQuitConfirm);
    Click(title, "No thanks");
    EXPECT_EQ(title->GetPage(), kPageNameEntry);
    title->QuitRequest();
    Click(title, "Yes, please");
    EXPECT_EQ(game->GetHiScoreTable("bznormal").GetEntries()[0].name, "Zoe");
    EXPECT_EQ(game->GetHiScoreTable("bznormal").GetEntries()[0].score, 900);
    // A second title that is closed without a name enters "nobody".
    auto* other = new CTitleMode(kPageNameEntry);
    other->SetHighScoreEntry("bznormal", 800);
    game->SetMode(other);
    // ClearModes removes the title without OK. The 800 is still entered, as "nobody", and ranks
    // second behind Zoe's 900.
    game->ClearModes();
    EXPECT_EQ(game->GetHiScoreTable("bznormal").GetEntries()[1].name, "nobody");
    EXPECT_EQ(game->GetHiScoreTable("bznormal").GetEntries()[1].score, 800);
}

TEST_F(Title, BackgroundDimsFromItsSavedPalette) {
    Norv::CImage loaded(4, 4, Norv::Index_8);
    Norv::CColour palette[256];
    // Red runs through the palette index (0 to 255); green is fixed at 200 and blue at 255.
    for (int i = 0; i < 256; ++i) palette[i] = Norv::CColour(static_cast<uint8_t>(i), 200, 255);
    loaded.SetPalette(palette, 256);
    Norv::CImage shown;
    ASSERT_TRUE(shown.Copy(loaded));
    // Each call dims from the loaded palette, not from the one shown. So fifty calls at 0.8 still
    // give 255 * 0.8 = 204 and 200 * 0.8 = 160, not a compounded fade.
    for (int frame = 0; frame < 50; ++frame) CTitleMode::DimPalette(loaded, shown, 0.8f);
    EXPECT_EQ(shown.GetPalette()[255].r, 204);
    EXPECT_EQ(shown.GetPalette()[0].g, 160);
    // A factor of 1.0 copies the saved palette back unchanged: index 100 has red 100 and blue 255
    // again.
    CTitleMode::DimPalette(loaded, shown, 1.0f);
    EXPECT_EQ(shown.GetPalette()[100].r, 100);
    EXPECT_EQ(shown.GetPalette()[100].b, 255);
}

TEST_F(Title, TitleCaseTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"JOHN", "John"}, {"jOHN sMITH", "John Smith"}, {" a", " A"}, {"X.!", "X.!"}, {"", ""}, {"a  b", "A  B"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(CTitleMode::TitleCase(in), out) << in;
}

TEST_F(Title, NameEntryTakesTheKeyboardToo) {
    // Letters map to their upper-case keys, 8 to "(BACK)" and 13 to "OK". Symbols with no key,
    // such as '/' and 282, map to an empty caption.
    const std::pair<int, const char*> keys[] = {{'q', "Q"}, {'7', "7"}, {'.', "."}, {' ', "(SPACE)"}, {8, "(BACK)"},
                                                {13, "OK"}, {'/', ""}, {282, ""}};
    for (const auto& [symbol, key] : keys) EXPECT_EQ(CTitleMode::KeyForSymbol(symbol), key) << symbol;

    CTitleMode* title = Open(kPageNameEntry, "bznormal", 321);
    // Each key is held for one frame and then released. "max b", then backspace, then "e" gives
    // "max e", title-cased to "Max E".
    for (int symbol : {int('m'), int('a'), int('x'), int(' '), int('b'), 8, int('e')}) {
        game->GetInput().KeyDown(symbol);
        Frame();
        game->GetInput().KeyUp(symbol);
    }
    EXPECT_EQ(title->GetEnteredName(), "Max E");
    game->GetInput().KeyDown(13);
    Frame();
    EXPECT_EQ(title->GetPage(), kPageHiScores);
    EXPECT_EQ(game->GetHiScoreTable("bznormal").GetEntries()[0].name, "Max E");
}
