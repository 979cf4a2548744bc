// Plans: the readable and the short form, what is refused, and the demo made from them.

#include <gtest/gtest.h>

#include "plan.h"

using Bounzel::BuildPlanDemo;
using Bounzel::ParsePlan;
using Bounzel::PlanClicks;
using Bounzel::SDemoRecord;
using Bounzel::SPlan;
using Bounzel::SPlanAction;

namespace {

// EXPECT and not ASSERT, because a helper that returns a value cannot hold ASSERT; a refused text
// gives back whatever ParsePlan left in the plan.
SPlan Parse(const std::string& text) {
    SPlan plan;
    std::string error;
    EXPECT_TRUE(ParsePlan(text, plan, error)) << error;
    return plan;
}

}  // namespace

// The readable form adds "at tick" and "at x,y", ignores case ("At Tick", "A"), allows spaces
// after the comma, ";" comments and a CRLF ending; the short form gives only the tick, the verb
// and the numbers.
TEST(Plan, ReadableAndShortFormsReadAlike) {
    const SPlan readable = Parse(
        "; a comment line\n"
        "seed 7\nticks 900\nglide 70\nrest 40\n"
        "at tick 400 remove at 3,4   ; taken away\n"
        "At Tick 120 place A at 5, 7\n"
        "at tick 300 switch\r\n");
    const SPlan terse = Parse("seed 7\nticks 900\nglide 70\nrest 40\n400 remove 3 4\n120 place a 5 7\n300 switch\n");
    EXPECT_EQ(readable.seed, 7u);
    EXPECT_EQ(readable.ticks, 900u);
    EXPECT_EQ(readable.glide, 70);
    EXPECT_EQ(readable.rest, 40);
    ASSERT_EQ(readable.actions.size(), 3u);
    ASSERT_EQ(terse.actions.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const SPlanAction &r = readable.actions[i], &t = terse.actions[i];
        EXPECT_EQ(std::tie(r.tick, r.action, r.kind, r.x, r.y), std::tie(t.tick, t.action, t.kind, t.x, t.y)) << i;
    }
    // In tick order, whatever the order of the lines.
    EXPECT_EQ(readable.actions[0].Describe(), "at tick 120 place a at 5,7");
    EXPECT_EQ(readable.actions[1].Describe(), "at tick 300 switch");
    EXPECT_EQ(readable.actions[2].Describe(), "at tick 400 remove at 3,4");
    // text is not the raw line: the extra spaces and the "; taken away" comment are gone.
    EXPECT_EQ(readable.actions[2].text, "at tick 400 remove at 3,4");
}

TEST(Plan, RefusesWhatItCannotReadAndSaysWhichLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"at tick 0 switch", "from 1"},
        {"at 120 switch", "\"at\" is followed by"},
        {"120 place c 5 7", "kind"},
        {"120 place a 5", "two numbers"},
        {"120 place a 5 7 9", "two numbers"},
        {"120 place a 32 7", "off the board"},
        {"120 place a 5 -1", "off the board"},
        {"120 remove at x,y", "two numbers"},
        {"120 jump", "none of place"},
        {"120 switch now", "nothing after"},
        {"120x switch", "starts with its tick"},
        {"seed", "seed needs"},
        {"ticks 0", "ticks needs"},
        {"glide 99999", "at most"},
    };
    for (const auto& [line, why] : cases) {
        SPlan plan;
        std::string error;
        EXPECT_FALSE(ParsePlan("seed 1\n" + line + "\n", plan, error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << line << ": " << error;
        EXPECT_NE(error.find(why), std::string::npos) << line << ": " << error;
    }
}

// The hand starts with kind a. Traced: tick 100 place b gets a switch kSwitchLead ticks before it;
// 200 place b needs none; the plan's switch at 300 goes back to a; 400 place b gets another. That
// makes 6 clicks: switch, place, place, switch, switch, place.
TEST(Plan, APlaceOfTheOtherKindGetsItsSwitchFirst) {
    std::vector<SPlanAction> clicks;
    ASSERT_TRUE(PlanClicks(Parse("100 place b 5 7\n200 place b 6 7\n300 switch\n400 place b 1 1\n").actions, clicks));
    ASSERT_EQ(clicks.size(), 6u);
    EXPECT_EQ(clicks[0].action, SDemoRecord::kSwitch);
    EXPECT_EQ(clicks[0].tick, 100 - SPlan::kSwitchLead);
    EXPECT_EQ(clicks[2].action, SDemoRecord::kPlace);  // b is in hand already
    EXPECT_EQ(clicks[3].action, SDemoRecord::kSwitch);  // the plan's own, back to a
    EXPECT_EQ(clicks[4].tick, 400 - SPlan::kSwitchLead);
    // A switch that would land on another click, or before the first tick.
    EXPECT_FALSE(PlanClicks(Parse("90 remove 1 1\n110 place b 5 7\n").actions, clicks));
    EXPECT_FALSE(PlanClicks(Parse("10 place b 5 7\n").actions, clicks));
}

// One record is made per tick, and record i is tick i + 1, so r[199] is the click at tick 200. The
// cells are 20 pixels, so the click aims at the centre of cell 5,7, which is (110, 150).
TEST(Plan, TheDemoGlidesRestsAndClicksOnTheCell) {
    std::vector<SPlanAction> clicks;
    ASSERT_TRUE(PlanClicks(Parse("200 place a 5 7\n").actions, clicks));
    const int glide = 70, rest = 40;
    const auto demo = BuildPlanDemo(9, clicks, 250, glide, rest);
    ASSERT_EQ(demo.GetCount(), 250u);
    EXPECT_EQ(demo.GetSeed(), 9u);
    const auto& r = demo.GetRecords();
    const SDemoRecord onCell{SDemoRecord::kNone, 5 * 20 + 10, 7 * 20 + 10};
    // Resting mid-screen until the glide starts, on the cell from `rest` ticks before.
    EXPECT_EQ(r[0], (SDemoRecord{SDemoRecord::kNone, 320, 240}));
    // r[89] is tick 90: the last tick at mid-screen before the 70-tick glide, which ends 40 ticks
    // before the click.
    EXPECT_EQ(r[200 - rest - glide - 1], (SDemoRecord{SDemoRecord::kNone, 320, 240}));
    // Halfway through the glide the pointer is between mid-screen and the cell, on neither.
    EXPECT_NE(r[200 - rest - glide / 2 - 1], onCell);
    EXPECT_EQ(r[200 - rest - 1], onCell);
    EXPECT_EQ(r[198], onCell);
    // The click record carries the cell's point as well as the action.
    EXPECT_EQ(r[199], (SDemoRecord{SDemoRecord::kPlace, 110, 150}));  // tick 200
    size_t actions = 0;
    // Every other record is kNone; only the one click is an action.
    for (const auto& record : r) actions += record.action != SDemoRecord::kNone;
    EXPECT_EQ(actions, 1u);
}
