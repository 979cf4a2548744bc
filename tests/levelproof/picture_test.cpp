// Pictures: the level file a picture makes, what is refused, and the shipped levels
// still being what their pictures say.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "picture.h"

using Bounzel::ConvertPicture;

namespace {

namespace fs = std::filesystem;

// A picture of 24 rows; `rows` go on top, the rest is blank.
std::string Picture(const std::string& header, std::vector<std::string> rows) {
    // Missing rows become blank, and each row is padded with dots to 32 cells, so a test names
    // only its top rows.
    rows.resize(24);
    std::string text = header + "----\n";
    for (std::string r : rows) {
        r.resize(32, '.');
        text += r + "\n";
    }
    return text;
}

// Read in binary, so the comparison with a shipped level is byte for byte.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Row N of the grid becomes entry #N, counting from 0; rows of dots are left out and trailing dots
// are dropped, so row 1 gives six cells. Each ball line places a ball by column and row on an "o",
// and its settings go into that cell after real newlines; a speed of 02 comes out as 2. The "; a
// note" line is skipped, "scroll" is written as "scroll text", and quotes and "|" in a value get a
// backslash.
TEST(Picture, MakesTheLevelFile) {
    std::string level, error;
    ASSERT_TRUE(ConvertPicture(Picture("title: A \"B\" | C\n; a note\nauthor: Us\nscroll: Go!\n"
                                       "ball: 1 1 right 3 suspended\nball: 3 2 up 02\n",
                                       {"", "#o.p/\\", "...o..", "", "ab^<>v-+"}),
                               level, error))
        << error;
    EXPECT_EQ(level,
              "properties=\n{\n"
              "\t\"title\"= \"A \\\"B\\\" \\| C\"\n"
              "\t\"author\"= \"Us\"\n"
              "\t\"scroll text\"= \"Go!\"\n"
              "}\nmap=\n{\n\trows=\n\t{\n"
              "\t\t#1= \"block1,ball:direction right\nspeed 3\nsuspended yes,_,pill,fixed mirror b,fixed mirror a\"\n"
              "\t\t#2= \"_,_,_,ball:direction up\nspeed 2\"\n"
              "\t\t#4= \"mirror a,mirror b,up,left,right,down,slowdown,speedup\"\n"
              "\t}\n}\n");
}

// Columns and rows in the errors count from 0: the Q in "..Q" on the second row is column 2, row
// 1.
TEST(Picture, RefusesWhatIsWrongAndSaysWhere) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Picture("", {"", "..Q"}), "unknown cell \"Q\" at column 2, row 1"},
        {Picture("ball: 4 4 left 2\n", {""}), "ball at (4, 4) is not on an \"o\""},
        {Picture("", {"", "", ".o"}), "\"o\" without a ball line at column 1, row 2"},
        {Picture("ball: 1 1 left\n", {"", ".o"}), "is not \"X Y DIRECTION SPEED"},
        {Picture("title A\n", {""}), "header line 1"},
        {"title: A\n" + std::string(32, '.') + "\n", "no \"----\""},
        {"----\n" + std::string(32, '.') + "\n", "24 rows of 32 cells"},
    };
    for (const auto& [picture, why] : cases) {
        // The "unchanged" value checks that a refused picture leaves the output level as it was.
        std::string level = "unchanged", error;
        EXPECT_FALSE(ConvertPicture(picture, level, error)) << why;
        EXPECT_NE(error.find(why), std::string::npos) << error;
        EXPECT_EQ(level, "unchanged");
    }
}

// Every level of data/levels that has a picture among the sources is that picture's level
// file, byte for byte: a picture edited without remaking the packs shows here.
TEST(Picture, ShippedLevelsAreTheirPictures) {
    // Requiring at least ten comparisons stops an empty or wrong sources folder from passing.
    int compared = 0;
    // Each folder under LEVELPROOF_SOURCES is a pack, and its X.picture must match X.bzlevel in
    // the pack folder of the same name under BOUNZEL_LEVELS.
    for (const auto& pack : fs::directory_iterator(LEVELPROOF_SOURCES)) {
        if (!pack.is_directory()) continue;
        for (const auto& entry : fs::directory_iterator(pack.path())) {
            if (entry.path().extension() != ".picture") continue;
            SCOPED_TRACE(entry.path().string());
            const fs::path shipped =
                fs::path(BOUNZEL_LEVELS) / pack.path().filename() / (entry.path().stem().string() + ".bzlevel");
            // Stops the test at the first missing level, before ReadFile is asked for a file that
            // is not there.
            ASSERT_TRUE(fs::exists(shipped)) << "not made: " << shipped;
            std::string level, error;
            ASSERT_TRUE(ConvertPicture(ReadFile(entry.path()), level, error)) << error;
            EXPECT_EQ(level, ReadFile(shipped));
            ++compared;
        }
    }
    EXPECT_GE(compared, 10);
}
