#pragma once
// The check every fast path passes: the fast routine and its plain twin run on the same
// inputs for every width from 0 up to a limit, a few heights, every misalignment of the
// source and of the destination asked for, and tight and odd pitches, and must leave
// their destinations identical to the bit, the elements around the block included (so a
// write outside the block shows as well). Inputs mix the edge values of a byte (0, 1,
// 0x7F, 0x80, 0xFE, 0xFF) with random ones. The source buffers end where the block ends,
// so a read past it is caught by the address sanitizer build.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace BlitterTest {

// One layout of the block. Skews and pitches are in elements of the buffer they belong to.
struct SFastPathCase {
    int width = 0, height = 0;
    int sourceSkew = 0, destinationSkew = 0;  // elements before the block's first one
    int sourcePitch = 0, destinationPitch = 0;
    int variant = 0;  // the caller's own choice of inputs or mode, 0 .. variants - 1
};

inline std::ostream& operator<<(std::ostream& out, const SFastPathCase& c) {
    return out << "width " << c.width << " height " << c.height << " source skew " << c.sourceSkew
               << " destination skew " << c.destinationSkew << " pitches " << c.sourcePitch << "/"
               << c.destinationPitch << " variant " << c.variant;
}

// Source elements of type S (two buffers of the same shape, for routines with two
// inputs), destination elements of type D.
template <class S, class D>
struct SFastPathCheck {
    int maxWidth = 40;
    std::vector<int> heights = {1, 3};
    std::vector<int> sourceSkews = {0, 1, 2, 3};
    std::vector<int> destinationSkews = {0, 1, 2, 3};
    std::vector<int> paddings = {0, 1};  // elements past the width in each row's pitch
    int variants = 1;
    // Optional: rewrites the sources of a case after the edge-value fill.
    std::function<void(const SFastPathCase&, S* source, S* second)> prepare;
    // Runs the plain routine (fast false) or the fast one on the block.
    std::function<void(const SFastPathCase&, const S* source, const S* second, D* destination, bool fast)> run;

    // Adds a test failure naming the first case and element that differ.
    void Check() const {
        std::mt19937 random(2024);
        static constexpr uint8_t kEdges[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
        auto fill = [&](void* data, size_t bytes) {
            auto* p = static_cast<uint8_t*>(data);
            for (size_t i = 0; i < bytes; ++i) {
                const uint32_t r = random();
                p[i] = (r & 0x100) ? kEdges[(r >> 9) % 6] : static_cast<uint8_t>(r);
            }
        };
        for (int width = 0; width <= maxWidth; ++width)
            for (int height : heights)
                for (int sourceSkew : sourceSkews)
                    for (int destinationSkew : destinationSkews)
                        for (int padding : paddings)
                            for (int variant = 0; variant < variants; ++variant) {
                                SFastPathCase c;
                                c.width = width;
                                c.height = height;
                                c.sourceSkew = sourceSkew;
                                c.destinationSkew = destinationSkew;
                                c.sourcePitch = width + padding;
                                c.destinationPitch = width + padding;
                                c.variant = variant;
                                const size_t sourceSize =
                                    static_cast<size_t>(sourceSkew + c.sourcePitch * (height - 1) + width);
                                // A guard of 16 bytes' worth of elements past the last row.
                                const size_t destinationSize = static_cast<size_t>(
                                    destinationSkew + c.destinationPitch * height + 16 / sizeof(D) + 1);
                                std::vector<S> source(sourceSize), second(sourceSize);
                                std::vector<D> plain(destinationSize);
                                fill(source.data(), sourceSize * sizeof(S));
                                fill(second.data(), sourceSize * sizeof(S));
                                fill(plain.data(), destinationSize * sizeof(D));
                                if (prepare) prepare(c, source.data() + sourceSkew, second.data() + sourceSkew);
                                std::vector<D> fast = plain;
                                run(c, source.data() + sourceSkew, second.data() + sourceSkew,
                                    plain.data() + destinationSkew, false);
                                run(c, source.data() + sourceSkew, second.data() + sourceSkew,
                                    fast.data() + destinationSkew, true);
                                if (std::memcmp(plain.data(), fast.data(), destinationSize * sizeof(D)) == 0) continue;
                                size_t i = 0;
                                while (std::memcmp(&plain[i], &fast[i], sizeof(D)) == 0) ++i;
                                const long at = static_cast<long>(i) - destinationSkew;
                                ADD_FAILURE() << "fast and plain differ: " << c << "; first at element " << at
                                              << " (row " << (c.destinationPitch ? at / c.destinationPitch : 0)
                                              << ")";
                                return;
                            }
    }
};

}  // namespace BlitterTest
