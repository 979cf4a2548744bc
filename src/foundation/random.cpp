/*
 * Seed spreads one word over the whole 624-word state and leaves the index at the end, so the
 * first draw regenerates the state in a single pass. NextWord then hands out the state words in
 * order. NextDouble and NextInt each consume exactly one word, so a given seed and call order
 * always gives the same sequence.
 */
#include "foundation/random.h"

#include <climits>
#include <cstring>

namespace Norv {

void CRandom::Seed(uint32_t seed) {
    m_state[0] = seed;
    for (int i = 1; i < kStateWords; ++i)
        m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + static_cast<uint32_t>(i);
    m_index = kStateWords;  // the next draw regenerates the state
}

void CRandom::Regenerate() {
    constexpr int N = kStateWords, M = 397;
    for (int i = 0; i < N; ++i) {
        uint32_t y = (m_state[i] & 0x80000000u) | (m_state[(i + 1) % N] & 0x7fffffffu);
        uint32_t next = m_state[(i + M) % N] ^ (y >> 1);
        if (y & 1u) next ^= 0x9908B0DFu;
        m_state[i] = next;
    }
    m_index = 0;
}

uint32_t CRandom::NextWord() {
    if (m_index >= kStateWords) Regenerate();
    return m_state[m_index++];
}

double CRandom::NextDouble() {
    // Put the word in the top of the mantissa of a number in [1, 2) and take 1 away:
    // exactly w / 2^32.
    uint64_t bits = 0x3FF0000000000000ull | (static_cast<uint64_t>(NextWord()) << 20);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d - 1.0;
}

int CRandom::NextInt(int low, int high) {
    if (high < low) return INT_MIN;
    double span = static_cast<double>(high) - static_cast<double>(low) + 1.0;
    // The product is truncated and then low is added: for low 1 and high 6 the span is 6, and a
    // draw of 0.999 gives 5 + 1 = 6. The hold at high guards the cast against rounding.
    long long t = static_cast<long long>(span * NextDouble()) + low;
    return t > high ? high : static_cast<int>(t);
}

CRandom& GetRandom() {
    static CRandom random;
    return random;
}

}  // namespace Norv
