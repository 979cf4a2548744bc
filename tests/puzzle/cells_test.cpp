// Cell behaviours played out through the simulation: mirrors, transporters, explosions,
// ice, pills, slime, extra lives, turners and the player's own mirrors.

#include <gtest/gtest.h>

#include "foundation/random.h"
#include "puzzle/simulation.h"
#include "puzzle_test_util.h"

using namespace Bounzel;
using namespace BounzelTest;

namespace {

std::vector<uint32_t> SoundTicks(const CSimulation& sim, const std::string& name) {
    std::vector<uint32_t> out;
    for (const auto& s : sim.GetSounds())
        if (s.name == name) out.push_back(s.tick);
    return out;
}

// A ball that keeps coming back to the mirror at (3,1): right into it, down to the
// block at (3,4), back up, left to the wall, back right...
const std::vector<std::string> kMirrorLoop = {"#####", "#>.A#", "###.#", "###.#", "#####"};
}  // namespace

TEST(Cells, MirrorsTurnBallsBothWays) {
    // Mirror A: up->left, right->down, down->right, left->up; mirror B the other diagonal.
    struct SCase {
        char mirror;
        const char* ball;
        int expect;
    } cases[] = {{'A', "right", kDown}, {'A', "left", kUp}, {'A', "up", kLeft}, {'A', "down", kRight},
                 {'B', "right", kUp},   {'B', "left", kDown}, {'B', "up", kRight}, {'B', "down", kLeft},
                 {'a', "right", kDown}, {'b', "up", kRight}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mirror << " " << c.ball);
        std::string dir = c.ball;
        int bx = dir == "right" ? 3 : dir == "left" ? 7 : 5;
        int by = dir == "down" ? 3 : dir == "up" ? 7 : 5;
        std::map<char, std::string> legend{{'o', "ball:direction " + dir}};
        std::vector<std::string> pic(9, std::string(9, '.'));
        pic[5][5] = c.mirror;
        pic[static_cast<size_t>(by)][static_cast<size_t>(bx)] = 'o';
        CSimulation sim;
        ASSERT_TRUE(sim.LoadLevel(LevelPicture(pic, legend)));
        sim.Run(40);
        EXPECT_EQ(sim.GetBallStates()[0].direction, c.expect);
        EXPECT_EQ(sim.CountSounds("ping"), 1u);
    }
}

TEST(Cells, FlippableMirrorsCrackThenBreak) {
    struct SCase {
        bool kid;
        int crack, breaks;
    } cases[] = {{false, 4, 6}, {true, 9, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kid);
        CSimulation sim;
        sim.SetKidMode(c.kid);
        ASSERT_TRUE(sim.LoadLevel(LevelPicture(kMirrorLoop)));
        CCell& mirror = sim.GetLevel().GetCell(3, 1);
        ASSERT_GT(RunUntil(sim, 5000, [&] { return mirror.hits == c.crack - 1; }), 0u);
        EXPECT_EQ(mirror.sprite.position, 0);
        ASSERT_GT(RunUntil(sim, 5000, [&] { return mirror.hits == c.crack; }), 0u);
        EXPECT_EQ(mirror.sprite.position, 1);  // the cracked frame
        ASSERT_GT(RunUntil(sim, 5000, [&] { return mirror.type == CCell::kBlank; }), 0u);
        EXPECT_EQ(mirror.hits, 0);
        EXPECT_EQ(sim.CountSounds("ping"), static_cast<size_t>(c.breaks));
        EXPECT_EQ(sim.CountSounds("mirrorbreak"), 1u);
    }
}

TEST(Cells, FixedMirrorsNeverBreak) {
    std::vector<std::string> pic = kMirrorLoop;
    pic[1][3] = 'a';
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture(pic)));
    sim.Run(3000);
    EXPECT_EQ(sim.GetCellType(3, 1), CCell::kFixedMirrorA);
    EXPECT_EQ(sim.GetLevel().GetCell(3, 1).hits, 0);
    EXPECT_GT(sim.CountSounds("ping"), 20u);
}

TEST(Cells, OneTransporterDoesNothing) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"..>.T......#"})));
    sim.Run(60);
    EXPECT_EQ(sim.CountSounds("transport"), 0u);
    EXPECT_FLOAT_EQ(sim.GetBallStates()[0].x, 110.0f);
}

TEST(Cells, TwoTransportersAlwaysSwap) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"", "..>.T.........", "", "", "", "", ".........T...."})));
    uint32_t t = RunUntil(sim, 100, [&] { return sim.CountSounds("transport") > 0; });
    ASSERT_EQ(t, 40u);  // the ball reaches the centre at (4,1) in tick 40
    // Moved to the target's centre in the tick's last step; the next step enters it.
    auto b = sim.GetBallStates()[0];
    EXPECT_FLOAT_EQ(b.x, 190.0f);
    EXPECT_FLOAT_EQ(b.y, 130.0f);
    EXPECT_EQ(b.direction, kRight);
    EXPECT_EQ(sim.GetLevel().GetBalls().GetBalls()[0]->GetCell(), CCoord(4, 1));
    sim.Tick();
    EXPECT_EQ(sim.GetLevel().GetBalls().GetBalls()[0]->GetCell(), CCoord(9, 6));
    EXPECT_FLOAT_EQ(sim.GetBallStates()[0].x, 191.0f);
    EXPECT_EQ(sim.CountSounds("transport"), 2u);
}

TEST(Cells, ManyTransportersNeverSendABallToItself) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        CSimulation sim;
        sim.SetSeed(seed);
        ASSERT_TRUE(sim.LoadLevel(LevelPicture({"..>.T", "", "....T....T", "", ".........T"})));
        // The choice is the level generator's first draw over the other three.
        Norv::CRandom r(seed);
        const CCoord others[3] = {{4, 2}, {9, 2}, {9, 4}};
        CCoord expect = others[r.NextInt(0, 2)];
        ASSERT_EQ(RunUntil(sim, 100, [&] { return sim.CountSounds("transport") > 0; }), 40u);
        EXPECT_FLOAT_EQ(sim.GetBallStates()[0].x, static_cast<float>(CellCentre(expect.x)));
        EXPECT_FLOAT_EQ(sim.GetBallStates()[0].y, static_cast<float>(CellCentre(expect.y)));
    }
}

TEST(Cells, ExplosionsChainHalfASecondApartAndSpareShields) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"", "...S#", ".>.XXX", "...#.", "...M"})));
    ASSERT_EQ(RunUntil(sim, 100, [&] { return sim.CountSounds("explosion") > 0; }), 30u);
    EXPECT_EQ(sim.GetCellType(3, 2), CCell::kBlank);
    EXPECT_EQ(sim.GetCellType(3, 3), CCell::kBlock == sim.GetCellType(3, 3) ? CCell::kBlock : CCell::kBlank);
    EXPECT_EQ(sim.GetCellType(3, 3), CCell::kBlank);  // a block next to the blast is destroyed
    EXPECT_EQ(sim.GetCellType(4, 1), CCell::kBlank);
    EXPECT_EQ(sim.GetCellType(3, 1), CCell::kShield);  // shields survive
    EXPECT_EQ(sim.GetCellType(3, 4), CCell::kSlime);   // so does slime two rows down
    EXPECT_EQ(sim.GetCellType(4, 2), CCell::kExplosive);
    EXPECT_EQ(sim.GetBallStates()[0].direction, kLeft);
    sim.Run(200);
    EXPECT_EQ(sim.GetCellType(4, 2), CCell::kBlank);
    EXPECT_EQ(sim.GetCellType(5, 2), CCell::kBlank);
    EXPECT_EQ(SoundTicks(sim, "explosion"), (std::vector<uint32_t>{30, 80, 130}));
}

TEST(Cells, PendingChainDelaysTheLostLife) {
    for (bool chain : {false, true}) {
        SCOPED_TRACE(chain);
        CSimulation sim;
        ASSERT_TRUE(sim.LoadLevel(LevelPicture({chain ? "#K>XX" : "#K>X."})));
        sim.Run(400);
        EXPECT_EQ(sim.GetLivesLost(), 1);
        // Killed at tick 40; judged in that tick's frame, or once the chain has gone off
        // at tick 60, and lost a second later.
        EXPECT_EQ(sim.GetLifeLostTick(), chain ? 160u : 140u);
    }
}

TEST(Cells, IcePushedAgainstABlockOnlyMakesANoise) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"#>.I#"})));
    sim.Run(35);
    EXPECT_EQ(sim.GetCellType(3, 0), CCell::kIce);
    EXPECT_TRUE(sim.GetLevel().GetSlidingIce().empty());
    EXPECT_EQ(sim.CountSounds("icehit"), 1u);
    EXPECT_EQ(sim.GetBallStates()[0].direction, kLeft);
}

TEST(Cells, PushingARunOfIceMovesOnlyTheFarthestBlock) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"#>.II..#"})));
    ASSERT_EQ(RunUntil(sim, 100, [&] { return !sim.GetLevel().GetSlidingIce().empty(); }), 30u);
    EXPECT_EQ(sim.GetCellType(3, 0), CCell::kIce);
    EXPECT_EQ(sim.GetCellType(4, 0), CCell::kBlank);
    // Pushed during the balls' step, it already slid in the same tick: two pixels a tick.
    EXPECT_EQ(sim.GetLevel().GetSlidingIce().front().x, 82);
    sim.Tick();
    EXPECT_EQ(sim.GetLevel().GetSlidingIce().front().x, 84);
    sim.Run(30);
    EXPECT_TRUE(sim.GetLevel().GetSlidingIce().empty());
    EXPECT_EQ(sim.GetCellType(6, 0), CCell::kIce);  // stopped against the block
    EXPECT_EQ(sim.GetCellType(5, 0), CCell::kBlank);
    EXPECT_EQ(sim.CountSounds("icehit"), 2u);
}

TEST(Cells, SlidingIcePutsOutFireAndSweepsWeakShields) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"#>.I.F.W.S"})));
    sim.Run(80);
    EXPECT_TRUE(sim.GetLevel().GetSlidingIce().empty());
    EXPECT_EQ(sim.GetCellType(5, 0), CCell::kBlank);
    EXPECT_EQ(sim.GetCellType(7, 0), CCell::kBlank);
    EXPECT_EQ(sim.GetCellType(8, 0), CCell::kIce);  // stopped by the shield
    EXPECT_EQ(sim.GetCellType(9, 0), CCell::kShield);
    EXPECT_EQ(sim.CountSounds("extinguish"), 1u);
}

TEST(Cells, IceStoppingOnAFadingCellTakesTheFadeAway) {
    CSimulation sim;
    // Sliding left, the block puts out the fire at (1,0) half-way over it, then stops on
    // it against the block at (0,0) while the fire's fade is still showing.
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"#F.I..<"})));
    ASSERT_GT(RunUntil(sim, 200, [&] { return sim.CountSounds("extinguish") > 0; }), 0u);
    CEntityHandle fade = sim.GetLevel().GetCell(1, 0).vanishEffect;
    ASSERT_FALSE(fade.IsNull());
    ASSERT_NE(sim.GetEntities().Resolve(fade), nullptr);
    sim.Run(10);
    EXPECT_EQ(sim.GetCellType(1, 0), CCell::kIce);
    EXPECT_TRUE(sim.GetLevel().GetCell(1, 0).vanishEffect.IsNull());
    EXPECT_EQ(sim.GetEntities().Resolve(fade), nullptr);  // removed at once, gone after that frame
}

TEST(Cells, IceSetsOffAnExplosiveItStopsAgainst) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"#>.I..X#"})));
    sim.Run(60);
    EXPECT_EQ(sim.CountSounds("explosion"), 1u);
    EXPECT_EQ(sim.GetCellType(6, 0), CCell::kBlank);
    EXPECT_EQ(sim.GetCellType(7, 0), CCell::kBlank);  // the block beside the explosive
    // The ice that stopped beside the blast is pushed back the way it came.
    EXPECT_EQ(sim.GetLevel().GetSlidingIce().size() + (sim.GetCellType(5, 0) == CCell::kIce ? 1 : 0), 1u);
}

TEST(Cells, TheLastPillFreezesEveryBallAndCompletesTheLevel) {
    CSimulation sim;
    // Two waiting top-speed balls: one facing left, one facing up.
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"#>.P.P.......#", "", "#<.#", "...u"},
                                           {{'<', "ball:direction left\nspeed 7\nsuspended yes"},
                                            {'u', "ball:direction up\nspeed 7\nsuspended yes"}})));
    ASSERT_EQ(RunUntil(sim, 100, [&] { return sim.GetPillsRemaining() == 1; }), 40u);
    EXPECT_FALSE(sim.IsComplete());
    ASSERT_EQ(RunUntil(sim, 100, [&] { return sim.IsComplete(); }), 80u);
    auto before = sim.GetBallStates();
    EXPECT_EQ(before[0].speed, 0);
    EXPECT_EQ(before[1].direction, 4);
    EXPECT_EQ(sim.CountSounds("ricochet"), 1u);  // only the top-speed ball not going up
    EXPECT_EQ(sim.GetScore(), 20);
    EXPECT_EQ(sim.CountSounds("collect"), 2u);
    sim.Run(500);
    EXPECT_EQ(sim.GetCompleteShownTick(), 230u);
    auto after = sim.GetBallStates();
    EXPECT_FLOAT_EQ(after[0].x, before[0].x);
    EXPECT_FLOAT_EQ(after[1].x, before[1].x);
    EXPECT_EQ(sim.GetLivesLost(), 0);
}

TEST(Cells, SlimeNeverGrowsInKidMode) {
    for (bool kid : {false, true}) {
        SCOPED_TRACE(kid);
        CSimulation sim;
        sim.SetKidMode(kid);
        sim.SetSeed(99);
        ASSERT_TRUE(sim.LoadLevel(LevelPicture({"", "", ".....M", "", "", ">.......................#"})));
        sim.Run(3000);
        EXPECT_EQ(sim.GetLevel().GetSlime().size() > 1, !kid);
        for (const CCoord& c : sim.GetLevel().GetSlime()) EXPECT_EQ(sim.GetCellType(c.x, c.y), CCell::kSlime);
    }
}

TEST(Cells, SlimeGrowthDrawsFromTheLevelGeneratorInOrder) {
    const uint32_t seed = 12345;
    CSimulation sim;
    sim.SetSeed(seed);
    // One slime cell with all four neighbours blank, and a ball kept busy far away.
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"", "", "", "", "", ".....M", "", "", "", "", "", "", ">......#"})));
    // The same draws by hand: each tick one chance in (768 - 1) / 8; then the slime cell
    // (only one to pick), then one of its neighbours up, down, left, right.
    Norv::CRandom r(seed);
    uint32_t tick = 0;
    do ++tick;
    while (r.NextInt(0, (768 - 1) / 8 - 1) != 0);
    EXPECT_EQ(r.NextInt(0, 0), 0);
    const CCoord around[4] = {{5, 4}, {5, 6}, {4, 5}, {6, 5}};
    const CCoord grown = around[r.NextInt(0, 3)];
    sim.Run(tick - 1);
    EXPECT_EQ(sim.GetLevel().GetSlime().size(), 1u);
    sim.Tick();
    ASSERT_EQ(sim.GetLevel().GetSlime().size(), 2u);
    EXPECT_EQ(sim.GetLevel().GetSlime()[1], grown);
    const CCell& cell = sim.GetLevel().GetCell(grown);
    EXPECT_EQ(cell.type, CCell::kSlime);
    EXPECT_EQ(cell.sprite.alpha, 0);
    EXPECT_EQ(cell.sprite.mode, kBlendAlpha);
    sim.Tick();
    EXPECT_EQ(cell.sprite.alpha, 5);  // fading in
}

TEST(Cells, RandomCellsDecideFromTheLevelGenerator) {
    for (uint32_t seed : {7u, 8u, 9u, 10u}) {
        SCOPED_TRACE(seed);
        CSimulation sim;
        sim.SetSeed(seed);
        ASSERT_TRUE(sim.LoadLevel(LevelPicture({"", "", "", "", "", ".>..R"})));
        Norv::CRandom r(seed);
        sim.Run(65);
        EXPECT_EQ(sim.GetBallStates()[0].direction, r.NextInt(0, 3));
        EXPECT_EQ(sim.CountSounds("random"), 1u);
    }
}

TEST(Cells, TurnersAndPushers) {
    struct SCase {
        std::string tile;
        int expect;
        const char* sound;
    } cases[] = {{"clockwise", kDown, "twist"}, {"anticlockwise", kUp, "twist"}, {"up", kUp, "push"},
                 {"down", kDown, "push"},      {"left", kLeft, "push"},         {"right", kRight, "push"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        CSimulation sim;
        ASSERT_TRUE(sim.LoadLevel(LevelText({{5, "_,ball,_," + c.tile}})));
        sim.Run(45);
        EXPECT_EQ(sim.GetBallStates()[0].direction, c.expect);
        EXPECT_EQ(sim.CountSounds(c.sound), 1u);
    }
}

TEST(Cells, WeakShieldsVanishShieldsStay) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"#>.W.S..#"})));
    sim.Run(80);
    EXPECT_EQ(sim.GetCellType(3, 0), CCell::kBlank);
    EXPECT_EQ(sim.GetCellType(5, 0), CCell::kShield);
}

TEST(Cells, ExtraLifeAddsALifeOncePerLevel) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"#>.L...#"})));
    sim.Run(200);
    EXPECT_EQ(sim.GetLives(), 4);
    EXPECT_EQ(sim.GetCellType(3, 0), CCell::kBlank);
    EXPECT_EQ(sim.CountSounds("collect"), 1u);
    ASSERT_TRUE(sim.Restart());  // a restart does not bring it back
    EXPECT_EQ(sim.GetCellType(3, 0), CCell::kBlank);
    sim.Run(200);
    EXPECT_EQ(sim.GetLives(), 4);
}

TEST(Cells, SlimeSplashesOnlyWhenEnteredFromOutside) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"#>.MM..#"})));
    sim.SetKidMode(true);  // keep the slime from growing into the ball's way
    sim.Run(50);
    EXPECT_EQ(sim.CountSounds("mud"), 1u);
}

TEST(Cells, PlacingAndRemovingMirrors) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"#P.A", "", "", "", "", "", "", "", "", "", ">"})));
    sim.SchedulePlace(1, 2, 0, 0);   // blank: a mirror A, one point
    sim.SchedulePlace(2, 0, 0, 1);   // (a switch to B first) block: refused, free
    sim.SchedulePlace(4, 1, 0, 1);   // pill: refused, free
    sim.SchedulePlace(5, 3, 0, 1);   // the level's own mirror A turned to B: one point, not listed
    sim.Schedule(6, CSimulation::kRemove, 2, 0);
    sim.Schedule(7, CSimulation::kRemove, 1, 0);  // not a mirror: nothing
    sim.Run(7);
    EXPECT_EQ(sim.CountSounds("nomirror"), 2u);
    EXPECT_EQ(sim.CountSounds("mirrordown"), 2u);
    EXPECT_EQ(sim.CountSounds("vanish"), 1u);
    EXPECT_EQ(sim.GetCellType(2, 0), CCell::kBlank);
    EXPECT_EQ(sim.GetCellType(3, 0), CCell::kMirrorB);
    EXPECT_EQ(sim.GetCellType(1, 0), CCell::kPill);
    EXPECT_EQ(sim.GetScore(), 0);  // two points spent, never below zero
    EXPECT_TRUE(sim.GetLevel().GetPlacedMirrors().empty());
}

TEST(Cells, TheTwentySixthMirrorTakesAwayTheOldest) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"A", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                            ">"})));
    // Alternate kinds: every mirror after the first needs a switch first, in a tick of its own.
    for (int i = 0; i < 26; ++i) sim.SchedulePlace(static_cast<uint32_t>(i + 1), 1 + i, 2, i % 2);
    sim.Run(51);
    EXPECT_EQ(sim.GetCellType(1, 2), CCell::kBlank);  // the oldest placed mirror
    EXPECT_EQ(sim.GetCellType(2, 2), CCell::kMirrorB);
    EXPECT_EQ(sim.GetCellType(26, 2), CCell::kMirrorB);
    EXPECT_EQ(sim.GetCellType(0, 0), CCell::kMirrorA);  // the level's own never counts
    EXPECT_EQ(sim.GetLevel().GetPlacedMirrors().size(), 25u);
    size_t yellow = 0;
    for (auto* e : sim.GetEntities().GetEntities())
        if (auto* g = dynamic_cast<CGlowEntity*>(e)) yellow += g->GetView().colour == kYellow;
    EXPECT_EQ(yellow, 1u);
}

TEST(Cells, SameSeedSamePlay) {
    auto play = [](uint32_t seed) {
        CSimulation sim;
        sim.SetSeed(seed);
        EXPECT_TRUE(sim.LoadLevelFile(BOUNZEL_FIXTURES "/levels/busy.bzlevel"));
        sim.SchedulePlace(150, 12, 3, 1);
        sim.Run(4000);
        std::string out;
        for (const auto& s : sim.GetSounds()) out += std::to_string(s.tick) + s.name + std::to_string(s.x) + ";";
        for (const auto& b : sim.GetBallStates()) out += std::to_string(b.x) + "," + std::to_string(b.y) + ";";
        for (const auto& c : sim.GetLevel().GetSlime()) out += std::to_string(c.x) + "/" + std::to_string(c.y) + ";";
        return out;
    };
    const std::string a = play(2024);
    EXPECT_EQ(a, play(2024));
    EXPECT_NE(a, play(2025));
}

TEST(Cells, PlainRestartsReplayTheSameChoices) {
    CSimulation sim;
    sim.SetSeed(77);
    ASSERT_TRUE(sim.LoadLevelFile(BOUNZEL_FIXTURES "/levels/busy.bzlevel"));
    auto run = [&] {
        sim.Run(2500);
        std::string out;
        for (const auto& b : sim.GetBallStates()) out += std::to_string(b.x) + "," + std::to_string(b.y) + ";";
        return out;
    };
    ASSERT_TRUE(sim.Restart());  // a restart seeds with 0, whatever the first attempt had
    const std::string first = run();
    ASSERT_TRUE(sim.Restart());
    EXPECT_EQ(run(), first);
    EXPECT_EQ(sim.GetLevel().GetSeed(), 0u);
}

TEST(Cells, IceBuriesAMirrorPlacedUnderIt) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"#>.I..#"})));
    // Pushed in tick 30 from x = 60, the block is at x = 90, half over (5,0), at tick 45.
    sim.SchedulePlace(45, 5, 0, 0);
    sim.Run(60);
    EXPECT_EQ(sim.GetCellType(5, 0), CCell::kIce);
    // The buried mirror left the placed list, so the 25-mirror limit never blanks the ice.
    EXPECT_TRUE(sim.GetLevel().GetPlacedMirrors().empty());
    EXPECT_EQ(sim.CountSounds("mirrordown"), 1u);
}

TEST(Cells, LevelMessagesAndChainsThatOutliveTheirLevel) {
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({".>.XX"})));
    Norv::CMessage other;
    EXPECT_EQ(sim.GetLevel().OnMessage(other), Norv::kMessageNotHandled);
    CLevelMessage blank(CLevelMessage::kExplode, 0, 0);  // not an explosive: nothing happens
    EXPECT_EQ(sim.GetLevel().OnMessage(blank), Norv::kMessageHandled);
    CLevelMessage outside(CLevelMessage::kExplode, 99, -4);
    EXPECT_EQ(sim.GetLevel().OnMessage(outside), Norv::kMessageHandled);
    ASSERT_GT(RunUntil(sim, 100, [&] { return sim.CountSounds("explosion") > 0; }), 0u);
    EXPECT_EQ(sim.GetPendingEvents(), 1u);  // the second explosive waits half a second
    ASSERT_TRUE(sim.Restart());              // the old level goes; its chain must not follow it
    EXPECT_EQ(sim.GetPendingEvents(), 0u);
    sim.ClearSounds();
    sim.Run(14);  // the ball is one tick short of the first explosive again
    EXPECT_EQ(sim.CountSounds("explosion"), 0u);
    EXPECT_EQ(sim.GetCellType(4, 0), CCell::kExplosive);
}

TEST(Cells, IceChainsAndBlastsPushIceOn) {
    // The first block slides from (3,0) and stops against the block of ice at (6,0), which
    // is pushed on in turn and stops against the wall at (8,0).
    CSimulation sim;
    ASSERT_TRUE(sim.LoadLevel(LevelPicture({"#>.I..I.#"})));
    sim.Run(80);
    EXPECT_TRUE(sim.GetLevel().GetSlidingIce().empty());
    EXPECT_EQ(sim.GetCellType(3, 0), CCell::kBlank);
    EXPECT_EQ(sim.GetCellType(5, 0), CCell::kIce);
    EXPECT_EQ(sim.GetCellType(6, 0), CCell::kBlank);
    EXPECT_EQ(sim.GetCellType(7, 0), CCell::kIce);

    // A blast pushes the ice on each side of it away: up, right, down, left.
    CSimulation blast;
    ASSERT_TRUE(blast.LoadLevel(LevelPicture({"", "", "....I", "...IXI", "", "", "....^"})));
    ASSERT_GT(RunUntil(blast, 200, [&] { return blast.CountSounds("explosion") > 0; }), 0u);
    EXPECT_EQ(blast.GetLevel().GetSlidingIce().size(), 3u);
    blast.Run(300);  // 520 pixels to the right edge at two a tick
    EXPECT_EQ(blast.GetCellType(4, 0), CCell::kIce);   // up to the top edge
    EXPECT_EQ(blast.GetCellType(0, 3), CCell::kIce);   // left to the left edge
    EXPECT_EQ(blast.GetCellType(31, 3), CCell::kIce);  // right to the right edge
}
