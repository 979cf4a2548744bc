#pragma once
// A bitmap font made by the test: a ".fnt" description and one 8-bit page image, in the
// format the game's fonts come in. Every printable ASCII character is a 6x10 box with a
// hollow middle on an 8-pixel advance, so text has a known width (8 pixels a character)
// and visible pixels, and layouts can be worked out by hand. The font's numbers as the
// game reads them: line height 14, largest glyph height 10, glyphs from 4 pixels above
// the pen's line to 5 below it (smallest y offset -4).

#include <filesystem>
#include <string>

namespace BounzelTest {

struct SFontFixture {
    static constexpr int kAdvance = 8;
    static constexpr int kLineHeight = 14;
    static constexpr int kHeight = 10;
    static constexpr int kSmallestYOffset = -4;
    static constexpr int kFirst = 33;  // '!': the space has an advance but no glyph
    static constexpr int kLast = 126;  // '~'
};

// Writes "<name>.fnt" and "<name>_00.png" into the folder (made when missing). Characters
// listed in leaveOut get no record (no width, nothing drawn). False when a file cannot be
// written.
bool WriteFontFixture(const std::filesystem::path& folder, const std::string& name, const std::string& leaveOut = "");

}  // namespace BounzelTest
