// Buttons and their group: which button a click reaches, the interface sounds, the text
// button's rectangle, look and truncation, sprite buttons' hit tests, and sliders.

#include <gtest/gtest.h>

#include <cmath>

#include "scene/scene_test_util.h"
#include "ui/button_group.h"
#include "ui/slider_button.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"
#include "ui_test_support.h"

using namespace Bounzel;
using namespace UiTest;
using BounzelTest::CBoxSprite;
using BounzelTest::CTestEntityHost;

namespace {

class Buttons : public ::testing::Test {
protected:
    // A text button with the test font: 10 pixels a character, glyphs from 15 above the
    // pen's line to 5 below it.
    CTextButton* Text(int x, int y, const char* text, int id) {
        auto* b = new CTextButton(entities, receiver.GetHandle(), &font, x, y, text, kGreen);
        b->SetId(id);
        group.Add(b);
        return b;
    }
    std::vector<std::string> Sounds() {
        std::vector<std::string> s;
        for (const auto& [name, x] : host.sounds) s.push_back(name + "@" + std::to_string(x));
        host.sounds.clear();
        return s;
    }

    CTestEntityHost host;
    CTestFont font;
    CReceiver receiver;
    CEntityManager entities{host};
    CButtonGroup group;
};

using SoundList = std::vector<std::string>;

}  // namespace

TEST_F(Buttons, FirstAddedOfOverlappingButtonsTakesTheClickUnlessDisabled) {
    CTextButton* first = Text(100, 100, "Restart", 1);
    CTextButton* second = Text(110, 100, "Quit", 2);  // overlaps the first's right part
    EXPECT_TRUE(group.Click(130, 95));
    EXPECT_EQ(receiver.ids, (std::vector<int>{1}));
    EXPECT_EQ(Sounds(), (SoundList{"buttonpress@130"}));

    // Disabled: "error" from the middle, and the next button under the point fires.
    first->SetEnabled(false);
    EXPECT_TRUE(group.Click(130, 95));
    EXPECT_EQ(receiver.ids, (std::vector<int>{1, 2}));
    EXPECT_EQ(Sounds(), (SoundList{"error@320", "buttonpress@130"}));

    // Both disabled: two errors and no click. Inactive buttons are not there at all.
    second->SetEnabled(false);
    EXPECT_FALSE(group.Click(130, 95));
    EXPECT_EQ(Sounds(), (SoundList{"error@320", "error@320"}));
    first->SetActive(false);
    second->SetEnabled(true);
    EXPECT_TRUE(group.Click(130, 95));
    EXPECT_EQ(Sounds(), (SoundList{"buttonpress@130"}));
    EXPECT_EQ(receiver.ids.back(), 2);

    // Nowhere near a button.
    EXPECT_FALSE(group.Click(400, 300));
    EXPECT_FALSE(group.IsOverAny(400, 300));
    EXPECT_TRUE(group.IsOverAny(115, 100));
}

TEST_F(Buttons, HoverSoundsOnceOnEntryAndNeverForDisabledButtons) {
    CTextButton* button = Text(100, 100, "Play", 1);
    CTextButton* disabled = Text(100, 200, "Locked", 2);
    disabled->SetEnabled(false);
    const int moves[][2] = {{50, 50}, {105, 95}, {120, 98}, {130, 92}, {50, 50}, {110, 100}, {110, 200}, {120, 195}};
    for (const auto& m : moves) group.UpdateHover(m[0], m[1]);
    EXPECT_EQ(Sounds(), (SoundList{"hover@105", "hover@110"}));
    EXPECT_TRUE(disabled->IsHovered());
    EXPECT_FALSE(button->IsHovered());
    EXPECT_EQ(button->GetMouseX(), 120);  // every active button hears where the pointer is
}

TEST_F(Buttons, GroupForgetsButtonsThatHaveGone) {
    CTextButton* a = Text(100, 100, "A", 1);
    Text(100, 200, "B", 2);
    EXPECT_EQ(group.GetCount(), 2u);
    a->RemoveSelf();
    EXPECT_EQ(group.GetCount(), 1u);  // removed, not yet destroyed: already not clickable
    EXPECT_FALSE(group.Click(102, 95));
    CRecordingCanvas canvas;
    entities.DrawAll(canvas);
    EXPECT_EQ(group.GetCount(), 1u);
    entities.Clear();
    EXPECT_EQ(group.GetCount(), 0u);
    EXPECT_FALSE(group.Click(102, 195));
}

TEST_F(Buttons, ClickedButtonMayTakeItsWholeScreenWithIt) {
    // The receiver clears the screen while handling the click; nothing touches the
    // destroyed buttons afterwards (the address sanitizer build would see it).
    Text(100, 100, "Next", 1);
    Text(100, 100, "Next too", 2);
    receiver.onMessage = [&](CButtonMessage&) { entities.Clear(); };
    EXPECT_TRUE(group.Click(105, 95));
    EXPECT_EQ(group.GetCount(), 0u);
}

TEST_F(Buttons, PressOnlyThoseUnderThePointer) {
    CTextButton* a = Text(100, 100, "A", 1);
    CTextButton* b = Text(300, 100, "B", 2);
    EXPECT_TRUE(group.SetPressed(105, 95, true));
    EXPECT_TRUE(a->IsPressed());
    EXPECT_FALSE(b->IsPressed());
    EXPECT_FALSE(group.SetPressed(105, 95, false));
    EXPECT_FALSE(a->IsPressed());
    EXPECT_FALSE(group.SetPressed(500, 400, true));
}

TEST_F(Buttons, MessageToATargetThatHasGoneIsDropped) {
    auto receiverGone = std::make_unique<CReceiver>();
    auto* b = new CTextButton(entities, receiverGone->GetHandle(), &font, 10, 20, "Go", kGreen);
    group.Add(b);
    receiverGone.reset();
    EXPECT_TRUE(group.Click(12, 15));  // fired, into nowhere
}

TEST_F(Buttons, TextButtonRectangleFollowsTheFontAndMargin) {
    CTextButton* b = Text(100, 200, "Hello", 1);
    // 50 wide; glyphs from 15 above the line to 5 below it; 2 pixels around.
    EXPECT_EQ(b->GetRect().left, 98);
    EXPECT_EQ(b->GetRect().right, 152);
    EXPECT_EQ(b->GetRect().top, 183);
    EXPECT_EQ(b->GetRect().bottom, 207);
    EXPECT_TRUE(b->Contains(98, 183));
    EXPECT_TRUE(b->Contains(152, 207));
    EXPECT_FALSE(b->Contains(153, 200));
    EXPECT_FALSE(b->Contains(120, 182));
    b->SetMargin(10);
    EXPECT_EQ(b->GetRect().left, 90);
    EXPECT_EQ(b->GetRect().bottom, 215);
    b->CentreOn(320);
    EXPECT_EQ(b->GetX(), 295);
    EXPECT_EQ(b->GetRect().left, 293);
    b->SetText("Hi");
    EXPECT_EQ(b->GetRect().right, 295 + 20 + 2);
    EXPECT_EQ(Str(b->GetCaption()), "Hi");
}

TEST(TextButtonTruncate, CutsToTheWidthWhateverTheFontMeasures) {
    struct SCase {
        const char* name;
        std::map<char, int> widths;  // characters measured other than 10
        int advance;
        const char* text;
        int maxWidth;
        const char* expected;
    } cases[] = {
        {"fits already", {}, 10, "Pack one", 80, "Pack one"},
        {"cut with dots", {}, 10, "Pack number one", 80, "Pack ..."},
        {"exactly the width", {}, 10, "abcdefgh", 80, "abcdefgh"},
        {"font that measures nothing", {}, 0, "Pack number one", 5, "Pack number one"},
        {"dots measure nothing", {{'.', 0}}, 10, "Pack number one", 55, "Pack ..."},
        {"dots wider than the room", {{'.', 30}}, 10, "Pack", 25, ""},
        {"room for one wide dot", {{'.', 30}}, 10, "Pack", 35, "."},
        {"room for some dots only", {}, 10, "Pack", 25, ".."},
        {"no room at all", {}, 10, "Pack", -5, ""},
        {"characters wider than dots", {{'W', 100}}, 10, "aWb", 50, "a..."},
    };
    for (const SCase& c : cases) {
        CTestEntityHost host;
        CEntityManager entities(host);
        CTestFont font(c.advance);
        font.widths = c.widths;
        auto* b = new CTextButton(entities, Norv::CHandle(), &font, 0, 100, c.text, kGreen);
        b->TruncateToWidth(c.maxWidth);
        EXPECT_EQ(Str(b->GetText()), c.expected) << c.name;
        EXPECT_EQ(Str(b->GetFullText()), c.text) << c.name;
        if (Str(b->GetText()) != c.text) {
            EXPECT_LE(font.GetTextWidth(b->GetText().View()), std::max(0, c.maxWidth)) << c.name;
        }
    }
}

TEST_F(Buttons, TextButtonLooks) {
    CTextButton* b = Text(100, 200, "Go", 1);
    CRecordingCanvas canvas;
    auto drawn = [&] {
        canvas.draws.clear();
        b->Draw(canvas);
        return canvas.draws;
    };
    // Away from the pointer: its colour and alpha.
    b->SetMousePosition(0, 0);
    auto d = drawn();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].x, 100);
    EXPECT_EQ(d[0].colour, kGreen);
    EXPECT_EQ(d[0].alpha, 255);

    // Under it: a black shadow a pixel down and right, then the text in a pulsing grey.
    b->SetMousePosition(105, 195);
    for (double t : {0.0, 0.157, 0.471}) {
        host.now = t;
        d = drawn();
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0].colour, kBlack);
        EXPECT_EQ(d[0].x, 101);
        EXPECT_EQ(d[0].y, 201);
        const int grey = static_cast<int>(std::sin(10.0 * t) * 40.0 + 215.0);
        EXPECT_EQ(d[1].colour, PackColour(grey, grey, grey)) << t;
        EXPECT_GE(grey, 175);
        EXPECT_LE(grey, 255);
    }
    // Pressed: both a further pixel down and right.
    b->SetPressed(true, 105, 195);
    d = drawn();
    EXPECT_EQ(d[0].x, 102);
    EXPECT_EQ(d[1].x, 101);
    EXPECT_EQ(d[1].y, 201);

    // Disabled: its colour, faint, wherever the pointer is.
    b->SetEnabled(false);
    d = drawn();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].alpha, CTextButton::kDisabledAlpha);
    EXPECT_EQ(d[0].x, 100);

    // Inactive: nothing. A lowered alpha fades back in by 10 a tick.
    b->SetEnabled(true);
    b->SetActive(false);
    EXPECT_TRUE(drawn().empty());
    b->SetAlpha(100);
    b->Update(0.0);
    EXPECT_EQ(b->GetAlpha(), 110);
    for (int i = 0; i < 20; ++i) b->Update(0.0);
    EXPECT_EQ(b->GetAlpha(), 255);
}

TEST_F(Buttons, SpriteButtonHitsItsRectangleMarginAndMask) {
    // 40x20 with the hot spot in its middle at (200, 100): rectangle 180..220 x 90..110.
    CBoxSprite sprite("", 40, 20, 0xFF808080u, 20, 10);
    struct SDiscSprite : CBoxSprite {
        using CBoxSprite::CBoxSprite;
        int AlphaAt(int x, int y, double) const override { return x * x + y * y <= 100 ? 255 : 0; }
    } disc("", 40, 20, 0xFF808080u, 20, 10);
    auto* b = new CSpriteButton(entities, receiver.GetHandle(), &sprite, 200, 100);
    EXPECT_EQ(b->GetRect().left, 180);
    EXPECT_EQ(b->GetRect().bottom, 110);
    EXPECT_TRUE(b->Contains(180, 90));
    EXPECT_TRUE(b->Contains(220, 110));
    EXPECT_FALSE(b->Contains(221, 100));
    b->SetHitMargin(3);
    EXPECT_TRUE(b->Contains(223, 113));
    EXPECT_FALSE(b->Contains(224, 100));

    auto* masked = new CSpriteButton(entities, receiver.GetHandle(), &disc, 200, 300);
    masked->SetMaskHitTest(true);
    EXPECT_TRUE(masked->Contains(205, 305));
    EXPECT_FALSE(masked->Contains(215, 305));  // in the rectangle, off the disc
}

TEST_F(Buttons, SpriteButtonLooks) {
    CBoxSprite sprite("", 40, 20, 0xFF808080u, 20, 10);
    auto* b = new CSpriteButton(entities, receiver.GetHandle(), &sprite, 200, 100);
    b->SetHoverFrame(1);
    CRecordingCanvas canvas;
    b->SetMousePosition(0, 0);
    b->Draw(canvas);
    ASSERT_EQ(canvas.draws.size(), 1u);
    EXPECT_FALSE(canvas.draws[0].frozen);
    EXPECT_EQ(canvas.draws[0].mode, kBlendNormal);

    // Under the pointer and pressed: the hover frame, then a pulsing glow over it.
    canvas.draws.clear();
    b->SetMousePosition(200, 100);
    b->SetPressed(true, 200, 100);
    host.now = 0.2;
    b->Draw(canvas);
    ASSERT_EQ(canvas.draws.size(), 2u);
    EXPECT_TRUE(canvas.draws[0].frozen);
    EXPECT_EQ(canvas.draws[0].position, 1);
    EXPECT_EQ(canvas.draws[0].x, 201);
    EXPECT_EQ(canvas.draws[1].mode, kBlendAddAlpha);
    EXPECT_EQ(canvas.draws[1].alpha, static_cast<int>(std::sin(2.0) * 40.0 + 60.0));

    canvas.draws.clear();
    b->SetEnabled(false);
    b->Draw(canvas);
    ASSERT_EQ(canvas.draws.size(), 1u);
    EXPECT_EQ(canvas.draws[0].mode, kBlendAlpha);
    EXPECT_EQ(canvas.draws[0].alpha, 80);
}

TEST_F(Buttons, LevelButtonNumberSitsOnItsPicture) {
    CBoxSprite sprite("", 30, 30, 0xFF808080u);
    auto* b = new CLevelButton(entities, receiver.GetHandle(), &sprite, 125, 275, &font, "10");
    CRecordingCanvas canvas;
    b->Draw(canvas);
    // Picture, white highlight, black number; 20 wide, font height 20.
    ASSERT_EQ(canvas.draws.size(), 3u);
    EXPECT_EQ(canvas.draws[1].colour, kWhite);
    EXPECT_EQ(canvas.draws[1].x, 125 + 15 - 10 - 1);
    EXPECT_EQ(canvas.draws[1].y, 275 + 15 + 10 - 1 - 6);
    EXPECT_EQ(canvas.draws[2].colour, kBlack);
    EXPECT_EQ(canvas.draws[2].alpha, 190);
    // Disabled: no highlight, the number fainter and a pixel lower, the picture too.
    canvas.draws.clear();
    b->SetEnabled(false);
    b->Draw(canvas);
    ASSERT_EQ(canvas.draws.size(), 2u);
    EXPECT_EQ(canvas.draws[0].y, 276);
    EXPECT_EQ(canvas.draws[0].alpha, 140);
    EXPECT_EQ(canvas.draws[1].alpha, 80);
    EXPECT_EQ(canvas.draws[1].y, 275 + 15 + 10 - 1 + 1 - 5);
}

namespace {

class Sliders : public Buttons {
protected:
    // A 200-wide scale at (100, 300) and a knob.
    CSliderButton* Make(int scaleWidth = 200) {
        scale = std::make_unique<CBoxSprite>("", scaleWidth, 10, 0xFF404040u);
        auto* s = new CSliderButton(entities, receiver.GetHandle(), 100, 300, scale.get(), &knob);
        s->SetId(7);
        group.Add(s);
        return s;
    }
    // One tick of dragging: the group presses with the pointer, the slider follows as it
    // draws.
    void Drag(CSliderButton* s, int x, int y) {
        group.SetPressed(x, y, true);
        group.UpdateHover(x, y);
        canvas.draws.clear();
        s->Draw(canvas);
    }

    std::unique_ptr<CBoxSprite> scale;
    CBoxSprite knob{"", 8, 16, 0xFFFFFFFFu, 4, 8};
    CRecordingCanvas canvas;
};

}  // namespace

TEST_F(Sliders, DraggedPastEitherEndReadsExactlyZeroOrOne) {
    CSliderButton* s = Make();
    s->SetValue(0.5);
    EXPECT_EQ(s->GetKnobOffset(), 100);
    Drag(s, 85, 305);  // 15 left of the scale: still within its reach
    EXPECT_EQ(s->GetValue(), 0.0);
    Drag(s, 315, 305);
    EXPECT_EQ(s->GetValue(), 1.0);
    Drag(s, 150, 305);
    EXPECT_EQ(s->GetValue(), 0.25);
    EXPECT_EQ(receiver.ids, (std::vector<int>{7, 7, 7}));
    EXPECT_EQ(receiver.sliders, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(s->GetLabelAlpha(), 255);
}

TEST_F(Sliders, NoMessageWhileTheKnobStaysPut) {
    CSliderButton* s = Make();
    s->SetValue(0.25);
    Drag(s, 150, 305);  // where the knob already is
    Drag(s, 150, 310);
    Drag(s, 90, 305);  // 0
    Drag(s, 60, 305);  // out of reach: not pressed there, the knob stays at 0
    Drag(s, 81, 305);  // within reach, still 0
    EXPECT_EQ(receiver.ids.size(), 1u);
    EXPECT_EQ(s->GetValue(), 0.0);
    // A click means nothing to a slider.
    EXPECT_TRUE(group.Click(150, 305));
    EXPECT_EQ(receiver.ids.size(), 1u);
}

TEST_F(Sliders, PercentageShowsUnderTheKnobAndFades) {
    CSliderButton* s = Make();
    s->SetFont(&font);
    Drag(s, 150, 305);
    // The scale with its hover glow, the knob at the value, "25%" centred on the knob
    // below the scale.
    ASSERT_EQ(canvas.draws.size(), 4u);
    EXPECT_EQ(canvas.draws[1].mode, kBlendAddAlpha);
    EXPECT_EQ(canvas.draws[2].x, 150);
    EXPECT_EQ(canvas.draws[2].y, 305);
    EXPECT_EQ(canvas.draws[3].text, "25%");
    EXPECT_EQ(canvas.draws[3].x, 150 - 15);
    EXPECT_EQ(canvas.draws[3].y, 300 + 10 + 20);
    EXPECT_EQ(canvas.draws[3].colour, kYellow);
    group.SetPressed(150, 305, false);
    group.UpdateHover(0, 0);
    for (int i = 0; i < 26; ++i) s->Update(0.0);
    canvas.draws.clear();
    s->Draw(canvas);
    EXPECT_EQ(canvas.draws.size(), 2u);  // scale and knob: the percentage has faded out
}

// Without a mouse the arrow keys step the knob along the scale; up and down still go
// from button to button.
TEST_F(Sliders, SideStepsMoveTheKnobAndUpAndDownLeaveIt) {
    CSliderButton* s = Make(150);  // 150 / 20 steps: not a whole number of pixels each
    auto* below = new CTextButton(entities, receiver.GetHandle(), &font, 150, 400, "Back", kGreen);
    group.Add(below);
    s->SetValue(0.12);  // between steps, as a drag leaves it
    int x = 175, y = 305;
    const double expected[] = {0.15, 0.20, 0.25, 0.20};
    const int steps[] = {1, 1, 1, -1};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(group.StepFrom(steps[i], 0, x, y));
        EXPECT_EQ(s->GetKnobOffset(), static_cast<int>(150 * expected[i])) << i;
        EXPECT_EQ(x, 175);
    }
    EXPECT_EQ(receiver.ids, (std::vector<int>{7, 7, 7, 7}));
    EXPECT_EQ(s->GetLabelAlpha(), 255);
    // Held against either end: the step is the slider's, and nothing is sent.
    s->SetValue(0.0);
    receiver.ids.clear();
    EXPECT_TRUE(group.StepFrom(-1, 0, x, y));
    EXPECT_TRUE(receiver.ids.empty());
    for (int i = 0; i < 25; ++i) group.StepFrom(1, 0, x, y);
    EXPECT_EQ(s->GetValue(), 1.0);
    EXPECT_EQ(receiver.ids.size(), 20u);
    // Down leaves for the button below.
    ASSERT_TRUE(group.StepFrom(0, 1, x, y));
    EXPECT_TRUE(below->Contains(x, y));
}

TEST_F(Sliders, ScaleOfNoWidthKeepsTheValueItWasGiven) {
    // The scale's picture did not load: no division by its width, no message, and the
    // value stays what the settings said.
    CSliderButton* s = Make(0);
    s->SetValue(0.7);
    EXPECT_DOUBLE_EQ(s->GetValue(), 0.7);
    Drag(s, 90, 305);
    Drag(s, 115, 305);
    EXPECT_TRUE(receiver.ids.empty());
    EXPECT_DOUBLE_EQ(s->GetValue(), 0.7);
    EXPECT_EQ(s->GetKnobOffset(), 0);
    // Values from outside are held to 0..1; not a number is 0.
    s->SetValue(std::nan(""));
    EXPECT_EQ(s->GetValue(), 0.0);
    s->SetValue(7.0);
    EXPECT_EQ(s->GetValue(), 1.0);
    auto* noScale = new CSliderButton(entities, receiver.GetHandle(), 10, 10, nullptr, nullptr);
    noScale->SetValue(0.3);
    canvas.draws.clear();
    noScale->Draw(canvas);
    EXPECT_DOUBLE_EQ(noScale->GetValue(), 0.3);
}
