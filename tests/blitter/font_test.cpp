// Bitmap fonts: the description reader, quarter-unit metrics, pages and drawing.

#include <gtest/gtest.h>

#include <fstream>

#include "../foundation/image_test_support.h"
#include "blitter/font.h"
#include "foundation/drive.h"

using namespace Norv;
using namespace Plimb;

namespace {

// Writes in binary mode so the description reaches the reader with its "\r\n" endings and tab
// untouched; the stream closes at the end of this scope, before any Load reads the file.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// An 8-bit grey page whose every pixel holds the given coverage.
std::vector<uint8_t> GreyPage(int w, int h, uint8_t value) {
    ImageTest::SPngLayout layout;
    layout.width = w;
    layout.height = h;
    layout.colourType = PNG_COLOR_TYPE_GRAY;
    // A grey layout holds one byte per pixel, so w * h copies of value fill every row of the page.
    layout.rows.assign(static_cast<size_t>(w * h), value);
    return ImageTest::WritePng(layout);
}

// Each record tests one case: CRLF and LF endings, a blank line, a tab and repeated spaces, a
// fractional advance, C running past its 16 by 16 page, D lying wholly outside it, E with a
// negative width, F naming page 99 of two, and a kerning line with no id.
const char* kDescription =
    "info face=\"Deja Vu Sans\" size=32\r\n"
    "\r\n"
    "common LineHeight=70 base=32 scaleW=16 scaleH=16 Pages=2\r\n"
    "char id=65 x=0 y=0 width=3 height=2 xoffset=4 yoffset=8 xadvance=10 page=0\r\n"
    "char id=66 x=4 y=0 width=2 height=2 xoffset=-6 yoffset=12 xadvance=14 page=1\r\n"
    "char\tid=32   x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=16.5 page=0\n"
    "char id=233 x=0 y=0 width=1 height=1 xoffset=0 yoffset=8 xadvance=4 page=0\n"
    "char id=67 x=14 y=14 width=5 height=5 xoffset=0 yoffset=8 xadvance=4 page=0\n"
    "char id=68 x=40 y=40 width=2 height=2 xadvance=4 page=0\n"
    "char id=69 x=0 y=0 width=-3 height=2 xadvance=4 page=0\n"
    "char id=70 x=0 y=0 width=2 height=2 xadvance=4 page=99\n"
    "kerning first=65 second=66 amount=-1\n";

class FontTest : public ::testing::Test {
protected:
    // The two pages hold different coverage (255 and 128), so a page's first pixel shows which
    // file was read into it.
    void SetUp() override {
        WriteText(folder.File("title.fnt"), kDescription);
        WriteFile(folder.File("title_00.png"), GreyPage(16, 16, 255));
        WriteFile(folder.File("title_01.png"), GreyPage(16, 16, 128));
    }
    ImageTest::CScratchFolder folder;
};

}  // namespace

TEST_F(FontTest, ReadsQuarterUnitMetricsAndPages) {
    CDiskDrive drive(folder.Path().c_str());
    CFont font;
    ASSERT_TRUE(font.Load(drive, "title"));
    // Line height 70 / 4 = 17, truncated; base 32 / 4 = 8.
    EXPECT_EQ(font.GetLineHeight(), 17);  // 70 / 4
    EXPECT_EQ(font.GetBase(), 8);
    ASSERT_EQ(font.GetPageCount(), 2);
    // Page 1 of "title" is title_01.png, read as coverage.
    ASSERT_NE(font.GetPage(1), nullptr);
    EXPECT_EQ(font.GetPage(1)->GetFormat(), A_8);
    EXPECT_EQ(font.GetPage(1)->GetRow(0)[0], 128);

    const CFont::CGlyph& a = font.GetGlyph('A');
    // Both expected values are the byte with its top bit flipped: 65 + 128 = 193, 233 - 128 = 105.
    EXPECT_EQ(CFont::GlyphIndex('A'), 193);
    EXPECT_EQ(CFont::GlyphIndex(0xE9), 105);
    EXPECT_TRUE(a.present);
    EXPECT_EQ(a.xAdvance, 2);  // ceil(10 / 4 - 0.5)
    EXPECT_EQ(a.xOffset, 1);
    EXPECT_EQ(a.yOffset, 0);   // 8 - 32 / 4
    EXPECT_EQ(a.image.GetWidth(), 3);
    EXPECT_EQ(a.image.GetFormat(), A_8);
    // A's three pixels all have page 0's coverage of 255, so its one row forms a single run.
    EXPECT_EQ(a.mask.GetRunCount(0), 1);
    const CFont::CGlyph& b = font.GetGlyph('B');
    EXPECT_EQ(b.xAdvance, 3);  // ceil(14 / 4 - 0.5)
    EXPECT_EQ(b.xOffset, -1);  // -6 / 4 rounds toward zero
    // The same rule as A: the raw yoffset minus base / 4, 12 - 32 / 4 = 4, the raw value not
    // divided.
    EXPECT_EQ(b.yOffset, 4);
    // B's record says page=1, so its image is a window into the second page, not a copy.
    EXPECT_EQ(b.image.GetParent(), font.GetPage(1));
    EXPECT_EQ(font.GetPage(0)->GetWindowCount(), 3);  // A, 0xE9, and C clipped to its page

    // A space has no rectangle but still moves the pen.
    EXPECT_FALSE(font.GetGlyph(' ').present);
    EXPECT_EQ(font.GetGlyph(' ').xAdvance, 4);  // ceil(4.125 - 0.5)
    EXPECT_TRUE(font.GetGlyph(0xE9).present);
    // C starts at column 14 of a 16-wide page, so only 16 - 14 = 2 of its 5 columns remain.
    EXPECT_EQ(font.GetGlyph('C').image.GetWidth(), 2);
    // D's rectangle at 40,40 lies wholly outside the page, so its window is empty.
    EXPECT_FALSE(font.GetGlyph('D').image.HasPixels());
    EXPECT_FALSE(font.GetGlyph('E').present);
    // Page 99 is past the two loaded pages, so F gets no pixels.
    EXPECT_FALSE(font.GetGlyph('F').image.HasPixels());
    // 5 is C's declared height; its clipped image is only 2 by 2.
    EXPECT_EQ(font.GetLargestHeight(), 5);
    // B's -1 is the only negative offset among the records.
    EXPECT_EQ(font.GetSmallestXOffset(), -1);
    // The kerning record has no id: it addresses byte 0 and leaves it not present.
    EXPECT_FALSE(font.GetGlyph(0).present);

    // A 2, B 3, space 4, A 2: the sum is 11, and the kerning record's -1 between A and B leaves
    // the total unchanged.
    EXPECT_EQ(font.GetTextWidth("AB A"), 2 + 3 + 4 + 2);
    // The extra spacing of 2 follows each glyph, the last included: 2 + 2 + 3 + 2 = 9.
    EXPECT_EQ(font.GetTextWidth("AB", 2), 2 + 2 + 3 + 2);
    EXPECT_EQ(font.GetTextWidth("Az"), 2);  // no record for z: no width
}

TEST_F(FontTest, DrawsThroughTheRendererAndStaysInsideTheClipRectangle) {
    CDiskDrive drive(folder.Path().c_str());
    CFont font;
    ASSERT_TRUE(font.Load(drive, "title"));
    // The clip covers columns 3 to 8 and rows 0 to 5, so only columns decide what is cut.
    CImage dst(20, 6, BGRA_8888);
    const uint32_t background = 0xFF000000;
    dst.Clear(CColour::FromPacked(background));
    dst.SetClipRect(SRect(3, 0, 8, 5));
    // Pens: A at -2 (glyph at -1..1, left of the clip: not drawn), A at 0 (glyph 1..3),
    // A at 2 (3..5), A at 4, A at 6, A at 8 (9..11, right of the clip).
    font.DrawText(dst, -2, 1, 0xFFFFFFFF, "AAAAAAAA");
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inGlyphRows = y >= 1 && y <= 2;
            const bool inClip = x >= 3 && x <= 8;
            const uint32_t p = dst.GetPixel(x, y);
            if (inGlyphRows && inClip)
                EXPECT_EQ(p & 0x00FFFFFF, 0x00FEFEFEu) << x << "," << y;  // (255 x 255) >> 8
            else
                EXPECT_EQ(p, background) << x << "," << y;
        }

    // Centred: (20 - 4) / 2 = 8, so the first A's glyph starts at column 9.
    dst.SetClipRect(dst.GetBounds());
    dst.Clear(CColour::FromPacked(background));
    font.DrawTextCentred(dst, 0, 0xFF0000FF, "AA");
    EXPECT_EQ(dst.GetPixel(8, 0), background);
    // Only the colour's low byte is set besides alpha, so that byte alone carries (255 x 255) >> 8
    // = 0xFE.
    EXPECT_EQ(dst.GetPixel(9, 0) & 0xFF, 0xFEu);
    EXPECT_EQ(dst.GetPixel(13, 1) & 0xFF, 0xFEu);
    EXPECT_EQ(dst.GetPixel(14, 0), background);
}

TEST_F(FontTest, MissingFilesAndDamagedRecords) {
    CDiskDrive drive(folder.Path().c_str());
    CFont missing;
    // No nothing.fnt exists, so Load fails; drawing and measuring on the unloaded font must then
    // do nothing and give 0.
    EXPECT_FALSE(missing.Load(drive, "nothing"));
    CImage dst(8, 8, BGRA_8888);
    dst.Clear(CColour(0, 0, 0, 0));
    missing.DrawText(dst, 0, 0, 0xFFFFFFFF, "AAA");
    EXPECT_EQ(missing.GetTextWidth("AAA"), 0);

    // Without its pages a font loads, and its glyphs draw nothing.
    WriteText(folder.File("nopages.fnt"), "common LineHeight=8 base=0 Pages=1\nchar id=65 width=2 height=2 xadvance=8\n");
    CFont nopages;
    // No nopages_00.png is written, yet Load succeeds; dst was cleared to zero above, so any pixel
    // drawn by A would show in the loop.
    EXPECT_TRUE(nopages.Load(drive, "nopages"));
    nopages.DrawText(dst, 0, 0, 0xFFFFFFFF, "A");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.GetPixel(x, y), 0u);

    // Each description damages a different part: huge or negative page counts, numbers beyond int
    // or double range, nan, unbalanced quotes, a repeated common line, and control bytes in keys
    // and values.
    const char* damaged[] = {
        "common Pages=100000000\nchar id=65 width=4 height=4 page=5000\n",
        "common Pages=-4 LineHeight=-99999999999999999999\n",
        "char id=99999999999 width=99999999999 height=2 xadvance=1e308 page=0\n",
        "char id=-129 x=-5 y=-5 width=3 height=3 xadvance=nan\n",
        "char \"id=65 width=3\" \"height=3\n",
        "common Pages=1\ncommon Pages=1\nchar id=65 x=2 y=2 width=3 height=3 page=0\n",
        "\x01\x02\x03=\x04 = == \"\"\"\n",
    };
    for (const char* text : damaged) {
        WriteText(folder.File("bad.fnt"), text);
        // Each pass rewrites a 4 by 4 page 0 so that records naming page 0 have pixels to cut
        // from.
        WriteFile(folder.File("bad_00.png"), GreyPage(4, 4, 200));
        CFont font;
        EXPECT_TRUE(font.Load(drive, "bad")) << text;
        EXPECT_LE(font.GetPageCount(), CFont::kMaxPages);
        // These draws have no expectations: each must only complete on whatever glyphs the damaged
        // description left, off-image pens and a byte with no record included.
        font.DrawText(dst, -3, -3, 0xFFFFFFFF, "ABC\xE9 z", 1, 128, 1);
        font.DrawTextCentred(dst, 2, 0xFFFFFFFF, "AAAA", 2, 255, -1);
    }
}
