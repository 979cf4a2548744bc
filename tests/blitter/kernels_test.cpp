// The pixel loops beside the renderer: what the plain routines compute, and every SSE2
// twin against its plain routine through the shared fast-path check.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "blitter/kernels.h"
#include "blitter/renderer.h"
#include "fast_path_check.h"

using namespace Plimb;
using BlitterTest::SFastPathCase;
using BlitterTest::SFastPathCheck;

namespace {

SPackFields Fields(std::initializer_list<SPackField> fields) {
    SPackFields pack;
    for (const SPackField& f : fields) pack.fields[pack.count++] = f;
    return pack;
}

// The layouts the converter hands the packing loops, named as 32-bit source -> 16-bit
// destination. The first three are the 5-6-5 screens the SSE2 loop has its own path for;
// the last moves the alpha byte into an end field, which looks like 5-6-5 but is not.
const SPackFields kLayouts[] = {
    Fields({{16, 11, 5, false}, {8, 5, 6, false}, {0, 0, 5, false}}),   // BGRA -> RGB 565
    Fields({{0, 11, 5, false}, {8, 5, 6, false}, {16, 0, 5, false}}),   // RGBA -> RGB 565
    Fields({{8, 5, 6, false}, {0, 0, 5, false}, {16, 11, 5, false}}),   // fields in another order
    Fields({{16, 10, 5, false}, {8, 5, 5, false}, {0, 0, 5, false}}),   // RGB 555
    Fields({{16, 8, 4, false}, {8, 4, 4, false}, {0, 0, 4, false}, {24, 12, 4, false}}),  // ARGB 4444
    Fields({{16, 8, 4, false}, {8, 4, 4, false}, {0, 0, 4, false}, {0, 12, 4, true}}),    // alpha filled
    Fields({{16, 10, 5, false}, {8, 5, 5, false}, {0, 0, 5, false}, {24, 15, 1, false}}), // ARGB 1555
    Fields({{16, 11, 5, false}, {8, 5, 6, false}, {24, 0, 5, false}}),  // alpha byte into the low field
};

}  // namespace

TEST(Kernels, PlainRoutinesComputeTheirDefinition) {
    // Mixing: weight 255 keeps a's colour (scaled by 255/256) and adds both alphas.
    const uint32_t a[2] = {0x80FF4020u, 0x01000000u}, b[2] = {0x40FFFFFFu, 0xFF123456u};
    uint32_t mixed[2];
    MixRowPlain(a, b, mixed, 2, 255);
    EXPECT_EQ(mixed[0], 0xC0FE3F1Fu);
    EXPECT_EQ(mixed[1], 0x00000000u);  // alphas 0x01 + 0xFF wrap, as one 32-bit addition does
    MixRowPlain(a, b, mixed, 1, 0);
    EXPECT_EQ(mixed[0], 0xC0FEFEFEu);

    // Lookup: each index through the table, nothing written past the block.
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010101);
    const uint8_t indices[2 * 5] = {0, 1, 2, 255, 9, 7, 8, 128, 200, 9};
    std::vector<uint32_t> block(3 * 4, 1u);
    LookupBlockPlain(indices, 5, block.data(), 4, 3, 2, table);
    EXPECT_EQ(block, (std::vector<uint32_t>{table[0], table[1], table[2], 1u, table[7], table[8], table[128], 1u, 1u,
                                            1u, 1u, 1u}));

    // Packing: the top bits of each byte into its field; a filled field is all ones.
    const uint32_t pixel = 0x12F0A5C3u;
    uint16_t packed[2];
    Pack16BlockPlain(reinterpret_cast<const uint8_t*>(&pixel), 4, reinterpret_cast<uint8_t*>(&packed[0]), 2, 1, 1,
                     kLayouts[0]);
    EXPECT_EQ(packed[0], (0xF0 >> 3) << 11 | (0xA5 >> 2) << 5 | (0xC3 >> 3));
    Pack16BlockPlain(reinterpret_cast<const uint8_t*>(&pixel), 4, reinterpret_cast<uint8_t*>(&packed[1]), 2, 1, 1,
                     kLayouts[5]);
    EXPECT_EQ(packed[1], 0xF << 12 | 0xF << 8 | 0xA << 4 | 0xC);
}

TEST(Kernels, FrostPlainSumsEachNeighbourhoodAndCopiesTheEdges) {
    // A 5x4 block of distinct bytes, pitch 6 with a marker past each row's end.
    const int w = 5, h = 4, pitch = 6;
    std::vector<uint32_t> source(static_cast<size_t>(pitch * h)), out(source.size(), 0xDEADBEEFu);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source[static_cast<size_t>(y * pitch + x)] =
                static_cast<uint32_t>((y * 16 + x) * 0x01020305u) | 0x7F000000u;
    FrostBlockPlain(source.data(), pitch, out.data(), pitch, w, h);
    auto at = [&](const std::vector<uint32_t>& v, int x, int y) { return v[static_cast<size_t>(y * pitch + x)]; };
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            uint32_t expected = at(source, x, y) & 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                uint32_t sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) sum += (at(source, x + dx, y + dy) >> shift) & 0xFFu;
                expected |= (sum >> 4) << shift;
            }
            EXPECT_EQ(at(out, x, y), expected) << x << "," << y;
        }
    for (int y = 1; y < h - 1; ++y) {
        EXPECT_EQ(at(out, 0, y), at(out, 1, y));
        EXPECT_EQ(at(out, w - 1, y), at(out, w - 2, y));
    }
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(at(out, x, 0), at(out, x, 1));
        EXPECT_EQ(at(out, x, h - 1), at(out, x, h - 2));
    }
    for (int y = 0; y < h; ++y) EXPECT_EQ(at(out, w, y), 0xDEADBEEFu) << "written past row " << y;

    // Too small to have inner pixels: copied as it is.
    const uint32_t two[2] = {0x11223344u, 0x55667788u};
    uint32_t copied[2] = {0, 0};
    FrostBlockPlain(two, 2, copied, 2, 2, 1);
    EXPECT_EQ(copied[0], two[0]);
    EXPECT_EQ(copied[1], two[1]);
}

TEST(Kernels, FrostFastEqualsPlain) {
    SFastPathCheck<uint32_t, uint32_t> check;
    check.heights = {1, 2, 3, 4, 7};
    check.run = [](const SFastPathCase& c, const uint32_t* source, const uint32_t*, uint32_t* out, bool fast) {
        (fast ? FrostBlockSSE2 : FrostBlockPlain)(source, c.sourcePitch, out, c.destinationPitch, c.width, c.height);
    };
    check.Check();
}

TEST(Kernels, MixRowFastEqualsPlain) {
    static constexpr int kWeights[] = {0, 1, 127, 128, 254, 255};
    SFastPathCheck<uint32_t, uint32_t> check;
    check.variants = 12;  // each weight, into a third row and in place over the first input
    check.run = [](const SFastPathCase& c, const uint32_t* a, const uint32_t* b, uint32_t* out, bool fast) {
        const int weight = kWeights[c.variant % 6];
        const bool inPlace = c.variant >= 6;
        for (int y = 0; y < c.height; ++y) {
            const uint32_t* first = a + y * c.sourcePitch;
            uint32_t* row = out + y * c.destinationPitch;
            if (inPlace && c.width > 0) {
                std::memcpy(row, first, static_cast<size_t>(c.width) * 4);
                first = row;
            }
            (fast ? MixRowSSE2 : MixRowPlain)(first, b + y * c.sourcePitch, row, c.width, weight);
        }
    };
    check.Check();
}

TEST(Kernels, LookupBlockFastEqualsPlain) {
    std::mt19937 random(5);
    std::vector<uint32_t> table(256);
    for (uint32_t& entry : table) entry = random();
    table[0] = 0;
    table[255] = 0xFFFFFFFFu;
    SFastPathCheck<uint8_t, uint32_t> check;
    check.heights = {1, 3, 20};
    check.sourceSkews = {0, 1, 3, 7, 15};
    check.run = [&](const SFastPathCase& c, const uint8_t* source, const uint8_t*, uint32_t* out, bool fast) {
        (fast ? LookupBlockSSE2 : LookupBlockPlain)(source, c.sourcePitch, out, c.destinationPitch, c.width, c.height,
                                                    table.data());
    };
    check.Check();
}

TEST(Kernels, Pack16FastEqualsPlainForEveryLayout) {
    SFastPathCheck<uint32_t, uint16_t> check;
    check.variants = static_cast<int>(std::size(kLayouts));
    check.destinationSkews = {0, 1, 2, 3, 4, 5, 6, 7};
    check.paddings = {0, 1, 3};
    check.run = [](const SFastPathCase& c, const uint32_t* source, const uint32_t*, uint16_t* out, bool fast) {
        (fast ? Pack16BlockSSE2 : Pack16BlockPlain)(reinterpret_cast<const uint8_t*>(source), c.sourcePitch * 4,
                                                    reinterpret_cast<uint8_t*>(out), c.destinationPitch * 2, c.width,
                                                    c.height, kLayouts[c.variant]);
    };
    check.Check();
}

// Enlarging writes width * factor x height * factor pixels into a destination whose pitch
// may be wider, so it has a check of its own: every factor, odd widths and pitches, a
// guard around the block. The plain routine must give each pixel its square and touch
// nothing else; the SSE2 one must leave exactly the same bytes.
TEST(Kernels, ScaleBlockFastEqualsPlainAndReplicatesEveryPixel) {
    std::mt19937 random(18);
    for (int factor = 1; factor <= 6; ++factor)
        for (int width = 0; width <= 21; ++width)
            for (int height : {1, 2, 5})
                for (int sourcePadding : {0, 3})
                    for (int destinationPadding : {0, 1, 5}) {
                        const int sourcePitch = width + sourcePadding;
                        const int destinationPitch = std::max(1, width * factor + destinationPadding);
                        const int skew = (width + factor) % 4;  // misaligns the destination
                        std::vector<uint32_t> source(static_cast<size_t>(sourcePitch * height + 1));
                        for (uint32_t& p : source) p = random();
                        const size_t size = static_cast<size_t>(skew + destinationPitch * height * factor + 8);
                        std::vector<uint32_t> plain(size);
                        for (uint32_t& p : plain) p = random();
                        std::vector<uint32_t> fast = plain, before = plain;
                        ScaleBlockPlain(source.data(), sourcePitch, plain.data() + skew, destinationPitch, width, height,
                                        factor);
                        ScaleBlockSSE2(source.data(), sourcePitch, fast.data() + skew, destinationPitch, width, height,
                                       factor);
                        ASSERT_EQ(plain, fast) << "factor " << factor << " width " << width << " height " << height
                                               << " pitches " << sourcePitch << "/" << destinationPitch;
                        for (size_t i = 0; i < size; ++i) {
                            const long at = static_cast<long>(i) - skew;
                            const long row = at >= 0 ? at / destinationPitch : -1;
                            const long column = at >= 0 ? at % destinationPitch : -1;
                            const bool inside = at >= 0 && row < height * factor && column < width * factor;
                            const uint32_t want =
                                inside ? source[static_cast<size_t>((row / factor) * sourcePitch + column / factor)]
                                       : before[i];
                            ASSERT_EQ(plain[i], want) << "factor " << factor << " width " << width << " element " << at;
                        }
                    }
}
