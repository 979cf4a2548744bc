// The game mode's input and HUD: mirrors placed, switched and removed with the mouse,
// clicks between ticks, the tutorial's controls and what the HUD draws.

#include "game_mode_test_support.h"

#include "app/settings.h"
#include "scene/effects.h"

using namespace GameModeTest;
using Bounzel::CCell;

namespace {

class Input : public CGameModeTest {
protected:
    // A cell's screen centre.
    static int At(int cell) { return cell * 20 + 10; }
    int Glows(uint32_t colour) {
        int n = 0;
        for (auto* e : mode->GetEntities().GetEntities())
            if (auto* glow = dynamic_cast<Bounzel::CGlowEntity*>(e)) n += glow->GetView().colour == colour ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(Input, MirrorsArePlacedSwitchedAndRemoved) {
    WritePack("p", 1, EndlessLevel());
    StartPack("p");
    Click(At(5), At(10));
    StepTick();
    EXPECT_EQ(Cell(5, 10), CCell::kMirrorA);
    Click(At(5), At(10), 3);  // right: the other kind
    StepTick();
    EXPECT_EQ(mode->GetMirrorKind(), 1);
    Click(At(5), At(10));  // over a mirror: turned, not added again
    StepTick();
    EXPECT_EQ(Cell(5, 10), CCell::kMirrorB);
    EXPECT_EQ(mode->GetLevel().GetPlacedMirrors().size(), 1u);
    Click(At(5), At(10), 2);  // middle: removed
    StepTick();
    EXPECT_EQ(Cell(5, 10), CCell::kBlank);
    Click(At(0), At(3));  // on the pill: nothing, and it costs nothing
    StepTick();
    EXPECT_EQ(Cell(0, 3), CCell::kPill);
    Click(At(6), At(10));
    StepTick();
    game->GetInput().KeyDown(' ');  // space removes too
    game->GetInput().KeyUp(' ');
    StepTick();
    EXPECT_EQ(Cell(6, 10), CCell::kBlank);
}

TEST_F(Input, ATwentySixthMirrorTakesAwayTheOldestWithAYellowGlow) {
    // A mirror that came with the level never counts.
    WritePack("p", 1, Level({"", "#>....#", "", "P", "", "A"}));
    StartPack("p");
    for (int i = 0; i < 25; ++i) {
        Click(At(i + 2), At(10));
        StepTick();
    }
    EXPECT_EQ(Glows(Bounzel::kYellow), 0);
    Click(At(2), At(12));
    StepTick();
    EXPECT_EQ(Cell(2, 10), CCell::kBlank);       // the oldest placed
    EXPECT_EQ(Cell(3, 10), CCell::kMirrorA);     // the next oldest stays
    EXPECT_EQ(Cell(2, 12), CCell::kMirrorA);
    EXPECT_EQ(Cell(0, 5), CCell::kMirrorA);      // the level's own
    EXPECT_EQ(mode->GetLevel().GetPlacedMirrors().size(), 25u);
    EXPECT_EQ(Glows(Bounzel::kYellow), 1);
}

TEST_F(Input, ClicksBetweenTicksAreNotLost) {
    WritePack("p", 1, EndlessLevel());
    Bounzel::GetUserConfig().Set("speed", 0);  // a fifth of real time
    StartPack("p");
    ASSERT_EQ(GetGameClock().GetSpeed(), 0.2);
    // Press and release within one frame, then frames without a tick.
    Click(At(8), At(12));
    RunFrame();
    const uint32_t before = GetGameClock().GetTickCounter();
    for (int i = 0; i < 40 && GetGameClock().GetTickCounter() == before; ++i) {
        now += 0.003;
        RunFrame();
    }
    EXPECT_EQ(Cell(8, 12), CCell::kMirrorA);
}

TEST_F(Input, TheClickThatClosesAScreenPlacesNothing) {
    StartUserLevel(DoomedLevel());
    ASSERT_GT(TicksUntil(400, [&] { return TopAs<Bounzel::CTextMode>() != nullptr; }), 0);
    StepTicks(60);
    Click(At(10), At(10));
    StepTicks(3);
    ASSERT_TRUE(GameOnTop());
    StepTick();
    EXPECT_EQ(Cell(10, 10), CCell::kBlank);
}

TEST_F(Input, TutorialControlsTakeTheirClicksAndVanishDuringADemonstration) {
    WritePackConfig("tutorial", "tutorial= yes\n");
    WritePack("tutorial", 3, EndlessLevel());
    StartPack("tutorial", 1);
    auto* buttons = mode->GetTutorialButtons();
    ASSERT_NE(buttons, nullptr);
    auto list = buttons->GetButtons();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->GetCaption(), "Previous");
    EXPECT_EQ(list[1]->GetCaption(), "Next");
    EXPECT_TRUE(list[0]->IsEnabled());  // level 2 of 3: both ways open
    EXPECT_TRUE(list[1]->IsEnabled());

    // "Next" fires: the next tick starts the next level.
    list[1]->Fire();
    StepTick();
    EXPECT_EQ(mode->GetLevelIndex(), 2);
    list = mode->GetTutorialButtons()->GetButtons();
    EXPECT_FALSE(list[1]->IsEnabled());  // the last level
    EXPECT_TRUE(mode->IsDemoWatched(1));

    // While a demo plays the controls are gone.
    Bounzel::CDemo demo(7);
    for (int i = 0; i < 50; ++i) demo.Add(Bounzel::SDemoRecord{0, 100, 100});
    mode->PlayDemo(demo);
    StepTick();
    for (auto* b : mode->GetTutorialButtons()->GetButtons()) EXPECT_FALSE(b->IsActive());
}

TEST_F(Input, LivesShowAsManyIconsAsFitBetweenThePanels) {
    WritePack("p", 1, EndlessLevel());
    StartPack("p");
    const int room = mode->GetLifeIconRoom();
    EXPECT_GT(room, 0);
    EXPECT_LE(room, 10);
    for (int lives : {1, 3, room, room + 1, 25}) {
        mode->SetLives(lives);
        CRecordingCanvas canvas;
        mode->DrawHUD(canvas);
        std::vector<int> xs;
        for (const auto& d : canvas.draws)
            if (d.sprite == mode->GetGameSprites().Find("life")) xs.push_back(d.x);
        ASSERT_EQ(static_cast<int>(xs.size()), std::min(lives, room)) << lives;
        // Centred on the screen, clear of the pills panel (0..118) and the score panel (490..640).
        EXPECT_EQ(xs.front() + xs.back(), 640) << lives;
        EXPECT_GE(xs.front() - 14, 118) << lives;
        EXPECT_LE(xs.back() + 14, 490) << lives;
    }
}

TEST_F(Input, PillCounterBlinksOnceEveryPillIsTaken) {
    WritePack("p", 1, EasyLevel());
    StartPack("p");
    ASSERT_GT(TicksUntil(200, [&] { return mode->GetLevel().GetPillsRemaining() == 0; }), 0);
    int shown = 0, hidden = 0;
    for (int i = 0; i < 40; ++i) {
        StepTick();
        CRecordingCanvas canvas;
        mode->DrawHUD(canvas);
        bool pills = false;
        for (const auto& t : canvas.texts) pills = pills || t.text == "1/1";
        (pills ? shown : hidden)++;
    }
    EXPECT_EQ(shown, 20);
    EXPECT_EQ(hidden, 20);
}
