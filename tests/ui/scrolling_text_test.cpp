// The ticker: where its copies land as it scrolls, its fade-in, and the texts and fonts
// that give it nothing to scroll.

#include <gtest/gtest.h>

#include <limits>

#include "ui/scrolling_text.h"
#include "ui_test_support.h"

using namespace Bounzel;
using namespace UiTest;

namespace {

std::vector<int> Xs(const CRecordingCanvas& canvas) {
    std::vector<int> xs;
    for (const SDraw& d : canvas.draws) xs.push_back(d.x);
    return xs;
}

}  // namespace

TEST(ScrollingText, ShortTextRepeatsAcrossTheWholeWidthAsItScrolls) {
    CTestFont font;  // 10 pixels a character
    CScrollingText ticker;
    ticker.SetFont(&font);
    ticker.SetText("Bounzel  ");  // 90 pixels
    ticker.startTime = 2.0;
    ticker.speed = 60.0;
    ASSERT_EQ(ticker.GetTextWidth(), 90);
    struct SCase {
        double now;
        int x0;
        std::vector<int> xs;
    } cases[] = {
        {2.5, 0, {-30, 60, 150, 240, 330, 420, 510, 600}},  // 30 pixels on
        {3.0, 0, {-60, 30, 120, 210, 300, 390, 480, 570}},  // 60 pixels on
        {4.5, 0, {-60, 30, 120, 210, 300, 390, 480, 570}},  // 150: one width and 60
        {3.0, 25, {-35, 55, 145, 235, 325, 415, 505, 595}},
        {2.0, 0, {}},  // at its start: not yet faded in
        {1.0, 0, {}},
    };
    for (const SCase& c : cases) {
        CRecordingCanvas canvas;
        ticker.Draw(canvas, 470, kWhite, c.now, c.x0);
        EXPECT_EQ(Xs(canvas), c.xs) << c.now << " " << c.x0;
        for (const SDraw& d : canvas.draws) EXPECT_EQ(d.y, 470);
    }
}

TEST(ScrollingText, FadesInOverHalfASecond) {
    CTestFont font;
    CScrollingText ticker;
    ticker.SetFont(&font);
    ticker.SetText("abc");
    ticker.startTime = 10.0;
    for (auto [now, alpha] : {std::pair{10.125, 63}, {10.25, 127}, {10.5, 255}, {99.0, 255}}) {
        CRecordingCanvas canvas;
        ticker.Draw(canvas, 0, kWhite, now);
        ASSERT_FALSE(canvas.draws.empty());
        EXPECT_EQ(canvas.draws[0].alpha, alpha) << now;
    }
}

TEST(ScrollingText, NothingToScrollNeverStallsOrDividesByZero) {
    CRecordingCanvas canvas;
    CTestFont font;
    CScrollingText ticker;
    ticker.SetFont(&font);

    // Empty text, or hidden: nothing.
    ticker.Draw(canvas, 470, kWhite, 5.0);
    ticker.SetText("News");
    ticker.visible = false;
    ticker.Draw(canvas, 470, kWhite, 5.0);
    EXPECT_TRUE(canvas.draws.empty());
    ticker.visible = true;

    // A font that measures nothing (it did not load): drawn once where it starts.
    CTestFont empty(0, 0, 0, 0);
    ticker.SetFont(&empty);
    EXPECT_EQ(ticker.GetTextWidth(), 0);
    ticker.Draw(canvas, 470, kWhite, 5.0, 12);
    ASSERT_EQ(canvas.draws.size(), 1u);
    EXPECT_EQ(canvas.draws[0].x, 12);

    // No font at all, a time or speed beyond any pixel count, not a number: no crash,
    // and with a font whatever is drawn stays on the copies' grid.
    canvas.draws.clear();
    ticker.SetFont(nullptr);
    ticker.Draw(canvas, 470, kWhite, 5.0);
    EXPECT_TRUE(canvas.draws.empty());
    ticker.SetFont(&font);
    ticker.speed = 1e300;
    ticker.Draw(canvas, 470, kWhite, 1e10);
    ticker.speed = std::numeric_limits<double>::quiet_NaN();
    ticker.Draw(canvas, 470, kWhite, 5.0);
    ticker.speed = 100.0;
    ticker.Draw(canvas, 470, kWhite, std::numeric_limits<double>::infinity());
    for (const SDraw& d : canvas.draws) {
        EXPECT_GT(d.x, -40);
        EXPECT_LT(d.x, 640);
    }
}
