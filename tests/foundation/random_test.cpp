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

TEST(Random, NextDoubleIsWordOverTwoToThe32) {
    CRandom a(7), b(7);
    for (int i = 0; i < 1000; ++i) {
        double d = a.NextDouble();
        uint32_t w = b.NextWord();
        ASSERT_EQ(d, w / 4294967296.0);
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

TEST(Random, NextIntMatchesFormula) {
    CRandom a(99), b(99);
    for (int i = 0; i < 1000; ++i) {
        int low = -50 + i % 7, high = low + i % 100;
        double d = b.NextDouble();
        int expect = static_cast<int>((high - low + 1) * d) + low;
        if (expect > high) expect = high;
        ASSERT_EQ(a.NextInt(low, high), expect);
    }
}
