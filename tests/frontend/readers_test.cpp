// The readers of the front end's files from disk: the credits script and the title's
// ball formations, with the odd and hostile inputs a player's or an artist's file can hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frontend/bobs_entity.h"
#include "frontend/credits_reader.h"

using namespace Bounzel;

namespace {

// Fonts 20, 30 and 10 high; "logo.png" 110 high; "bounce" 80; anything else cannot load.
SCreditMeasures Measures() {
    SCreditMeasures m;
    m.fontHeight = [](int font) { return font == kCreditFontTitle ? 30 : font == kCreditFontSystem ? 10 : 20; };
    m.imageHeight = [](const Norv::CString& name) { return name == "logo.png" ? 110 : 0; };
    m.spriteHeight = [](const Norv::CString& name) { return name == "bounce" ? 80 : 0; };
    return m;
}

}  // namespace

TEST(CreditsReader, LaysOutEntriesInOrder) {
    const SCredits c = ReadCredits(
        "comment hello\r\nspeed 40\r\nspace 200\r\nimage logo.png\r\nfont title\r\ncolour 255 225 74\r\n"
        "text Made by us\r\ntextspace 6\r\nfont nonsense\r\ntext  Padded  \r\nsprite bounce\r\n"
        "frobnicate 12\r\nend\r\ntext never\r\n",
        Measures());
    ASSERT_EQ(c.entries.size(), 5u);
    EXPECT_DOUBLE_EQ(c.speed, 40.0);
    const struct {
        SCreditEntry::EKind kind;
        int y, height;
        const char* text;
        int font;
        uint32_t colour;
    } want[] = {{SCreditEntry::kSpace, 0, 200, "", kCreditFontGame, 0xFFFFFF},
                {SCreditEntry::kImage, 200, 110, "logo.png", kCreditFontGame, 0xFFFFFF},
                {SCreditEntry::kText, 310, 30, "Made by us", kCreditFontTitle, 0xFFE14A},
                // An unknown font name is the game font; the text spacing is added.
                {SCreditEntry::kText, 340, 26, "Padded", kCreditFontGame, 0xFFE14A},
                {SCreditEntry::kSprite, 366, 80, "bounce", kCreditFontGame, 0xFFE14A}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.entries[i].kind, want[i].kind);
        EXPECT_EQ(c.entries[i].y, want[i].y);
        EXPECT_EQ(c.entries[i].height, want[i].height);
        EXPECT_EQ(c.entries[i].text, want[i].text);
        EXPECT_EQ(c.entries[i].font, want[i].font);
        EXPECT_EQ(c.entries[i].colour, want[i].colour);
    }
    EXPECT_EQ(c.GetLength(), 446);
}

TEST(CreditsReader, OddNumbersAreHeldInRange) {
    struct SCase {
        const char* script;
        double speed;
        int height;      // of the one entry
        uint32_t colour; // of the one entry
    };
    const SCase cases[] = {
        {"speed 0.5\nspace 5\n", 1.0, 5, 0xFFFFFF},
        {"speed -3\nspace\n", 1.0, 0, 0xFFFFFF},
        {"speed nan\nspace -40\n", 1.0, 0, 0xFFFFFF},
        {"speed 1e300\nspace 99999999999999999999\n", SCredits::kMaxSpeed, SCredits::kMaxGap, 0xFFFFFF},
        {"colour 999999999999 -5\ntext x\n", SCredits::kDefaultSpeed, 20, 0xFF0000},
        {"colour 1 2\ntextspace 1000000000\ntext x\n", SCredits::kDefaultSpeed, 20 + SCredits::kMaxGap, 0x010200},
        {"image missing.png\n", SCredits::kDefaultSpeed, 0, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const SCredits credits = ReadCredits(c.script, Measures());
        ASSERT_EQ(credits.entries.size(), 1u);
        EXPECT_DOUBLE_EQ(credits.speed, c.speed);
        EXPECT_EQ(credits.entries[0].height, c.height);
        EXPECT_EQ(credits.entries[0].colour, c.colour);
    }
}

TEST(CreditsReader, EmptyAndEndlessScripts) {
    EXPECT_TRUE(ReadCredits("", Measures()).entries.empty());
    EXPECT_EQ(ReadCredits("", Measures()).GetLength(), 0);
    // Far more gaps than can be shown: the script is cut off, positions never overflow.
    std::string endless;
    for (int i = 0; i < 20000; ++i) endless += "space 100000\n";
    const SCredits c = ReadCredits(endless, Measures());
    EXPECT_LE(c.entries.size(), static_cast<size_t>(SCredits::kMaxEntries));
    EXPECT_LE(c.GetLength(), SCredits::kMaxLength);
    EXPECT_GT(c.GetLength(), 0);
}

TEST(Formation, ReadsVerticesAndCentresThem) {
    const SFormation f = ReadFormation(
        "Named object: \"x\"\r\nVertex list:\r\nVertex 0:  X:1.0     Y:2     Z:0.5\r\n"
        "Vertex 1: X:3 Y:-2 Z:-0.5\r\nVertex 2: X: 5 Y:0 Z:0\r\nVertex short: X:1\r\nNot a vertex X:9 Y:9 Z:9\r\n");
    ASSERT_EQ(f.points.size(), 3u);
    // Centroid (3, 0, 0) moved to the origin; "X: 5" takes the number from the next word.
    EXPECT_FLOAT_EQ(f.points[0].x, -2.0f);
    EXPECT_FLOAT_EQ(f.points[0].y, 2.0f);
    EXPECT_FLOAT_EQ(f.points[2].x, 2.0f);
    EXPECT_FLOAT_EQ(f.minZ, -0.5f);
    EXPECT_FLOAT_EQ(f.maxZ, 0.5f);
}

TEST(Formation, HostileFilesStayBounded) {
    EXPECT_TRUE(ReadFormation("").points.empty());
    EXPECT_TRUE(ReadFormation("Vertex list:\nnothing here\n").points.empty());
    std::string huge;
    for (int i = 0; i < 7000; ++i) huge += "Vertex " + std::to_string(i) + ": X:1e999 Y:nan Z:-1e40\n";
    const SFormation f = ReadFormation(huge);
    EXPECT_EQ(f.points.size(), SFormation::kMaxBobs);
    for (const auto& p : f.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST(Formation, ProjectionSkipsBallsAtTheEyeAndDrawsFarFirst) {
    SFormation f;
    // With no turn and zoom 1 a point's z is 2 z + pose z.
    f.points = {{0, 0, 0}, {5, 0, 10}, {0, 5, -10}, {1, 1, 39.5f}, {1, 1, 40}};
    SBobPose pose;
    pose.z = -80;
    const auto bobs = ProjectFormation(f, pose);
    // z = -80, -60, -100, -1 (at the eye: left out) and 0 (behind it: left out).
    ASSERT_EQ(bobs.size(), 3u);
    EXPECT_FLOAT_EQ(bobs[0].depth, -100.0f);
    EXPECT_FLOAT_EQ(bobs[1].depth, -80.0f);
    EXPECT_FLOAT_EQ(bobs[2].depth, -60.0f);
    EXPECT_EQ(bobs[1].x, 320);
    EXPECT_EQ(bobs[1].y, 240);
    // x = 320 + 10 * 300 / -60.
    EXPECT_EQ(bobs[2].x, 270);
    // An empty formation projects to nothing.
    EXPECT_TRUE(ProjectFormation(SFormation(), pose).empty());
}
