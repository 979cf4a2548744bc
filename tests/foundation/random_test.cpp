#include <gtest/gtest.h>

#include <random>

#include "foundation/random.h"

using Norv::CRandom;

// The first untempered MT19937 state words after seeding with 5489 and regenerating.
// std::mt19937 hands out the same words after tempering, which is how the test proves
// we return the raw words: tempering ours must give the standard outputs.
static uint32_t Temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

TEST(Random, ReturnsUntemperedStateWords) {
    CRandom ours(5489);
    std::mt19937 standard(5489);
    uint32_t first = ours.NextWord();
    uint32_t standardFirst = standard();
    EXPECT_EQ(standardFirst, 3499211612u);
    EXPECT_NE(first, standardFirst);
    EXPECT_EQ(Temper(first), standardFirst);
    // Across a regeneration boundary too.
    for (int i = 1; i < 2000; ++i) ASSERT_EQ(Temper(ours.NextWord()), standard()) << i;
}

TEST(Random, KnownFirstStateWord) {
    CRandom r(5489);
    // The first regenerated state words for the default seed, untempered.
    EXPECT_EQ(r.NextWord(), 2601187879u);
    EXPECT_EQ(r.NextWord(), 3919438689u);
    EXPECT_EQ(r.NextWord(), 2270374771u);
}

TEST(Random, ReseedingRepeatsTheSequence) {
    CRandom r(42);
    uint32_t a = r.NextWord(), b = r.NextWord();
    r.Seed(42);
    EXPECT_EQ(r.NextWord(), a);
    EXPECT_EQ(r.NextWord(), b);
}

TEST(Random, NextDoubleGivesPinnedValuesInsideZeroToOne) {
    // The first three words of the default seed (see KnownFirstStateWord) over 2^32,
    // exactly: levels and demos replay from these numbers.
    CRandom r(5489);
    EXPECT_EQ(r.NextDouble(), 0x1.3615f44ep-1);
    EXPECT_EQ(r.NextDouble(), 0x1.d33bc6c2p-1);
    EXPECT_EQ(r.NextDouble(), 0x1.0ea656e6p-1);
    for (int i = 0; i < 100000; ++i) {
        const double d = r.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
}

TEST(Random, NextIntRanges) {
    CRandom r(1);
    bool seen[7] = {};
    for (int i = 0; i < 20000; ++i) {
        EXPECT_EQ(r.NextInt(3, 3), 3);
        int v = r.NextInt(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen[v] = true;
    }
    for (int v = 1; v <= 6; ++v) EXPECT_TRUE(seen[v]) << v;
    EXPECT_EQ(r.NextInt(5, 4), INT32_MIN);
    // The full int range does not overflow.
    for (int i = 0; i < 1000; ++i) {
        int v = r.NextInt(INT32_MIN + 1, INT32_MAX);
        ASSERT_GE(v, INT32_MIN + 1);
    }
}

TEST(Random, NextIntGivesPinnedValuesForASeed) {
    // One generator seeded with 99, drawing six numbers from each range in turn. A change
    // to the scaling, the rounding or the order of draws changes every level's random
    // cells and breaks recorded demos, so the outputs are pinned, not re-derived.
    struct SCase {
        int low, high;
        int values[6];
    } cases[] = {
        {1, 6, {4, 4, 4, 4, 1, 3}},
        {0, 0, {0, 0, 0, 0, 0, 0}},
        {-50, 49, {21, -9, -31, -49, 6, 29}},
        {0, 1, {1, 1, 0, 0, 0, 1}},
        {INT32_MIN + 1, INT32_MAX, {-1611521439, 552327340, 1295244631, -1709199021, -1567624763, -1203095390}},
        {-3, -1, {-2, -3, -1, -3, -3, -2}},
        {100, 1000, {643, 445, 253, 679, 232, 955}},
    };
    CRandom r(99);
    for (const SCase& c : cases)
        for (int expected : c.values) EXPECT_EQ(r.NextInt(c.low, c.high), expected) << c.low << ".." << c.high;
}
