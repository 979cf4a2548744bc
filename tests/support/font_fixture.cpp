#include "support/font_fixture.h"

#include <string>
#include <vector>

#include "foundation/image_test_support.h"
#include "support/scratch_folder.h"

namespace BounzelTest {

bool WriteFontFixture(const std::filesystem::path& folder, const std::string& name, const std::string& leaveOut) {
    // Sixteen glyph cells of 8x12 to a row of the page.
    constexpr int kColumns = 16, kCellWidth = 8, kCellHeight = 12;
    const int count = SFontFixture::kLast - SFontFixture::kFirst + 1;
    const int rows = (count + kColumns - 1) / kColumns;
    ImageTest::SPngLayout page;
    page.width = kColumns * kCellWidth;
    page.height = rows * kCellHeight;
    page.colourType = PNG_COLOR_TYPE_GRAY;
    page.rows.assign(static_cast<size_t>(page.width) * static_cast<size_t>(page.height), 0);

    // Quarter units, as the format keeps them: advance 32 is 8 pixels, line height 56 is
    // 14, base 48 is 12, and a y offset of 8 puts the glyph's top 4 pixels above the pen.
    std::string description = "common LineHeight=56 base=48 scaleW=" + std::to_string(page.width) +
                              " scaleH=" + std::to_string(page.height) + " Pages=1\n";
    description += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=32 page=0\n";
    for (int c = SFontFixture::kFirst; c <= SFontFixture::kLast; ++c) {
        if (leaveOut.find(static_cast<char>(c)) != std::string::npos) continue;
        const int index = c - SFontFixture::kFirst;
        const int x = (index % kColumns) * kCellWidth, y = (index / kColumns) * kCellHeight;
        for (int gy = 0; gy < SFontFixture::kHeight; ++gy)
            for (int gx = 0; gx < 6; ++gx) {
                const bool edge = gx == 0 || gx == 5 || gy == 0 || gy == SFontFixture::kHeight - 1;
                page.rows[static_cast<size_t>((y + gy) * page.width + x + gx)] = edge ? 255 : 60;
            }
        description += "char id=" + std::to_string(c) + " x=" + std::to_string(x) + " y=" + std::to_string(y) +
                       " width=6 height=10 xoffset=0 yoffset=8 xadvance=32 page=0\n";
    }
    const std::vector<uint8_t> png = ImageTest::WritePng(page);
    return WriteTextFile(folder / (name + ".fnt"), description) &&
           WriteTextFile(folder / (name + "_00.png"), std::string(png.begin(), png.end()));
}

}  // namespace BounzelTest
