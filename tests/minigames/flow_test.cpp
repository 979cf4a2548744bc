// The way into a mini game and out of it: the level-complete screen after a pack's last
// level hands over to the pack's mini game, the mini game's result reaches the game, and
// play goes on with the next pack's first level.

#include "gamemode/game_mode_test_support.h"
#include "minigames/dureza_mode.h"
#include "minigames/skeet_shoot_mode.h"
#include "minigames/slide_puzzle_mode.h"
#include "scene/scene_test_util.h"

using namespace GameModeTest;

namespace {

class MiniGameFlow : public CGameModeTest {
protected:
    void SetUp() override {
        CGameModeTest::SetUp();
        // As the game registers it; the skeet shoot's targets are boxes that can be hit
        // without the game's art.
        sprites.Add("pill2", std::make_unique<BounzelTest::CBoxSprite>("", 20, 20, 0xFFFFFFFFu, 10, 10));
        Bounzel::RegisterScreen(Bounzel::EScreen::kMiniGame, [this](const Bounzel::SScreenRequest& request) {
            if (request.number == 1) return static_cast<Bounzel::CMode*>(
                new Bounzel::CMiniGameSkeetShootMode(Bounzel::SendToGameMode, &sprites));
            return Bounzel::MakeMiniGame(request.number, Bounzel::SendToGameMode);
        });
    }
    BounzelTest::CBoxSprites sprites;
    // Plays the last level of the n-th of three packs to its level-complete screen and
    // clicks it away.
    void FinishPack(int n) {
        const std::vector<std::string> packs = {"first", "second", "third"};
        for (const auto& pack : packs) WritePack(pack, 10, EasyLevel());
        StartPack(packs[static_cast<size_t>(n - 1)], 9, packs);
        ASSERT_GT(TicksUntil(500, [&] { return TopAs<Bounzel::CLevelCompleteMode>() != nullptr; }), 0);
        ClickAway();
    }
};

}  // namespace

TEST_F(MiniGameFlow, EachPackLeadsToItsMiniGameInPlaceOfTheLevelCompleteScreen) {
    struct SCase {
        int pack;
        bool (*is)(Bounzel::CMode*);
    };
    const SCase cases[] = {
        {1, [](Bounzel::CMode* m) { return dynamic_cast<Bounzel::CMiniGameSkeetShootMode*>(m) != nullptr; }},
        {2, [](Bounzel::CMode* m) { return dynamic_cast<Bounzel::CMiniGameSlidePuzzleMode*>(m) != nullptr; }},
        {3, [](Bounzel::CMode* m) { return dynamic_cast<Bounzel::CMiniGameDurezaMode*>(m) != nullptr; }},
    };
    for (const SCase& c : cases) {
        FinishPack(c.pack);
        EXPECT_TRUE(c.is(Top())) << "pack " << c.pack;
        // Replaced, not pushed: nothing finished lies between the game and the mini game.
        ASSERT_EQ(game->GetModeCount(), 2u);
        EXPECT_EQ(game->GetMode(0), mode.get());
        EXPECT_TRUE(Bounzel::GetUserConfig().GetBool(Norv::CString::Formatted("minigames.unlocked.#%d", c.pack - 1)));
        game->ClearModes();
    }
}

TEST_F(MiniGameFlow, TheSkeetShootsPointsReachTheScoreAndTheNextPackStarts) {
    FinishPack(1);
    auto* skeet = TopAs<Bounzel::CMiniGameSkeetShootMode>();
    ASSERT_NE(skeet, nullptr);
    const int before = mode->GetScore();
    skeet->Throw({Bounzel::CMiniGameSkeetShootMode::kGoldPill, 300.0f, 300.0f, 0.0f, 0.0f});
    Point(305, 305);
    game->GetInput().SetButton(1, true);
    StepTick();
    game->GetInput().SetButton(1, false);
    StepTick();
    ASSERT_EQ(skeet->GetScore(), 50);
    // Escape leaves with the points; the game goes on at the next pack's first level.
    PressEscape();
    StepTicks(2);
    ASSERT_TRUE(GameOnTop());
    EXPECT_EQ(game->GetModeCount(), 1u);
    EXPECT_EQ(mode->GetScore(), before + 50);
    EXPECT_EQ(mode->GetPackName(), "second");
    EXPECT_EQ(mode->GetLevelIndex(), 0);
    // And the game plays on: the next level is won like any other.
    EXPECT_GT(TicksUntil(500, [&] { return TopAs<Bounzel::CLevelCompleteMode>() != nullptr; }), 0);
}

TEST_F(MiniGameFlow, AWonPuzzleGivesALifeAndGivingUpGivesNone) {
    FinishPack(3);
    auto* lamps = TopAs<Bounzel::CMiniGameDurezaMode>();
    ASSERT_NE(lamps, nullptr);
    const int lives = mode->GetLives();
    lamps->SetLamps(Bounzel::SLamps::Goal());
    StepTick();
    EXPECT_EQ(mode->GetLives(), lives + 1);
    PressEscape();
    StepTicks(2);
    ASSERT_TRUE(GameOnTop());
    EXPECT_EQ(mode->GetLives(), lives + 1);
    EXPECT_EQ(mode->GetPackName(), "first");  // the list comes round again

    game->ClearModes();
    FinishPack(2);
    ASSERT_NE(TopAs<Bounzel::CMiniGameSlidePuzzleMode>(), nullptr);
    const int livesNow = mode->GetLives();
    PressEscape();
    StepTicks(2);
    ASSERT_TRUE(GameOnTop());
    EXPECT_EQ(mode->GetLives(), livesNow);
    EXPECT_EQ(mode->GetPackName(), "third");
}
