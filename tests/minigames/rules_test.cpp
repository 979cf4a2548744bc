// The rules of the three mini games on their own: the lamps and their groups, the slide
// board and its clicks, the skeet shoot's throws and status line, and the reward's
// formation.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "foundation/image.h"
#include "minigames/dureza_mode.h"
#include "minigames/extra_life_bobs.h"
#include "minigames/skeet_shoot_mode.h"
#include "minigames/slide_puzzle_mode.h"
#include "scene/scene_test_util.h"

using Bounzel::CExtraLifeBobsEntity;
using Bounzel::CMiniGameSkeetShootMode;
using Bounzel::CPuzzleEntity;
using Bounzel::CSlideBoard;
using Bounzel::SLamps;

namespace {

// Lit builds a lamp state from digits '1' to '9', each digit lighting index digit minus one, so
// "13" lights indices 0 and 2; the string must hold only those digits.
SLamps Lit(const std::string& lamps) {
    SLamps state;
    for (char c : lamps) state.lit[static_cast<size_t>(c - '1')] = true;
    return state;
}

// Whether the tiles can be put back in order: for a 4-wide board, the number of
// inversions plus the gap's row counted from the bottom (1 for the bottom row) is odd.
bool Solvable(const CSlideBoard& board) {
    std::vector<int> tiles;
    int gapRowFromBottom = 0;
    for (int cell = 0; cell < CSlideBoard::kCells; ++cell) {
        // cell / kColumns is the row counted from the top, so kRows minus it gives 1 for the
        // bottom row; on a 4-row board a gap in cell 13 is in row 3 and gives 1.
        if (board.At(cell) == CSlideBoard::kGap) gapRowFromBottom = CSlideBoard::kRows - cell / CSlideBoard::kColumns;
        else tiles.push_back(board.At(cell));
    }
    int inversions = 0;
    // Counts pairs of tiles out of order, with the gap left out; tiles read 1, 0, 2 give one
    // inversion.
    for (size_t i = 0; i < tiles.size(); ++i)
        for (size_t j = i + 1; j < tiles.size(); ++j) inversions += tiles[i] > tiles[j];
    // Tiles in order with the gap in the bottom row give 0 + 1, which is odd, so a solved board
    // counts as solvable.
    return (inversions + gapRowFromBottom) % 2 == 1;
}

bool HoldsEveryTileOnce(const CSlideBoard& board) {
    std::set<int> seen;
    for (int cell = 0; cell < CSlideBoard::kCells; ++cell) seen.insert(board.At(cell));
    // Sixteen distinct values whose smallest is -1 and largest is 14 can only be -1 to 14, each
    // once, so no tile was lost or doubled.
    return seen.size() == 16 && *seen.begin() == -1 && *seen.rbegin() == 14;
}

}  // namespace

// ---------------------------------------------------------------------------- the lamps

TEST(Lamps, EachLampTogglesItsGroupAndASecondPressUndoesIt) {
    // Corner lamps toggle their 2x2 block, edge lamps the row or column they sit in, and the
    // centre lamp its plus shape; every group holds its own lamp.
    const std::map<int, std::string> groups = {{1, "1245"}, {2, "123"}, {3, "2356"}, {4, "147"}, {5, "24568"},
                                               {6, "369"},  {7, "4578"}, {8, "789"}, {9, "5689"}};
    Norv::CRandom random(7);
    for (const auto& [n, group] : groups) {
        SLamps dark;
        dark.Press(n);
        EXPECT_EQ(dark, Lit(group)) << "lamp " << n;
        // From any state, twice the same lamp is no change.
        for (int trial = 0; trial < 20; ++trial) {
            SLamps state;
            // Each lamp is lit with even chance, so each trial starts from an arbitrary state.
            for (auto&& lamp : state.lit) lamp = random.NextInt(0, 1) == 1;
            SLamps pressed = state;
            pressed.Press(n);
            // A press always changes something, because each group includes the pressed lamp.
            EXPECT_NE(pressed, state);
            pressed.Press(n);
            EXPECT_EQ(pressed, state) << "lamp " << n << " pressed twice";
        }
    }
    SLamps state = Lit("12");
    // Press ignores 0 and 10, so lamps 1 and 2 stay as they were.
    state.Press(0);
    state.Press(10);
    EXPECT_EQ(state, Lit("12")) << "no lamp outside 1..9";
}

TEST(Lamps, TheGoalIsEveryLampButTheCentreAndTheCentreLampLeavesIt) {
    EXPECT_EQ(SLamps::Goal(), Lit("12346789"));
    EXPECT_TRUE(Lit("12346789").IsGoal());
    EXPECT_FALSE(Lit("123456789").IsGoal());
    SLamps goal = SLamps::Goal();
    goal.Press(5);
    // From the goal, lamp 5 toggles 2, 4, 5, 6 and 8: the four edges go out and the centre comes
    // on, which leaves 1, 3, 5, 7 and 9.
    EXPECT_EQ(goal, Lit("13579"));
}

TEST(Lamps, EveryStateHasExactlyOneSetOfPressesToTheGoal) {
    // Presses commute and a lamp pressed twice is none: a solution is a set of lamps.
    for (int start = 0; start < 512; ++start) {
        SLamps state;
        // Bit k of start is lamp k + 1, so the 512 values cover every state of nine lamps.
        for (int k = 0; k < 9; ++k) state.lit[static_cast<size_t>(k)] = (start >> k) & 1;
        int solutions = 0;
        for (int presses = 0; presses < 512; ++presses) {
            SLamps s = state;
            for (int k = 0; k < 9; ++k)
                if ((presses >> k) & 1) s.Press(k + 1);
            solutions += s.IsGoal();
        }
        // One solution for each of the 512 states means every state can reach the goal, and only
        // in one way.
        EXPECT_EQ(solutions, 1) << "state " << start;
    }
}

TEST(Lamps, TheScrambleNeverStartsSolved) {
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        Norv::CRandom random(seed);
        // Two thousand seeds check that a scramble never starts at the goal.
        EXPECT_FALSE(SLamps::Scrambled(random).IsGoal()) << "seed " << seed;
    }
}

// ---------------------------------------------------------------------------- the slide board

TEST(SlideBoard, NeighboursStayOnTheBoardAndNeverWrapRound) {
    struct SCase {
        int cell, dc, dr, expected;
    };
    const SCase cases[] = {
        {3, 1, 0, -1},   // right of the top-right cell is off the board, not the next row
        {4, -1, 0, -1},  // left of the second row's first cell
        {0, 0, -1, -1},  // above the top
        {15, 0, 1, -1},  // below the bottom
        {5, 1, 0, 6},   {5, -1, 0, 4}, {5, 0, -1, 1}, {5, 0, 1, 9},
        {-1, 1, 0, -1},  // no cell at all
        {16, 0, 0, -1},
    };
    // Neighbour returns -1 off the board; cell 5 is column 1, row 1, so one column across gives 4
    // or 6 and one row gives 1 or 9.
    for (const SCase& c : cases)
        EXPECT_EQ(CSlideBoard::Neighbour(c.cell, c.dc, c.dr), c.expected) << c.cell << " by " << c.dc << "," << c.dr;
}

TEST(SlideBoard, RandomMovesSlideOnlyNeighboursOfTheGap) {
    CSlideBoard board;
    Norv::CRandom random(1234);
    for (int i = 0; i < 5000; ++i) {
        const int gap = board.FindGap();
        const int moved = board.RandomMove(random);
        // Column is the cell mod 4 and row the cell / 4; gap 5 moving to 9 gives dc 0 and dr 1, a
        // distance of one.
        const int dc = std::abs(moved % 4 - gap % 4), dr = std::abs(moved / 4 - gap / 4);
        ASSERT_EQ(dc + dr, 1) << "move " << i << " from " << gap << " to " << moved;
        // The returned cell is the one the tile left, so it becomes the new gap.
        ASSERT_EQ(board.FindGap(), moved);
    }
    EXPECT_TRUE(HoldsEveryTileOnce(board));
    // Five thousand legal slides keep every tile and the parity that makes the board solvable.
    EXPECT_TRUE(Solvable(board));
}

TEST(SlideBoard, OnlyClicksOnTheBoardPickACell) {
    BounzelTest::CTestEntityHost host;
    Bounzel::CEntityManager entities(host);
    Norv::CImage none;
    auto* puzzle = new CPuzzleEntity(entities, none, 5);
    // With the origin at (120, 20) and 100-pixel cells, the board covers x 120 to 519 and y 20 to
    // 419; (320, 220) is column 2, row 2, which is cell 10.
    puzzle->SetOrigin(120, 20);
    struct SCase {
        int x, y, cell;
    };
    const SCase cases[] = {
        {120, 20, 0},  {219, 119, 0}, {220, 20, 1},   {519, 419, 15}, {320, 220, 10},
        {119, 20, -1},  // a pixel left of the board
        {30, 130, -1},  // on the thumbnail, which a division toward zero took for column 0
        {21, 50, -1},   {120, 19, -1}, {120, -80, -1}, {520, 20, -1}, {120, 420, -1},
    };
    for (const SCase& c : cases) EXPECT_EQ(puzzle->CellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST(SlideBoard, RandomClicksAnywhereKeepThePuzzleSolvable) {
    BounzelTest::CTestEntityHost host;
    Bounzel::CEntityManager entities(host);
    Norv::CImage none;
    auto* puzzle = new CPuzzleEntity(entities, none, 5);
    puzzle->SetOrigin(120, 20);
    Norv::CRandom random(99);
    // Each tick moves the host's clock on by 0.01 and updates every entity, so slides and the
    // shuffle progress only through tick.
    auto tick = [&] {
        host.now += 0.01;
        ++host.ticks;
        entities.UpdateAll(host.now);
    };
    while (puzzle->IsShuffling()) tick();
    ASSERT_TRUE(Solvable(puzzle->GetBoard()));
    int slides = 0;
    for (int i = 0; i < 20000; ++i) {
        // Anywhere on the screen and a little beyond, the button mostly down.
        puzzle->HandleMouse(random.NextInt(-120, 760), random.NextInt(-120, 600), random.NextInt(0, 3) != 0);
        slides += puzzle->IsMoving();
        tick();
        // Checked after every tick, so a tile lost mid-slide fails on the click that caused it.
        ASSERT_TRUE(HoldsEveryTileOnce(puzzle->GetBoard())) << "after " << i << " clicks";
    }
    // More than 100 moving ticks shows that clicks really slid tiles, not just that nothing broke.
    EXPECT_GT(slides, 100);
    EXPECT_TRUE(Solvable(puzzle->GetBoard()));
}

TEST(SlideBoard, ASmallPictureIsCutWithinItsBoundsAndTheThumbnailFollowsIt) {
    BounzelTest::CTestEntityHost host;
    Bounzel::CEntityManager entities(host);
    // 150x120 of white: tile 0 whole, tile 1 half, tile 4 a fifth, the rest black.
    Norv::CImage picture(150, 120, Norv::BGRA_8888);
    picture.Clear(Norv::CColour(255, 255, 255, 255));
    auto* puzzle = new CPuzzleEntity(entities, picture, 5);
    // Masking with 0xFFFFFF drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(puzzle->GetTileImage(0).GetPixel(99, 99) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(puzzle->GetTileImage(1).GetPixel(49, 50) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(puzzle->GetTileImage(1).GetPixel(50, 50) & 0xFFFFFFu, 0u);
    EXPECT_EQ(puzzle->GetTileImage(4).GetPixel(10, 19) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(puzzle->GetTileImage(4).GetPixel(10, 20) & 0xFFFFFFu, 0u);
    // The top byte is alpha, so 255 means tile 14, which lies wholly outside the picture, is still
    // opaque.
    EXPECT_EQ(puzzle->GetTileImage(14).GetPixel(50, 50) >> 24, 255u) << "tiles are solid";
    // An 80-pixel thumbnail of a 400-pixel board scales by a fifth, so the white reaches x 30 and
    // y 24: (5, 5) is white and (70, 70) black.
    EXPECT_EQ(puzzle->GetThumbnail().GetWidth(), 80);
    EXPECT_EQ(puzzle->GetThumbnail().GetPixel(5, 5) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(puzzle->GetThumbnail().GetPixel(70, 70) & 0xFFFFFFu, 0u);
}

// ---------------------------------------------------------------------------- the skeet shoot

TEST(SkeetShoot, ThrowsComeOneTickInTwentyMostlySpikedFromBothSidesUpwards) {
    Norv::CRandom random(2024);
    constexpr int kTicks = 400000;
    int thrown = 0;
    std::array<int, 3> kinds{};
    std::array<int, 2> sides{};
    for (int i = 0; i < kTicks; ++i) {
        CMiniGameSkeetShootMode::SThrow t;
        // RollThrow returns false on ticks with no throw, leaving t unread.
        if (!CMiniGameSkeetShootMode::RollThrow(random, t)) continue;
        ++thrown;
        ++kinds[static_cast<size_t>(t.target)];
        // Exact float comparison works because throws start at exactly -20 or 660.
        const bool fromLeft = t.x == -20.0f;
        ASSERT_TRUE(fromLeft || t.x == 660.0f);
        ++sides[fromLeft ? 0 : 1];
        ASSERT_GE(t.y, 200.0f);
        ASSERT_LE(t.y, 550.0f);
        // Flipping vx for throws from the right lets one range check both sides.
        const float across = fromLeft ? t.vx : -t.vx;  // always towards the screen
        ASSERT_GE(across, 0.2f);
        ASSERT_LE(across, 3.0f);
        // A negative vy means upwards, between 1 and 3 pixels a tick.
        ASSERT_LE(t.vy, -1.0f);
        ASSERT_GE(t.vy, -3.0f);
    }
    // Over 400000 ticks about 20000 throws come, so the rate is held to 0.05 ± 0.002.
    EXPECT_NEAR(thrown / static_cast<double>(kTicks), 1.0 / 20.0, 0.002);
    EXPECT_NEAR(kinds[0] / static_cast<double>(thrown), 0.2, 0.01);
    EXPECT_NEAR(kinds[1] / static_cast<double>(thrown), 0.2, 0.01);
    EXPECT_NEAR(kinds[2] / static_cast<double>(thrown), 0.6, 0.01);
    EXPECT_NEAR(sides[0] / static_cast<double>(thrown), 0.5, 0.01);
    EXPECT_EQ(CMiniGameSkeetShootMode::PointsOf(CMiniGameSkeetShootMode::kPill), 10);
    EXPECT_EQ(CMiniGameSkeetShootMode::PointsOf(CMiniGameSkeetShootMode::kGoldPill), 50);
    EXPECT_EQ(CMiniGameSkeetShootMode::PointsOf(CMiniGameSkeetShootMode::kSpikeyBall), -100);
}

TEST(SkeetShoot, TheStatusLineCountsDownBlinksAtTheEndAndTurnsRed) {
    struct SCase {
        double time;
        bool over;
        const char* text;
        uint32_t colour;
        int alpha;
    };
    // The text shows 60 minus the time. At 10.5 left there is no blinking. Below that, the
    // remainder mod 0.8 picks the alpha: 0.1 and 0.2 dim, 0.5 bright. "Time Up!" shows before the
    // game is over, and only an ended game turns it red.
    const SCase cases[] = {
        {0.0, false, "60.0 seconds left", Bounzel::kWhite, 230},
        {49.5, false, "10.5 seconds left", Bounzel::kWhite, 230},
        {50.3, false, "9.7 seconds left", Bounzel::kWhite, 110},  // 9.7 mod 0.8 = 0.1: dim
        {50.7, false, "9.3 seconds left", Bounzel::kWhite, 230},  // 9.3 mod 0.8 = 0.5: bright
        {59.8, false, "0.2 seconds left", Bounzel::kWhite, 110},
        {59.95, false, "Time Up!", Bounzel::kWhite, 110},
        {60.5, true, "Time Up!", Bounzel::kRed, 230},
    };
    for (const SCase& c : cases) {
        // StatusAt depends only on the time and the over flag, so each case stands alone.
        const auto status = CMiniGameSkeetShootMode::StatusAt(c.time, c.over);
        EXPECT_EQ(status.text.ToStdString(), c.text) << c.time;
        EXPECT_EQ(status.colour, c.colour) << c.time;
        EXPECT_EQ(status.alpha, c.alpha) << c.time;
    }
}

// ---------------------------------------------------------------------------- the reward

TEST(ExtraLifeBobs, EveryLitPixelIsABallOfACentredFormationInFrontOfTheEye) {
    Norv::CImage picture(55, 25, Norv::BGRA_8888);
    picture.Clear(Norv::CColour(0, 0, 0, 255));
    picture.SetPixel(0, 0, 0xFFFF0000u);
    picture.SetPixel(54, 24, 0xFF00FF00u);
    picture.SetPixel(27, 12, 0xFF0000FFu);
    // Only the three non-black pixels become balls, so 55 by 25 pixels give a formation of 3.
    const auto formation = CExtraLifeBobsEntity::FormationFrom(picture);
    ASSERT_EQ(formation.size(), 3u);
    float cx = 0, cy = 0;
    for (const auto& b : formation) {
        cx += b.x;
        cy += b.y;
        // Every ball lies in the plane z = 0 before any turn.
        EXPECT_EQ(b.z, 0.0f);
    }
    // The pixels are symmetric about (27, 12), so coordinates centred on the middle cancel to
    // zero.
    EXPECT_NEAR(cx, 0.0f, 1e-4f);
    EXPECT_NEAR(cy, 0.0f, 1e-4f);

    BounzelTest::CTestEntityHost host;
    Bounzel::CEntityManager entities(host);
    auto* bobs = new CExtraLifeBobsEntity(entities, nullptr, picture, 6);
    // However it turns, every ball lands on a finite point near the middle of the screen,
    // and the picture reads the right way round when it faces the eye.
    for (float a = 0.0f; a < 7.0f; a += 0.37f) {
        bobs->angles[0] = a;
        bobs->angles[1] = -1.3f * a;
        bobs->angles[2] = 0.5f * a;
        for (const auto& p : bobs->Project()) {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            // Within 320 of x = 320 and 240 of y = 240 means inside 0 to 640 by 0 to 480.
            EXPECT_LT(std::abs(p.x - 320.0f), 320.0f);
            EXPECT_LT(std::abs(p.y - 240.0f), 240.0f);
        }
    }
    bobs->angles[0] = bobs->angles[1] = bobs->angles[2] = 0.0f;
    const auto flat = bobs->Project();
    float leftX = 1e9f, leftY = 0.0f;
    // Finds the leftmost projected ball; unturned, that should be pixel (0, 0), the only one at x
    // 0.
    for (const auto& p : flat)
        if (p.x < leftX) {
            leftX = p.x;
            leftY = p.y;
        }
    EXPECT_LT(leftX, 320.0f);
    EXPECT_LT(leftY, 240.0f) << "the picture's top-left pixel is drawn top left";
    // An empty image gives no balls.
    EXPECT_TRUE(CExtraLifeBobsEntity::FormationFrom(Norv::CImage()).empty());
}
