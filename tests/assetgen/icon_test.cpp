// The desktop icon: each size shows the same picture as the largest, with a transparent
// margin around the tile. (The install test renders the SVG and compares it with the PNG.)

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "generator.h"

using namespace AssetGen;

namespace {

// The mean of each channel over a square of the icon (alpha-weighted colour), in 0..255.
struct SMean {
    double r = 0, g = 0, b = 0, a = 0;
};
SMean MeanOver(const CImage8& img, double x0, double y0, double x1, double y1) {
    // The square given in units of a 256 icon.
    const double k = img.width / 256.0;
    SMean m;
    int n = 0;
    for (int y = int(y0 * k); y < int(y1 * k); ++y)
        for (int x = int(x0 * k); x < int(x1 * k); ++x, ++n) {
            const uint8_t* p = img.At(x, y);
            m.r += p[0] * p[3] / 255.0;
            m.g += p[1] * p[3] / 255.0;
            m.b += p[2] * p[3] / 255.0;
            m.a += p[3];
        }
    if (n) m.r /= n, m.g /= n, m.b /= n, m.a /= n;
    return m;
}

}  // namespace

TEST(Icon, EverySizeShowsThePictureOfTheLargest) {
    const CImage8 large = MakeIcon(256);
    ASSERT_EQ(large.width, 256);
    ASSERT_EQ(large.channels, 4);
    // Places of the picture: a corner outside the rounded tile, the tile's middle
    // beside the mirror, the ball, the pill, the mirror.
    struct SPlace {
        const char* what;
        double x0, y0, x1, y1;
    };
    const SPlace places[] = {{"corner", 0, 0, 12, 12},    {"tile", 40, 150, 56, 166}, {"ball", 84, 84, 100, 100},
                             {"pill", 170, 178, 186, 186}, {"mirror", 124, 124, 132, 132}};
    const SMean corner = MeanOver(large, 0, 0, 12, 12);
    EXPECT_EQ(corner.a, 0.0);
    const SMean ball = MeanOver(large, 84, 84, 100, 100), tile = MeanOver(large, 40, 150, 56, 166);
    const SMean pill = MeanOver(large, 170, 178, 186, 186), mirror = MeanOver(large, 124, 124, 132, 132);
    EXPECT_GT(ball.r, ball.b + 60) << "the ball is orange";
    EXPECT_GT(tile.b, tile.r + 40) << "the tile is blue";
    EXPECT_GT(pill.g, pill.r + 60) << "the pill is green";
    EXPECT_GT(mirror.r + mirror.g + mirror.b, 600) << "the mirror is light";
    for (int size : {48, 128}) {
        const CImage8 small = MakeIcon(size);
        ASSERT_EQ(small.width, size);
        ASSERT_EQ(small.height, size);
        for (const auto& p : places) {
            const SMean a = MeanOver(large, p.x0, p.y0, p.x1, p.y1), b = MeanOver(small, p.x0, p.y0, p.x1, p.y1);
            EXPECT_NEAR(a.r, b.r, 40) << size << " " << p.what;
            EXPECT_NEAR(a.g, b.g, 40) << size << " " << p.what;
            EXPECT_NEAR(a.b, b.b, 40) << size << " " << p.what;
            EXPECT_NEAR(a.a, b.a, 40) << size << " " << p.what;
        }
    }
}
