// The menu screen: its layout with and without a title, clicks routed to its owner or to
// its own OnButton, questions, and Escape. The application runs for real, with the
// fixture font as every font (8 pixels a character, glyphs 10 high reaching 4 above the
// pen's line).

#include <gtest/gtest.h>

#include "ui/menu_mode.h"
#include "ui_test_support.h"

using namespace Bounzel;
using namespace UiTest;

namespace {

// A screen under the menu: all one colour.
class CPictureMode : public CMode {
public:
    explicit CPictureMode(uint32_t colour) : m_colour(colour) {}
    void Start() override {}
    void End() override {}  // the test owns it
    bool Tick(double) override { return true; }
    void Draw(Norv::CImage& image) override { image.Clear(Norv::CColour::FromPacked(m_colour)); }
    bool QuitRequest() override { return true; }

private:
    uint32_t m_colour;
};

class CCountingMenu : public CMenuMode {
public:
    void OnButton(CButton& button) override { ids.push_back(button.GetId()); }
    std::vector<int> ids;
};

class Menus : public CGameTest {
protected:
    void SetUp() override {
        CGameTest::SetUp();
        StartGame();
        game->SetMode(&below);
    }
    // Rows as laid out: each entry's text and pen position, in order.
    static std::vector<std::tuple<std::string, int, int>> Rows(CMenuMode& menu) {
        std::vector<std::tuple<std::string, int, int>> rows;
        for (CButton* b : menu.GetButtons().GetButtons()) {
            auto* t = dynamic_cast<CTextButton*>(b);
            rows.emplace_back(Str(t->GetText()), t->GetX(), t->GetY());
        }
        return rows;
    }
    // A click on the button: pointer over it, the left button down for a tick and up.
    void ClickOn(const CTextButton& button) {
        MoveMouse(button.GetX() + 2, button.GetY());
        Press();
        Frame();
        Release();
        Frame();
    }

    CPictureMode below{0x00304050u};
};

}  // namespace

TEST_F(Menus, RowsAreCentredOverTheWholeHeightOrBelowTheTitle) {
    // Four entries, one of a kind that is neither button nor label: it counts in the
    // centring but takes no row. The pen of each row lies half the font's height (10)
    // below the row's middle.
    struct SCase {
        const char* title;
        int spacing;
        int firstY;  // the pen row of the first entry
        int step;
    } cases[] = {
        // Rows 10 apart (the font's height) around the middle of the screen.
        {"", -1, (480 - 3 * 10) / 2 + 10 / 2, 10},
        // With a title the rows centre in what lies below the top 40 pixels.
        {"Bounzel Menu", -1, (480 - 40 - 3 * 10) / 2 + 40 + 10 / 2, 10},
        {"", 70, (480 - 3 * 70) / 2 + 10 / 2, 70},
        {"Bounzel Menu", 70, (480 - 40 - 3 * 70) / 2 + 40 + 10 / 2, 70},
    };
    for (const SCase& c : cases) {
        auto* menu = new CMenuMode();
        menu->SetTitle(c.title);
        menu->SetRowSpacing(c.spacing);
        menu->AddButton("Restart Level", 0);
        menu->AddEntry(CButtonDef{Norv::CString("odd"), 3, 7});  // neither: no row
        menu->AddButton("Quit Game", 4);
        menu->AddButton("Return to Game", 8);
        game->PushMode(menu);
        EXPECT_EQ(Rows(*menu), (std::vector<std::tuple<std::string, int, int>>{
                                   {"Restart Level", (640 - 13 * 8) / 2, c.firstY},
                                   {"Quit Game", (640 - 9 * 8) / 2, c.firstY + c.step},
                                   {"Return to Game", (640 - 14 * 8) / 2, c.firstY + 2 * c.step}}))
            << c.title << " " << c.spacing;
        for (CButton* b : menu->GetButtons().GetButtons()) {
            auto* t = dynamic_cast<CTextButton*>(b);
            EXPECT_EQ(t->GetColour(), kGreen);
            if (*c.title) {
                EXPECT_GE(t->GetRect().top, CMenuMode::kTitleSpace);
            }
        }
        EXPECT_EQ(Str(menu->FindButton(4)->GetCaption()), "Quit Game");
        game->PopMode();
    }
}

TEST_F(Menus, ButtonsReachTheCallbackTargetWhichDecides) {
    CReceiver owner;
    auto* menu = new CMenuMode();
    menu->SetCallbackTarget(owner.GetHandle());
    menu->AddLabel("Restart level?");
    menu->AddButton("Yes", 1);
    menu->AddButton("No", 2);
    game->PushMode(menu);
    owner.onMessage = [&](CButtonMessage& m) {
        if (m.GetButton()->GetId() == 2) menu->SetFinished();  // the owner closes the question
    };
    ClickOn(*menu->FindButton(1));
    EXPECT_EQ(owner.ids, (std::vector<int>{1}));
    EXPECT_FALSE(menu->IsFinished());
    ClickOn(*menu->FindButton(2));
    EXPECT_EQ(owner.ids, (std::vector<int>{1, 2}));
    EXPECT_TRUE(menu->IsFinished());
    game->PopMode();
}

TEST_F(Menus, WithoutACallbackTargetTheMenuHandlesItsButtons) {
    auto* menu = new CCountingMenu();
    menu->AddButton("One", 11);
    menu->AddButton("Two", 12);
    game->PushMode(menu);
    ClickOn(*menu->FindButton(12));
    EXPECT_EQ(menu->ids, (std::vector<int>{12}));

    // A message with its flag set, and any other kind of message, are not handled.
    CButtonMsg flagged(menu->FindButton(11)->GetHandle());
    flagged.SetFlag(1);
    EXPECT_EQ(menu->OnMessage(flagged), Norv::kMessageNotHandled);
    CSliderMsg slider(menu->FindButton(11)->GetHandle());
    EXPECT_EQ(menu->OnMessage(slider), Norv::kMessageNotHandled);
    CButtonMsg plain(menu->FindButton(11)->GetHandle());
    EXPECT_EQ(menu->OnMessage(plain), Norv::kMessageHandled);
    EXPECT_EQ(menu->ids, (std::vector<int>{12, 11}));

    // A release away from every button clicks nothing.
    MoveMouse(5, 5);
    Press();
    Frame();
    Release();
    Frame();
    EXPECT_EQ(menu->ids.size(), 2u);
    game->PopMode();
}

TEST_F(Menus, OwnerGoneClosesTheMenuInsteadOfCrashing) {
    auto owner = std::make_unique<CReceiver>();
    auto* menu = new CMenuMode();
    menu->SetCallbackTarget(owner->GetHandle());
    menu->AddButton("Yes", 1);
    game->PushMode(menu);
    owner.reset();
    ClickOn(*menu->FindButton(1));
    EXPECT_TRUE(menu->IsFinished());
    EXPECT_TRUE(log.Contains("the owner of the menu no longer exists")) << log.Text();
    game->PopMode();
}

TEST_F(Menus, EscapeClosesTheMenu) {
    auto* menu = new CMenuMode();
    menu->AddButton("Back", 0);
    game->PushMode(menu);
    game->GetInput().KeyDown(27);
    EXPECT_FALSE(Frame());  // finished: popped after the frame
    EXPECT_TRUE(menu->IsFinished());
    game->PopMode();
}

TEST_F(Menus, AskYesNoFreezesTheScreenOnTopAndListsTheAnswers) {
    CReceiver owner;
    CMenuMode* question = AskYesNo(owner, "Quit the Game?", 4);
    EXPECT_TRUE(question->GetCallbackTarget() == owner.GetHandle());
    EXPECT_EQ(question->GetRowSpacing(), CMenuMode::kQuestionRowSpacing);
    // The backdrop is the screen that was on top, drawn whole.
    EXPECT_EQ(question->GetBackdrop().GetPixel(320, 240) & 0x00FFFFFFu, 0x00304050u);
    ASSERT_EQ(question->GetEntries().size(), 3u);
    EXPECT_EQ(question->GetEntries()[0].kind, CButtonDef::kLabel);
    EXPECT_EQ(question->GetEntries()[0].id, -1);
    game->PushMode(question);
    EXPECT_EQ(Rows(*question),
              (std::vector<std::tuple<std::string, int, int>>{{"Yes", (640 - 24) / 2, (480 - 140) / 2 + 5 + 70},
                                                              {"No", (640 - 16) / 2, (480 - 140) / 2 + 5 + 140}}));
    ClickOn(*question->FindButton(5));
    EXPECT_EQ(owner.ids, (std::vector<int>{5}));

    // More answers number on from the first id.
    const std::vector<Norv::CString> answers = {Norv::CString("Red"), Norv::CString("Green"), Norv::CString("Blue")};
    CMenuMode* colours = AskQuestion(owner, "Which?", answers, 20);
    EXPECT_EQ(colours->GetEntries()[3].id, 22);
    EXPECT_EQ(Str(colours->GetEntries()[3].text), "Blue");
    colours->End();
    game->PopMode();
}

TEST_F(Menus, DrawsTheBackdropTitleEntriesAndPointer) {
    auto* menu = new CMenuMode();
    menu->GetBackdrop().Clear(Norv::CColour(0, 0, 200, 255));
    menu->SetTitle("Menu");
    menu->AddLabel("Label");
    menu->AddButton("Button", 1);
    game->PushMode(menu);
    MoveMouse(600, 400);
    Frame();
    Norv::CImage& picture = display.GetPicture();
    EXPECT_EQ(picture.GetPixel(5, 5) & 0x00FFFFFFu, 0x000000C8u);  // the backdrop
    // The title centred around y 80 with 3 pixels between letters: 4 x 8 + 4 x 3 wide.
    const int titleLeft = (640 - (4 * 8 + 4 * 3)) / 2;
    EXPECT_NE(picture.GetPixel(titleLeft, 80 - 4) & 0x00FFFFFFu, 0x000000C8u);
    EXPECT_EQ(picture.GetPixel(titleLeft - 1, 80 - 4) & 0x00FFFFFFu, 0x000000C8u);
    // The label in white, the button in green, at their rows.
    CTextButton* button = menu->FindButton(1);
    const uint32_t buttonCorner = picture.GetPixel(button->GetX(), button->GetY() - 4);
    EXPECT_GT((buttonCorner >> 8) & 0xFF, 0xF0u) << std::hex << buttonCorner;
    EXPECT_LT((buttonCorner >> 16) & 0xFF, 0x10u) << std::hex << buttonCorner;
    EXPECT_LT(buttonCorner & 0xFF, 0x10u) << std::hex << buttonCorner;
    game->PopMode();
}
