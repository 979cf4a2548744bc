// The three mini games as screens of a running application: clicks, time, the buttons
// along the bottom, and the result each hands back (and when it hands nothing back).

#include <utility>
#include <vector>

#include "minigames/dureza_mode.h"
#include "minigames/extra_life_bobs.h"
#include "minigames/skeet_shoot_mode.h"
#include "minigames/slide_puzzle_mode.h"
#include "scene/effects.h"
#include "scene/scene_test_util.h"
#include "ui/ui_test_support.h"

using Bounzel::CMiniGameDurezaMode;
using Bounzel::CMiniGameSkeetShootMode;
using Bounzel::CMiniGameSlidePuzzleMode;
using Bounzel::SLamps;

namespace {

using SResult = std::pair<int32_t, int32_t>;

// Box sprites under every name the games ask for: targets 20x20 around their point, lamps
// 80x80 around theirs.
BounzelTest::CBoxSprites TestSprites() {
    BounzelTest::CBoxSprites sprites;
    for (const char* name : {"pill1", "pill2", "spikeyball", "glow", "gunflame", "ball", "dureza"})
        sprites.Add(name, std::make_unique<BounzelTest::CBoxSprite>("", 20, 20, 0xFFFFFFFFu, 10, 10));
    for (const char* name : {"buttonoff", "buttonon"})
        sprites.Add(name, std::make_unique<BounzelTest::CBoxSprite>("", 80, 80, 0xFF808080u, 40, 40));
    return sprites;
}

class MiniGames : public UiTest::CGameTest {
protected:
    void SetUp() override {
        CGameTest::SetUp();
        StartGame();
    }
    Bounzel::FMiniGameResult Recorder() {
        return [this](int32_t kind, int32_t value) { results.emplace_back(kind, value); };
    }
    template <class T>
    T* Open(T* mode) {
        game->SetMode(mode);
        return mode;
    }
    // A click of the left button at a point: pressed in one tick, released in the next.
    bool ClickAt(int x, int y) {
        MoveMouse(x, y);
        Press();
        const bool a = Frame();
        Release();
        return a && Frame();
    }
    void Escape() { game->GetInput().KeyDown(27); }
    // Clicks the button along the bottom of a game.
    bool ClickBottomButton(Bounzel::CMiniGameMode& mode) {
        Bounzel::CTextButton* button = mode.GetBottomButton();
        EXPECT_NE(button, nullptr);
        if (!button) return false;
        const Norv::SRect& r = button->GetRect();
        return ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    BounzelTest::CBoxSprites sprites = TestSprites();
    std::vector<SResult> results;
};

}  // namespace

// ---------------------------------------------------------------------------- the skeet shoot

TEST_F(MiniGames, SkeetShootHitsScoreAndANegativeScoreIsReportedAsNothing) {
    auto* skeet = Open(new CMiniGameSkeetShootMode(Recorder(), &sprites));
    ASSERT_TRUE(RunFor(0.5));
    // Empty space: a miss, no points.
    ASSERT_TRUE(ClickAt(320, 300));
    EXPECT_EQ(skeet->GetScore(), 0);
    // A pill and then a spiked ball, each thrown where the pointer is.
    const int colour = CMiniGameSkeetShootMode::GetColourIndex();
    skeet->Throw({CMiniGameSkeetShootMode::kPill, 300.0f, 300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(ClickAt(305, 305));
    EXPECT_EQ(skeet->GetScore(), 10);
    skeet->Throw({CMiniGameSkeetShootMode::kSpikeyBall, 200.0f, 300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(ClickAt(205, 305));
    EXPECT_EQ(skeet->GetScore(), -90);
    EXPECT_EQ(CMiniGameSkeetShootMode::GetColourIndex(), (colour + 2) % 5) << "each hit its own colour";
    int explosions = 0;
    for (auto* e : skeet->GetEntities().GetEntities())
        explosions += dynamic_cast<Bounzel::CParticleExplosionEntity*>(e) != nullptr;
    EXPECT_EQ(explosions, 2);

    // The time runs out: the score shows as 0 with "Continue...", and clicks only reach
    // the button.
    ASSERT_TRUE(RunFor(60.0 - 0.5 - 0.04));
    ASSERT_TRUE(skeet->IsGameOver());
    EXPECT_EQ(skeet->GetScore(), 0);
    EXPECT_TRUE(results.empty()) << "nothing goes back before the player leaves";
    skeet->Throw({CMiniGameSkeetShootMode::kPill, 300.0f, 300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(ClickAt(305, 305));
    EXPECT_EQ(skeet->GetScore(), 0);
    ASSERT_NE(skeet->GetBottomButton(), nullptr);
    EXPECT_EQ(UiTest::Str(skeet->GetBottomButton()->GetText()), "Continue...");
    EXPECT_FALSE(ClickBottomButton(*skeet));
    EXPECT_TRUE(skeet->IsFinished());
    EXPECT_EQ(results, (std::vector<SResult>{{4, 0}}));
}

TEST_F(MiniGames, SkeetShootSendsThePointsOnceWhenEscapeAndContinueComeTogether) {
    auto* skeet = Open(new CMiniGameSkeetShootMode(Recorder(), &sprites));
    skeet->Throw({CMiniGameSkeetShootMode::kGoldPill, 300.0f, 300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(ClickAt(305, 305));
    ASSERT_TRUE(RunFor(60.0));
    ASSERT_TRUE(skeet->IsGameOver());
    const Norv::SRect r = skeet->GetBottomButton()->GetRect();
    MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Press();
    ASSERT_TRUE(Frame());
    // The release over the button and Escape in the same tick.
    Release();
    Escape();
    EXPECT_FALSE(Frame());
    EXPECT_EQ(results, (std::vector<SResult>{{4, 50}}));
}

TEST_F(MiniGames, EscapeEndsTheSkeetShootAtOnceWithThePointsSoFar) {
    auto* skeet = Open(new CMiniGameSkeetShootMode(Recorder(), &sprites));
    skeet->Throw({CMiniGameSkeetShootMode::kPill, 300.0f, 300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(ClickAt(305, 305));
    Escape();
    EXPECT_FALSE(Frame());
    EXPECT_EQ(results, (std::vector<SResult>{{4, 10}}));
}

TEST_F(MiniGames, AQuickClickBetweenTwoTicksStillShoots) {
    auto* skeet = Open(new CMiniGameSkeetShootMode(Recorder(), &sprites));
    skeet->Throw({CMiniGameSkeetShootMode::kPill, 300.0f, 300.0f, 0.0f, 0.0f});
    MoveMouse(305, 305);
    // Down and up again before the next tick: the tick never sees the button held.
    Press();
    Release();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(skeet->GetScore(), 10);
    // Holding the button is one shot, not one a tick.
    skeet->Throw({CMiniGameSkeetShootMode::kPill, 300.0f, 300.0f, 0.0f, 0.0f});
    Press();
    ASSERT_TRUE(RunFor(0.05));
    skeet->Throw({CMiniGameSkeetShootMode::kPill, 300.0f, 300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(RunFor(0.05));
    Release();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(skeet->GetScore(), 20);
}

TEST_F(MiniGames, TheExplosionColoursCarryOnIntoTheNextGame) {
    auto* first = Open(new CMiniGameSkeetShootMode(Recorder(), &sprites));
    first->Throw({CMiniGameSkeetShootMode::kPill, 300.0f, 300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(ClickAt(305, 305));
    const int after = CMiniGameSkeetShootMode::GetColourIndex();
    auto* second = Open(new CMiniGameSkeetShootMode(Recorder(), &sprites));
    second->Throw({CMiniGameSkeetShootMode::kPill, 300.0f, 300.0f, 0.0f, 0.0f});
    ASSERT_TRUE(ClickAt(305, 305));
    EXPECT_EQ(CMiniGameSkeetShootMode::GetColourIndex(), (after + 1) % 5);
}

// ---------------------------------------------------------------------------- the slide puzzle

TEST_F(MiniGames, SlidePuzzleIgnoresClicksWhileShufflingAndIsSolvedByUndoingTheShuffle) {
    Norv::CImage picture(400, 400, Norv::BGRA_8888);
    picture.Clear(Norv::CColour(200, 100, 50, 255));
    auto* slide = Open(new CMiniGameSlidePuzzleMode(Recorder(), &picture, sprites.Find("ball")));
    Bounzel::CPuzzleEntity* puzzle = slide->GetPuzzle();
    ASSERT_NE(puzzle, nullptr);
    ASSERT_NE(slide->GetReward(), nullptr);
    EXPECT_FALSE(slide->GetReward()->IsVisible());
    EXPECT_EQ(UiTest::Str(slide->GetBottomButton()->GetText()), "Give Up");

    // The picture shows whole for a second, then shuffles; the button held down over the
    // tile left of the gap all the while moves nothing.
    MoveMouse(120 + 250, 20 + 350);
    Press();
    ASSERT_TRUE(RunFor(0.99));
    EXPECT_TRUE(puzzle->GetBoard().IsInOrder());
    EXPECT_TRUE(puzzle->GetShufflePath().empty());
    ASSERT_TRUE(RunFor(2.0));
    Release();
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(puzzle->IsShuffling());
    EXPECT_FALSE(puzzle->IsMoving());
    const std::vector<int> path = puzzle->GetShufflePath();
    ASSERT_EQ(path.size(), 600u);

    // Undo it: the gap came to each cell from the one before, so a click there slides
    // that tile back. Each slide takes 0.15 s. The shuffle may have passed through the
    // whole picture on its way (the gap going out and straight back): undoing it, the
    // puzzle is won the moment the picture is whole, and not before.
    std::vector<int> from = {15};
    from.insert(from.end(), path.begin(), path.end() - 1);
    for (size_t i = path.size(); i-- > 0 && !puzzle->GetBoard().IsInOrder();) {
        EXPECT_TRUE(results.empty());
        const int cell = from[i];
        ASSERT_EQ(puzzle->GetBoard().FindGap(), path[i]);
        ASSERT_TRUE(ClickAt(120 + 100 * (cell % 4) + 50, 20 + 100 * (cell / 4) + 50));
        ASSERT_TRUE(puzzle->IsMoving()) << "slide " << i;
        ASSERT_TRUE(RunFor(0.15));
        ASSERT_FALSE(puzzle->IsMoving());
    }
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(puzzle->GetBoard().IsInOrder());
    EXPECT_EQ(results, (std::vector<SResult>{{5, 1}}));
    EXPECT_TRUE(slide->GetReward()->IsVisible());
    EXPECT_EQ(UiTest::Str(slide->GetBottomButton()->GetText()), "Continue...");
    // Solved, the board takes no more slides; the reward turns.
    const float angle = slide->GetReward()->angles[0];
    ASSERT_TRUE(ClickAt(120 + 250, 20 + 350));
    EXPECT_FALSE(puzzle->IsMoving());
    EXPECT_LT(slide->GetReward()->angles[0], angle);
    EXPECT_FALSE(ClickBottomButton(*slide));
    EXPECT_EQ(results.size(), 1u) << "the life went back once";
}

TEST_F(MiniGames, GivingUpTheSlidePuzzleSendsNothing) {
    Norv::CImage picture(400, 400, Norv::BGRA_8888);
    picture.Clear(Norv::CColour(10, 100, 50, 255));
    auto* slide = Open(new CMiniGameSlidePuzzleMode(Recorder(), &picture, sprites.Find("ball")));
    ASSERT_TRUE(RunFor(4.0));
    EXPECT_FALSE(ClickBottomButton(*slide));
    EXPECT_TRUE(slide->IsFinished());
    EXPECT_TRUE(results.empty());
}

TEST_F(MiniGames, ATileAwayFromTheGapOrTheGapItselfDoesNotMove) {
    Norv::CImage picture(400, 400, Norv::BGRA_8888);
    auto* slide = Open(new CMiniGameSlidePuzzleMode(Recorder(), &picture, sprites.Find("ball")));
    ASSERT_TRUE(RunFor(3.01));
    Bounzel::CPuzzleEntity* puzzle = slide->GetPuzzle();
    const int gap = puzzle->GetBoard().FindGap();
    for (int cell = 0; cell < 16; ++cell) {
        const int dc = std::abs(cell % 4 - gap % 4), dr = std::abs(cell / 4 - gap / 4);
        if (dc + dr == 1) continue;
        ASSERT_TRUE(ClickAt(120 + 100 * (cell % 4) + 50, 20 + 100 * (cell / 4) + 50));
        EXPECT_FALSE(puzzle->IsMoving()) << "cell " << cell << " with the gap at " << gap;
    }
    EXPECT_EQ(puzzle->GetBoard().FindGap(), gap);
}

// ---------------------------------------------------------------------------- the lamps

TEST_F(MiniGames, LampsStartScrambledAndLightingAllButTheCentreWinsALife) {
    auto* lamps = Open(new CMiniGameDurezaMode(Recorder(), &sprites));
    EXPECT_FALSE(lamps->GetLamps().IsGoal());
    // Two presses from the goal: 1 and 3 (whose groups share 2 and 5).
    SLamps start = SLamps::Goal();
    start.Press(1);
    start.Press(3);
    lamps->SetLamps(start);
    EXPECT_EQ(lamps->GetLampButton(1)->GetSpriteShown(),
              sprites.Find(start.lit[0] ? "buttonon" : "buttonoff"));
    ASSERT_TRUE(ClickAt(220, 110));  // lamp 1
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(ClickAt(420, 110));  // lamp 3
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(lamps->GetLamps().IsGoal());
    EXPECT_EQ(results, (std::vector<SResult>{{5, 1}}));
    EXPECT_TRUE(lamps->GetReward()->IsVisible());
    for (int n = 1; n <= 9; ++n) {
        EXPECT_FALSE(lamps->GetLampButton(n)->IsEnabled()) << "lamp " << n;
        EXPECT_EQ(lamps->GetLampButton(n)->GetSpriteShown(), sprites.Find(n == 5 ? "buttonoff" : "buttonon"));
    }
    // Won, the lamps keep their light: drawn whole, not faded like other disabled buttons.
    UiTest::CRecordingCanvas canvas;
    lamps->GetEntities().DrawAll(canvas);
    int lampDraws = 0;
    for (const auto& d : canvas.draws)
        if (d.sprite == sprites.Find("buttonon") || d.sprite == sprites.Find("buttonoff")) {
            ++lampDraws;
            EXPECT_EQ(d.alpha, 255);
        }
    EXPECT_EQ(lampDraws, 9);
    // A click on a lamp now changes nothing.
    ASSERT_TRUE(ClickAt(320, 210));
    EXPECT_TRUE(lamps->GetLamps().IsGoal());
    EXPECT_EQ(UiTest::Str(lamps->GetBottomButton()->GetText()), "Continue...");
    EXPECT_FALSE(ClickBottomButton(*lamps));
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(MiniGames, EscapeBeforeTheLampsAreLitSendsNothing) {
    auto* lamps = Open(new CMiniGameDurezaMode(Recorder(), &sprites));
    ASSERT_TRUE(ClickAt(320, 210));
    Escape();
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(lamps->IsFinished());
    EXPECT_TRUE(results.empty());
}
