#pragma once
// The game's random generator: MT19937 that hands out its raw state words without the
// usual output tempering. Levels and demos seed it and replay depends on the exact
// sequence, so it must not be swapped for std::mt19937 (whose outputs are tempered).

#include <cstdint>

namespace Norv {

class CRandom {
public:
    static constexpr int kStateWords = 624;

    explicit CRandom(uint32_t seed = 5489) { Seed(seed); }

    void Seed(uint32_t seed);
    uint32_t NextWord();
    // w / 2^32 for the next word w: in [0, 1).
    double NextDouble();
    // low + trunc((high - low + 1) * NextDouble()), held at high; high < low gives INT_MIN.
    int NextInt(int low, int high);

private:
    void Regenerate();

    uint32_t m_state[kStateWords];
    int m_index = kStateWords;
};

// The process-wide generator (start-up seeds it with the time; looks draw from it).
CRandom& GetRandom();

}  // namespace Norv
