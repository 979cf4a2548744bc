// The game mode's rules and flow: losing a life and the game, winning levels and packs,
// progress, the in-game menu and its questions, and the flags of one attempt.

#include "game_mode_test_support.h"

#include "app/settings.h"
#include "blitter/kernels.h"
#include "foundation/config.h"
#include "support/font_fixture.h"
#include "ui/pause_mode.h"

using namespace GameModeTest;
using Bounzel::CCell;
using Bounzel::CLevelCompleteMode;
using Bounzel::CMenuMode;
using Bounzel::CTextMode;

namespace {

// Adds nothing of its own: the mode, the game and helpers such as WritePack, StartPack and
// TicksUntil come from the shared CGameModeTest fixture.
class Rules : public CGameModeTest {};

// A mode that stands in for a screen the game hands over to, remembering what it was asked.
class CStubScreen : public Bounzel::CMode {
public:
    // Keeps the request so tests can read the table, score, number or userLevels that the game
    // asked for.
    explicit CStubScreen(Bounzel::SScreenRequest request) : request(std::move(request)) {}
    void Start() override {}
    // Ticking and drawing do nothing, because the stub only has to stand on the mode stack where
    // tests can find it.
    bool Tick(double) override { return true; }
    void Draw(Norv::CImage&) override {}
    bool QuitRequest() override { return true; }
    Bounzel::SScreenRequest request;
};

// After this call, any request for the screen builds a new CStubScreen holding that request, and
// the next mode can be checked with a dynamic_cast.
void RegisterStub(Bounzel::EScreen screen) {
    Bounzel::RegisterScreen(screen, [](const Bounzel::SScreenRequest& r) { return new CStubScreen(r); });
}

}  // namespace

// ---------------------------------------------------------------------------- losing

TEST_F(Rules, LifeIsLostOneSecondAfterTheLastBallDies) {
    WritePack("p", 1, DoomedLevel());
    StartPack("p");
    ASSERT_TRUE(GameOnTop());
    // TicksUntil steps ticks until the predicate holds and returns how many it took. A test
    // elsewhere expects -1 when the predicate never held within the limit, so each wait is
    // asserted to be positive.
    const int died = TicksUntil(300, [&] { return mode->GetLevel().GetBalls().GetCount() == 0; });
    ASSERT_GT(died, 0);
    // Counted from the death, so died + shown is the absolute tick at which the text screen
    // appeared.
    const int shown = TicksUntil(300, [&] { return TopAs<CTextMode>() != nullptr; });
    // Judged in the frame of the tick the ball died, delivered a second of game time later.
    EXPECT_EQ(static_cast<uint32_t>(died + shown), ArrivalTick(static_cast<uint32_t>(died), 1.0));
    EXPECT_EQ(TextLines(), (std::vector<std::string>{"Out of Bounzels!", "Life lost :(", "You have 2 lives left!"}));
    EXPECT_EQ(mode->GetLives(), 3);  // the life goes when the text has been read

    // Dismissing the text is what takes the life and restarts the level, as the two checks below
    // show.
    ClickAway();
    ASSERT_TRUE(GameOnTop());
    EXPECT_EQ(mode->GetLives(), 2);
    EXPECT_EQ(mode->GetLevel().GetBalls().GetCount(), 1u);  // the level started again
}

TEST_F(Rules, CaptionAndTickerShowAgainWhenTheLevelRestarts) {
    WritePack("p", 1, Level({"", ">..K", "", "P"}, {{"scroll text", "Mind the killer"}}));
    StartPack("p");
    // Draws one frame into a recording canvas and returns two alphas: that of the caption's first
    // character and that of the ticker line taken from the level's "scroll text".
    auto shown = [&] {
        CRecordingCanvas canvas;
        mode->DrawFrame(canvas);
        // The caption waves in character by character; its first is the pack's "p".
        return std::make_pair(canvas.TextAlpha("p", true), canvas.TextAlpha("Mind the killer"));
    };
    // After 60 ticks the caption has begun to show and the ticker is fully opaque.
    StepTicks(60);
    EXPECT_GT(shown().first, 0);
    EXPECT_EQ(shown().second, 255);
    // The restart after the life-lost text starts the level's clock again.
    ASSERT_GT(TicksUntil(400, [&] { return TopAs<CTextMode>() != nullptr; }), 0);
    ClickAway();
    ASSERT_TRUE(GameOnTop());
    StepTicks(60);
    // The same 60 ticks after the restart must show the caption again, so the caption's timing has
    // to start over with the level.
    EXPECT_GT(shown().first, 0) << "the caption waits for a clock that started over";
    EXPECT_EQ(shown().second, 255);
}

TEST_F(Rules, MessagesStandOverTheGameWithoutItsCaption) {
    // Real text: the game's fonts from a font made here.
    ASSERT_TRUE(BounzelTest::WriteFontFixture(root / "assets" / "system" / "fonts", "arial28"));
    // Init runs after the font is written so that the game loads it.
    game->Init();
    StartUserLevel(DoomedLevel());
    ASSERT_GT(TicksUntil(400, [&] { return TopAs<CTextMode>() != nullptr; }), 0);
    // The text screen appears before 4 s of virtual time, while the caption would still be up if
    // it were drawn.
    ASSERT_LT(GetGameClock().GetVirtualTime(), 4.0);  // the caption was still up
    // The lines stand where the caption does; behind them the caption is not there.
    const Norv::CImage& backdrop = TopAs<CTextMode>()->GetBackdrop();
    // Looks for the brightest pixel, with the top byte masked off, across the full width of rows
    // 150 to 329. Any caption pixel there would make the result nonzero.
    uint32_t brightest = 0;
    for (int y = 150; y < 330; ++y)
        for (int x = 0; x < 640; ++x) brightest = std::max(brightest, backdrop.GetPixel(x, y) & 0x00FFFFFFu);
    EXPECT_EQ(brightest, 0u);
}

TEST_F(Rules, AWaitingChainExplosionPutsTheJudgementOff) {
    // The ball sets off a chain of six explosives and turns back into the killer.
    WritePack("p", 1, Level({"", "K>XXXXXX", "", "P"}));
    StartPack("p");
    const int died = TicksUntil(300, [&] { return mode->GetLevel().GetBalls().GetCount() == 0; });
    ASSERT_GT(died, 0);
    // At the moment the ball dies the timeline still holds events, so the chain is not over yet.
    ASSERT_FALSE(mode->GetTimeLine().IsEmpty());
    // Judged only in the frame after the last explosion of the chain went off.
    const int judged = TicksUntil(1000, [&] { return mode->IsLifeLossPending(); });
    ASSERT_GT(judged, 0);
    // The chain's events have all fired by now, leaving only the pending life loss.
    EXPECT_EQ(mode->GetTimeLine().GetCount(), 1u);  // only the life loss waits now
    const uint32_t lastBlast = static_cast<uint32_t>(died + judged);
    // The judgement waits for the whole chain, so it comes well over 200 ticks after the death.
    EXPECT_GT(lastBlast, static_cast<uint32_t>(died) + 200);  // five more half-second steps
    const int shown = TicksUntil(300, [&] { return TopAs<CTextMode>() != nullptr; });
    // The delay is the same one second as for a plain loss, but it is counted from the last blast
    // instead of from the death.
    EXPECT_EQ(lastBlast + static_cast<uint32_t>(shown), ArrivalTick(lastBlast, 1.0));
}

// Kid mode is set before the pack starts, and that is why the high score request names the "bzkid"
// table. The 42 added points travel in the request's score.
TEST_F(Rules, LastLifeEndsTheGameWithTheHighScores) {
    RegisterStub(Bounzel::EScreen::kTitleHighScores);
    WritePack("p", 1, DoomedLevel());
    mode->SetKidMode(true);
    StartPack("p");
    // With one life, the first loss ends the game and the complete screen appears instead of the
    // text screen.
    mode->SetLives(1);
    mode->AddPoints(42);
    ASSERT_GT(TicksUntil(400, [&] { return TopAs<CLevelCompleteMode>() != nullptr; }), 0);
    auto* over = TopAs<CLevelCompleteMode>();
    ASSERT_EQ(over->GetLines().size(), 1u);
    // The screen shows one line picked from this list. The test accepts any of them, so it does
    // not depend on which line is chosen.
    static const std::vector<std::string> messages = {
        "Bounzels all gone...", "Nice effort!", "Have another go!", "Did you have fun?", "Watch out for those mines!",
        "Do you hate slime?", "Chin up! You can allways try again...", "Not a bad run...",
        "Just a little more practice...", "Fun while it lasted..."};
    EXPECT_NE(std::find(messages.begin(), messages.end(), over->GetLines()[0].ToStdString()), messages.end());
    auto* next = dynamic_cast<CStubScreen*>(over->GetNextMode());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->request.table, "bzkid");
    EXPECT_EQ(next->request.score, 42);
    EXPECT_TRUE(mode->IsGameOver());

    ClickAway();
    // After dismissal only the high score stub is left on the stack, so the game and its screens
    // are gone.
    EXPECT_EQ(Top(), next);  // the high scores replace the whole stack
    EXPECT_EQ(game->GetModeCount(), 1u);
}

TEST_F(Rules, WithoutATitleGameOverEndsTheRun) {
    // A run with no title screen registered has nowhere to enter the score: it ends.
    WritePack("p", 1, DoomedLevel());
    StartPack("p");
    mode->SetLives(1);
    ASSERT_GT(TicksUntil(400, [&] { return TopAs<CLevelCompleteMode>() != nullptr; }), 0);
    ClickAway();
    // The run ends with exit code 0 and an empty stack, whereas quitting in test mode below gives
    // exit code 1.
    EXPECT_EQ(game->GetExitCode(), 0);
    EXPECT_EQ(game->GetModeCount(), 0u);
}

TEST_F(Rules, EveryLossOfAnAttemptShowsItsScreenAndCostsOneLife) {
    // A real pause mode is built from the request's backdrop, which is dereferenced, so a pause
    // request must carry one.
    Bounzel::RegisterScreen(Bounzel::EScreen::kPause, [](const Bounzel::SScreenRequest& r) -> Bounzel::CMode* {
        return new Bounzel::CPauseMode(*r.backdrop);
    });
    WritePack("p", 1, DoomedLevel());
    StartPack("p");
    // Covers the losses at 3 and at 2 lives. The loop stops before the last life, whose loss would
    // end the game instead.
    for (int lives = 3; lives > 1; --lives) {
        ASSERT_GT(TicksUntil(400, [&] { return TopAs<CTextMode>() != nullptr; }), 0) << "loss with " << lives;
        ClickAway();
        ASSERT_TRUE(GameOnTop());
        EXPECT_EQ(mode->GetLives(), lives - 1);
        // Opening and closing the menu after a loss costs nothing.
        PressEscape();
        ASSERT_NE(TopAs<CMenuMode>(), nullptr);
        ChooseMenu(CGameMode::kMenuReturn);
        ASSERT_TRUE(GameOnTop());
        EXPECT_EQ(mode->GetLives(), lives - 1);
        // And so does a pause.
        game->Pause();
        ASSERT_NE(TopAs<Bounzel::CPauseMode>(), nullptr);
        // UnPause only queues the change; ApplyQueue carries it out before the top of the stack is
        // checked.
        game->UnPause();
        game->ApplyQueue();
        ASSERT_TRUE(GameOnTop());
        EXPECT_EQ(mode->GetLives(), lives - 1);
    }
}

TEST_F(Rules, UserLevelsKeepTheirLives) {
    StartUserLevel(DoomedLevel());
    ASSERT_GT(TicksUntil(400, [&] { return TopAs<CTextMode>() != nullptr; }), 0);
    // Its screen does not speak of a life lost.
    EXPECT_EQ(TextLines(), (std::vector<std::string>{"Out of Bounzels!", "Have another go..."}));
    ClickAway();
    EXPECT_EQ(mode->GetLives(), 3);
}

TEST_F(Rules, ScoreNeverFallsBelowZero) {
    WritePack("p", 1, EndlessLevel());
    StartPack("p");
    // Starts with 2 points; the five clicks across the row at y = 200 take the score down, but it
    // stops at 0.
    mode->AddPoints(2);
    for (int i = 0; i < 5; ++i) {
        Click(100 + 20 * i, 200);
        StepTick();
    }
    EXPECT_EQ(mode->GetScore(), 0);
    // The displayed score may trail the real one but never stands above it.
    EXPECT_LE(mode->GetShownScore(), mode->GetScore());
    // A direct negative amount is held at 0 in the same way.
    mode->AddPoints(-5);
    EXPECT_EQ(mode->GetScore(), 0);
}

// ---------------------------------------------------------------------------- winning

TEST_F(Rules, WinningAPackLevelStartsTheNext) {
    WritePack("p", 3, EasyLevel());
    StartPack("p");
    const int complete = TicksUntil(500, [&] { return TopAs<CLevelCompleteMode>() != nullptr; });
    ASSERT_GT(complete, 0);
    auto* screen = TopAs<CLevelCompleteMode>();
    // No next mode means that dismissal goes straight back into the game, with the next level.
    EXPECT_EQ(screen->GetNextMode(), nullptr);
    ClickAway();
    ASSERT_TRUE(GameOnTop());
    EXPECT_EQ(mode->GetLevelIndex(), 1);
    // The completed value follows the highest level index started: dismissing starts index 1,
    // which gives 1 here.
    EXPECT_EQ(Bounzel::GetUserConfig().GetInt("levels.p.completed"), 1);
}

TEST_F(Rules, LastLevelOfAPackUnlocksItsMiniGameAndGoesOnToTheNextPack) {
    RegisterStub(Bounzel::EScreen::kMiniGame);
    WritePack("first", 10, EasyLevel());
    WritePack("second", 2, EasyLevel());
    // Index 9 is the tenth and last level of the ten-level pack "first".
    StartPack("first", 9, {"first", "second"});
    ASSERT_GT(TicksUntil(500, [&] { return TopAs<CLevelCompleteMode>() != nullptr; }), 0);
    auto* next = dynamic_cast<CStubScreen*>(TopAs<CLevelCompleteMode>()->GetNextMode());
    ASSERT_NE(next, nullptr);
    // Number 1 is this pack's mini game; its unlock is stored under "#0", one less than the
    // number.
    EXPECT_EQ(next->request.number, 1);
    // Written at once, as the player's files are.
    Norv::CConfig written;
    // Read back from the file on disk before dismissal, to show that the save happened when the
    // level was won.
    ASSERT_TRUE(written.ReadFile((dataFolder / "user.cfg").c_str()));
    EXPECT_TRUE(written.GetBool("minigames.unlocked.#0"));
    // Starting at index 9 wrote 9, in line with the highest-index-started rule.
    EXPECT_EQ(written.GetInt("levels.first.completed"), 9);

    ClickAway();
    EXPECT_EQ(Top(), next);  // the mini game, over the game
    // Popping the mini game leaves the game mode, which has already moved on to "second" at its
    // first level.
    game->QueuePop();
    game->ApplyQueue();
    ASSERT_TRUE(GameOnTop());
    EXPECT_EQ(mode->GetPackName(), "second");
    EXPECT_EQ(mode->GetLevelIndex(), 0);
}

TEST_F(Rules, APackPlaysAtMostTenLevelsAndOnlyThoseItHas) {
    WritePack("big", 12, EasyLevel());
    WritePack("small", 2, EasyLevel());
    StartPack("big", 0, {"big", "small"});
    // The 12 written levels are capped at 10.
    EXPECT_EQ(mode->GetPackLevelCount(), 10);
    game->ClearModes();
    // The second of two levels is the pack's last: play goes on to the next pack.
    StartPack("small", 1, {"big", "small"});
    ASSERT_GT(TicksUntil(500, [&] { return TopAs<CLevelCompleteMode>() != nullptr; }), 0);
    ClickAway();
    ASSERT_TRUE(GameOnTop());
    // The list's next after "small" wraps round to "big".
    EXPECT_EQ(mode->GetPackName(), "big");
    EXPECT_EQ(mode->GetLevelIndex(), 0);
}

TEST_F(Rules, NextPackNeverIndexesPastItsList) {
    WritePack("only", 1, EasyLevel());
    WritePack("other", 1, EasyLevel());
    struct SCase {
        std::vector<std::string> list;
        std::string current, next;
    };
    const SCase cases[] = {
        {{"only"}, "only", "only"},           // a one-pack list comes back to itself
        {{}, "only", "only"},                 // no list: the same pack again
        {{"other"}, "only", "other"},         // not in the list: the list's next after its first
        {{"only", "other"}, "OTHER", "only"}, // names compare without regard to case, and wrap
    };
    // Each case starts from level 0 of the current pack and then moves on once.
    for (const SCase& c : cases) {
        std::vector<Norv::CString> list;
        for (const auto& p : c.list) list.emplace_back(p);
        mode->SetPack(Norv::CString(c.current), list, 0);
        mode->NextPack();
        EXPECT_EQ(mode->GetPackName().ToStdString(), c.next) << c.current;
        EXPECT_EQ(mode->GetLevelIndex(), 0);
    }
}

TEST_F(Rules, AMissingPackOrLevelLeavesAnEmptyLevelAndALogLine) {
    StartPack("nowhere", 4);
    EXPECT_EQ(mode->GetPackLevelCount(), 0);
    EXPECT_EQ(mode->GetLevel().GetBalls().GetCount(), 0u);
    // The index is 4, but the message counts from one, so it speaks of level 5.
    EXPECT_TRUE(log.Contains("Pack 'nowhere' has no level 5 (it has 0); the level is empty"));
    // The empty level loses a life like any other: nothing moves.
    ASSERT_GT(TicksUntil(300, [&] { return TopAs<CTextMode>() != nullptr; }), 0);
}

TEST_F(Rules, APackPlaysTheLevelsThatLoad) {
    WriteLevel("p", "level1.bzlevel", EndlessLevel());
    // This level names an unknown tile, so it is dropped: two of the three files remain, and
    // level3 moves up to second place.
    WriteLevel("p", "level2.bzlevel", "map=\n{\n\trows=\n\t{\n\t\t#0= \"nosuchtile\"\n\t}\n}\n");
    WriteLevel("p", "level3.bzlevel", EasyLevel());
    // "maybe" is not read as yes, so the pack is not a tutorial; the size key has no effect that
    // this test checks.
    WritePackConfig("p", "tutorial= maybe\nsize= large\n");
    StartPack("p");
    EXPECT_FALSE(mode->IsTutorial());
    ASSERT_EQ(mode->GetPackLevelCount(), 2);
    EXPECT_EQ(mode->GetPack().GetLevelFiles()[1], "level3.bzlevel");
    EXPECT_TRUE(log.Contains("nosuchtile"));
}

TEST_F(Rules, CompletedNeverDecreases) {
    WritePack("p", 10, EndlessLevel());
    Bounzel::GetUserConfig().Set("levels.p.completed", 6);
    // Starting from 6: starting at 3 keeps 6, starting at 8 raises it to 8, and starting at 2
    // keeps 8.
    for (int index : {3, 8, 2}) {
        StartPack("p", index);
        game->ClearModes();
    }
    EXPECT_EQ(Bounzel::GetUserConfig().GetInt("levels.p.completed"), 8);
    Norv::CConfig written;
    ASSERT_TRUE(written.ReadFile((dataFolder / "user.cfg").c_str()));
    EXPECT_EQ(written.GetInt("levels.p.completed"), 8);
}

TEST_F(Rules, UnlocksSurviveAReloadWhateverOrderThePacksWereFinishedIn) {
    // Numbers are one-based into a, b and c, and each order finishes only the packs it names.
    const std::vector<std::vector<int>> orders = {{3}, {3, 1}, {2, 1}, {1, 2, 3}};
    for (const auto& order : orders) {
        // Both the settings in memory and the saved file are wiped, so each order starts with
        // nothing unlocked.
        Bounzel::GetUserConfig().Clear();
        fs::remove(dataFolder / "user.cfg");
        std::vector<std::string> list = {"a", "b", "c"};
        for (int number : order) {
            const std::string pack = list[static_cast<size_t>(number - 1)];
            WritePack(pack, 1, EasyLevel());
            StartPack(pack, 0, list);
            // Reaching the complete screen is enough, since the unlock is saved when the level is
            // won.
            ASSERT_GT(TicksUntil(500, [&] { return TopAs<CLevelCompleteMode>() != nullptr; }), 0);
            game->ClearModes();
        }
        // Reloading from the file means that only what was saved counts.
        Bounzel::GetUserConfig().Clear();
        Bounzel::ReadUserConfig();
        for (int number = 1; number <= 3; ++number) {
            // Mini game n must be unlocked exactly when pack n was finished; its key index is n -
            // 1.
            const bool unlocked = std::find(order.begin(), order.end(), number) != order.end();
            EXPECT_EQ(Bounzel::GetUserConfig().GetBool(Norv::CString::Formatted("minigames.unlocked.#%d", number - 1)),
                      unlocked)
                << "mini game " << number << " after finishing packs in the order given";
        }
    }
}

TEST_F(Rules, AWonUserLevelGoesBackToTheLevelSelect) {
    RegisterStub(Bounzel::EScreen::kLevelSelect);
    StartUserLevel(EasyLevel());
    ASSERT_GT(TicksUntil(500, [&] { return TopAs<CLevelCompleteMode>() != nullptr; }), 0);
    auto* next = dynamic_cast<CStubScreen*>(TopAs<CLevelCompleteMode>()->GetNextMode());
    ASSERT_NE(next, nullptr);
    // The request asks for the user-level list rather than the packs.
    EXPECT_TRUE(next->request.userLevels);
    ClickAway();
    EXPECT_EQ(Top(), next);
    EXPECT_EQ(game->GetModeCount(), 1u);
}

TEST_F(Rules, TheTutorialsLastLevelLeadsToTheTitle) {
    RegisterStub(Bounzel::EScreen::kTitleMainMenu);
    WritePackConfig("tutorial", "tutorial= yes\n");
    WritePack("tutorial", 2, EasyLevel());
    // Index 1 of a two-level pack is its last level.
    StartPack("tutorial", 1);
    ASSERT_TRUE(mode->IsTutorial());
    ASSERT_GT(TicksUntil(500, [&] { return TopAs<CLevelCompleteMode>() != nullptr; }), 0);
    auto* screen = TopAs<CLevelCompleteMode>();
    EXPECT_EQ(screen->GetLines()[0], "Tutorial complete! Well done!");
    EXPECT_NE(dynamic_cast<CStubScreen*>(screen->GetNextMode()), nullptr);
}

TEST_F(Rules, ATutorialPackLoadedByItsCallerIsNotLoadedAgainByName) {
    WritePackConfig("tutorial", "tutorial= yes\n");
    WritePack("tutorial", 3, EndlessLevel());
    // The title clears the pack name and loads the tutorial itself.
    mode->SetPack(Norv::CString(), {}, 0);
    ASSERT_TRUE(mode->LoadPack(Norv::CString("tutorial")));
    // Starting the mode must keep the pack loaded above, with its three levels and one ball.
    game->SetMode(mode.get());
    EXPECT_TRUE(mode->IsTutorial());
    EXPECT_EQ(mode->GetPackLevelCount(), 3);
    EXPECT_EQ(mode->GetLevel().GetBalls().GetCount(), 1u);
}

// ---------------------------------------------------------------------------- the menu

TEST_F(Rules, MenuQuestionsDependOnTheLevelAndTheLives) {
    struct SCase {
        bool user;
        int lives;
        const char* question;
    };
    // A user level, a pack level with lives to spare, and a pack level on the last life each ask a
    // different restart question.
    const SCase cases[] = {
        {true, 3, "Restart level?"},
        {false, 3, "Restart level and lose a life?"},
        {false, 1, "No more lives! End the game?"},
    };
    WritePack("p", 1, EndlessLevel());
    for (const SCase& c : cases) {
        if (c.user) StartUserLevel(EndlessLevel());
        else StartPack("p");
        mode->SetLives(c.lives);
        StepTick();
        PressEscape();
        EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Restart Level", "Quit Game", "Return to Game"}));
        EXPECT_EQ(TopAs<CMenuMode>()->GetTitle(), "Bounzel Menu");
        ChooseMenu(CGameMode::kMenuRestart);
        // The question replaces the menu's items, followed by Yes and No.
        EXPECT_EQ(MenuTexts(), (std::vector<std::string>{c.question, "Yes", "No"}));
        // "No" closes the question and the menu: back in the game.
        ChooseMenu(CGameMode::kMenuRestartNo);
        EXPECT_TRUE(GameOnTop());
        // The stack is cleared so that the next case starts fresh.
        game->ClearModes();
    }
}

TEST_F(Rules, RestartingAPackLevelFromTheMenuCostsALifeASecondLater) {
    WritePack("p", 1, EndlessLevel());
    StartPack("p");
    StepTick();
    PressEscape();
    ChooseMenu(CGameMode::kMenuRestart);
    ChooseMenu(CGameMode::kMenuRestartYes);
    ASSERT_TRUE(GameOnTop());
    // Choosing Yes puts the game back on top, and the life-lost text follows within 200 ticks,
    // opening with "Restarting level".
    ASSERT_GT(TicksUntil(200, [&] { return TopAs<CTextMode>() != nullptr; }), 0);
    EXPECT_EQ(TextLines(), (std::vector<std::string>{"Restarting level", "Life lost :(", "You have 2 lives left!"}));
}

TEST_F(Rules, TutorialAndDemoMenus) {
    WritePackConfig("tutorial", "tutorial= yes\n");
    WritePack("tutorial", 2, EndlessLevel());
    StartPack("tutorial");
    StepTick();
    PressEscape();
    // The tutorial's menu offers neither restart nor quit.
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"End Tutorial", "Return to Game"}));
    EXPECT_EQ(TopAs<CMenuMode>()->GetTitle(), "Tutorial Menu");
    ChooseMenu(CGameMode::kMenuEndTutorial);
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"End the Tutorial?", "Yes", "No"}));
}

TEST_F(Rules, QuittingInTestModeEndsTheRun) {
    WritePack("p", 1, EndlessLevel());
    Bounzel::GetStartupConfig().Set("test", "yes");
    // The test flag is read into the game only when ReadFlags is called.
    game->ReadFlags();
    StartPack("p");
    StepTick();
    PressEscape();
    ChooseMenu(CGameMode::kMenuQuit);
    EXPECT_EQ(MenuTexts(), (std::vector<std::string>{"Quit the Game?", "Yes", "No"}));
    ChooseMenu(CGameMode::kMenuQuitYes);
    EXPECT_EQ(game->GetModeCount(), 0u);
    // In test mode, quitting empties the stack and sets exit code 1.
    EXPECT_EQ(game->GetExitCode(), 1);
}

// ---------------------------------------------------------------------------- leaving

TEST_F(Rules, PendingEventsLeaveWithTheMode) {
    // The level is won; its completion still waits on the timeline when the player quits.
    WriteLevel("p", "level1.bzlevel", EasyLevel());
    WriteLevel("p", "level2.bzlevel", EndlessLevel());
    StartPack("p");
    // Waits until the completion is only posted, not yet delivered.
    ASSERT_GT(TicksUntil(300, [&] { return mode->IsLevelCompletePending(); }), 0);
    // Leaving must empty the timeline and put the clock back to speed 1.0.
    game->ClearModes();
    EXPECT_TRUE(mode->GetTimeLine().IsEmpty());
    EXPECT_EQ(GetGameClock().GetSpeed(), 1.0);
    // Coming back to a level that is not won, nothing of the old one arrives.
    StartPack("p", 1);
    // -1: the old level's completion never arrives on the new level within 300 ticks.
    EXPECT_EQ(TicksUntil(300, [&] { return TopAs<CLevelCompleteMode>() != nullptr; }), -1);
    EXPECT_FALSE(Bounzel::GetUserConfig().Has("minigames.unlocked.#0"));
}

TEST_F(Rules, GameSpeedFollowsTheSetting) {
    WritePack("p", 1, EndlessLevel());
    const double table[] = {0.2, 0.5, 0.75, 1.0, 1.5, 2.0, 4.0};
    for (int setting = -2; setting <= 8; ++setting) {
        Bounzel::GetUserConfig().Set("speed", setting);
        StartPack("p");
        // The setting indexes the table and is clamped to 0..6, so -2 gives 0.2 and 8 gives 4.0.
        EXPECT_EQ(GetGameClock().GetSpeed(), table[std::clamp(setting, 0, 6)]) << setting;
        game->ClearModes();
    }
    Bounzel::GetUserConfig().Clear();
    StartPack("p");
    // With no setting at all, the speed is 1.0, the same as setting 3.
    EXPECT_EQ(GetGameClock().GetSpeed(), 1.0);
}

TEST_F(Rules, KidModeGivesFiveLivesAndShowsItself) {
    mode->SetKidMode(true);
    mode->NewGame();
    EXPECT_EQ(mode->GetLives(), 5);
    WritePack("p", 1, EndlessLevel());
    StartPack("p");
    int kidSprites = 0;
    // Exactly one entity must show the "kid mode" sprite: at (320, 55), with alpha 128, at depth
    // 3.
    for (auto* e : mode->GetEntities().GetEntities())
        if (auto* sprite = dynamic_cast<Bounzel::CSpriteEntity*>(e)) {
            if (sprite->GetView().sprite != mode->GetGameSprites().Find("kid mode")) continue;
            ++kidSprites;
            EXPECT_EQ(sprite->GetView().x, 320);
            EXPECT_EQ(sprite->GetView().y, 55);
            EXPECT_EQ(sprite->GetView().alpha, 128);
            EXPECT_EQ(sprite->GetDepth(), 3);
        }
    EXPECT_EQ(kidSprites, 1);
    game->ClearModes();
    mode->SetKidMode(false);
    mode->NewGame();
    EXPECT_EQ(mode->GetLives(), 3);
    EXPECT_EQ(mode->GetScore(), 0);
}

TEST_F(Rules, OutsideMessagesAddScoreAndLives) {
    WritePack("p", 1, EndlessLevel());
    StartPack("p");
    // Each message goes through Norv::Send; the kUnused message must change neither score nor
    // lives.
    CGameMode::CGameMessage points(CGameMode::CGameMessage::kAddScore, 250);
    CGameMode::CGameMessage life(CGameMode::CGameMessage::kAddLife);
    CGameMode::CGameMessage unused(CGameMode::CGameMessage::kUnused);
    Norv::Send(*mode, points);
    Norv::Send(*mode, life);
    Norv::Send(*mode, unused);
    EXPECT_EQ(mode->GetScore(), 250);
    // One life is added to the 3 that a pack starts with.
    EXPECT_EQ(mode->GetLives(), 4);
}

TEST_F(Rules, RestartedLevelsKeepTheirBackgroundAndFastCells) {
    WritePack("p", 1, EndlessLevel());
    StartPack("p");
    mode->RestartLevel();
    // The level draws its blank cells from the background even after a restart.
    Norv::CImage image(640, 480, Norv::BGRA_8888);
    // 0xFF010203 below is the packed form of this clear colour, CColour(1, 2, 3, 255).
    image.Clear(Norv::CColour(1, 2, 3, 255));
    mode->Draw(image);
    // The first pixel of row 300 no longer holds the clear colour, because the level's background
    // was drawn over it.
    EXPECT_NE(*reinterpret_cast<const uint32_t*>(image.GetRow(300)), 0xFF010203u);
    // The SSE2 cell blitter is the default; the "disablesse" startup flag makes the next start
    // pick the plain one.
    EXPECT_EQ(mode->GetLevel().GetCellBlit(), &Plimb::LookupBlockSSE2);
    game->ClearModes();
    Bounzel::GetStartupConfig().Set("disablesse", "yes");
    StartPack("p");
    EXPECT_EQ(mode->GetLevel().GetCellBlit(), &Plimb::LookupBlockPlain);
}
