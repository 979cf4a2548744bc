// Image codecs: the registry, each codec's formats and orders, saving, and damaged files.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>

#include "foundation/image.h"
#include "foundation/image_codecs.h"
#include "image_test_support.h"

using namespace Norv;
using ImageTest::MemoryFile;
using ImageTest::SPngLayout;
using ImageTest::WritePng;

namespace {

// Writes x little-endian, as TGA and BMP headers store it. For example, 0x1234 puts 0x34 at v[at]
// and 0x12 at v[at+1].
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
    v[at] = static_cast<uint8_t>(x);
    v[at + 1] = static_cast<uint8_t>(x >> 8);
}
// Writes four bytes, lowest first. For example, 54 becomes 36 00 00 00.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// An uncompressed true-colour TGA of 24-bit pixels given top row first.
std::vector<uint8_t> MakeTga24(int w, int h, const std::vector<uint32_t>& topDownPixels, bool storeTopDown) {
    // Builds an 18-byte header. Byte 2 is image type 2, bytes 12 and 14 hold width and height,
    // byte 16 the bits per pixel, and bit 0x20 of byte 17 marks rows stored top first.
    std::vector<uint8_t> f(18, 0);
    // Because byte 0 is 3, the three bytes 'a', 'b', 'c' follow the header, and a reader must skip
    // them before the pixels.
    f[0] = 3;  // identification field, skipped
    f[2] = 2;
    Put16(f, 12, static_cast<uint16_t>(w));
    Put16(f, 14, static_cast<uint16_t>(h));
    f[16] = 24;
    f[17] = storeTopDown ? 0x20 : 0;
    f.insert(f.end(), {'a', 'b', 'c'});
    for (int i = 0; i < h; ++i) {
        // Stored bottom up, file row i holds image row h-1-i. With h = 2, the first file row is
        // image row 1.
        const int y = storeTopDown ? i : h - 1 - i;
        for (int x = 0; x < w; ++x) {
            uint32_t c = topDownPixels[y * w + x];
            // Each pixel is stored blue, green, red, so 0x112233 is written as 33 22 11.
            f.insert(f.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
        }
    }
    return f;
}

// An uncompressed true-colour TGA, top row first, from raw pixel bytes.
std::vector<uint8_t> MakeTga(int w, int h, int bits, uint8_t descriptor, const std::vector<uint8_t>& pixels) {
    // The caller's descriptor bits are ORed with 0x20, so rows are always top first. The pixel
    // bytes go in unchanged, so they must already be w*h*bits/8 long.
    std::vector<uint8_t> f(18, 0);
    f[2] = 2;
    Put16(f, 12, static_cast<uint16_t>(w));
    Put16(f, 14, static_cast<uint16_t>(h));
    f[16] = static_cast<uint8_t>(bits);
    f[17] = static_cast<uint8_t>(0x20 | descriptor);
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

// A 32-bit BMP (rows bottom up, never padded at 4 bytes a pixel) from raw pixel bytes
// given top row first.
std::vector<uint8_t> MakeBmp32(int w, int h, const std::vector<uint8_t>& topDownPixels) {
    // 54 bytes are a 14-byte file header plus a 40-byte info header. The compression field at
    // offset 30 stays 0.
    std::vector<uint8_t> f(54, 0);
    f[0] = 0x42;
    f[1] = 0x4D;
    Put32(f, 2, static_cast<uint32_t>(54 + topDownPixels.size()));
    Put32(f, 10, 54);
    Put32(f, 14, 40);
    Put32(f, 18, static_cast<uint32_t>(w));
    Put32(f, 22, static_cast<uint32_t>(h));
    Put16(f, 26, 1);
    Put16(f, 28, 32);
    // Copies rows last to first, w*4 bytes each. With w = 2 and h = 2, source bytes 8..15 go
    // first, then 0..7.
    for (int y = h - 1; y >= 0; --y)
        f.insert(f.end(), topDownPixels.begin() + y * w * 4, topDownPixels.begin() + (y + 1) * w * 4);
    return f;
}

// The codec is chosen from the extension in name. A failed save is recorded as a test failure, but
// whatever bytes were written are still returned.
std::vector<uint8_t> SaveToMemory(CImage& image, const char* name) {
    CMemFile out(name, kModeReadWriteNew);
    EXPECT_TRUE(image.Save(out)) << name << " error " << image.GetError();
    return out.GetData();
}

// A fixed seed gives the same pixels on every run. Full 32-bit values, alpha included, are passed
// to SetPixel, and each format keeps what it can.
void FillRandom(CImage& img, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) img.SetPixel(x, y, rng());
}

// Compares the 32-bit colours that GetPixel returns, not the stored bytes, so images stored in
// different formats can still match.
bool SamePixels(const CImage& a, const CImage& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

// A PNG made of hand-written chunks, for headers libpng would never write.
std::vector<uint8_t> PngFromChunks(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
    // After the eight-byte signature, each chunk is a big-endian length, a four-letter type, the
    // data, and a big-endian CRC.
    std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const auto& [type, data] : chunks) {
        const uint32_t n = static_cast<uint32_t>(data.size());
        f.insert(f.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n)});
        std::vector<uint8_t> body(type.begin(), type.end());
        body.insert(body.end(), data.begin(), data.end());
        // zlib's crc32, started from 0, covers the type and the data but not the length.
        uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
        f.insert(f.end(), body.begin(), body.end());
        f.insert(f.end(), {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                           static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)});
    }
    return f;
}

// The 13 IHDR data bytes are big-endian width and height, bit depth and colour type, then
// compression, filter and interlace all 0. For example, 20000 is stored as 00 00 4E 20.
std::vector<uint8_t> Ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType) {
    return {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(w),       static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
            static_cast<uint8_t>(h >> 8),  static_cast<uint8_t>(h),       depth,
            colourType,                    0,                             0,
            0};
}

}  // namespace

TEST(ImageCodecs, RegistryPicksTheCodecByLowerCaseExtension) {
    EXPECT_NE(dynamic_cast<CImageCodecTga*>(CImage::FindCodec("tga")), nullptr);
    EXPECT_NE(dynamic_cast<CImageCodecJpg*>(CImage::FindCodec("jpe")), nullptr);
    EXPECT_NE(dynamic_cast<CImageCodecJpg*>(CImage::FindCodec("jpeg")), nullptr);
    EXPECT_NE(dynamic_cast<CImageCodecBmp*>(CImage::FindCodec("bmp")), nullptr);
    // FindCodec("jpg") is cast without a check, so the jpg entry is assumed to be a
    // CImageCodecJpg; its default quality is 80.
    EXPECT_EQ(static_cast<CImageCodecJpg*>(CImage::FindCodec("jpg"))->GetQuality(), 80);

    SPngLayout layout;
    layout.width = 2;
    layout.height = 1;
    // Two RGBA pixels; the second, 4,5,6,128, reads back as 0x80040506, with alpha in the top byte
    // followed by red, green and blue.
    layout.rows = {1, 2, 3, 255, 4, 5, 6, 128};
    // The dot in "dir.v2" is in the directory name, and the extension "PNG" is upper case; the
    // load still succeeds, so the codec is found from the file name's own extension.
    auto file = MemoryFile("dir.v2/picture.PNG", WritePng(layout));
    CImage img;
    ASSERT_TRUE(img.Load(file));
    EXPECT_EQ(img.GetFormat(), RGBA_8888);
    EXPECT_EQ(img.GetPixel(1, 0), 0x80040506u);

    CImage noDot;
    auto bare = MemoryFile("dir.v2/picture", WritePng(layout));
    // With no dot in the file name, both loading and saving fail with kErrorNotPossible, and
    // "v2/picture" is not taken as an extension.
    EXPECT_FALSE(noDot.Load(bare));
    EXPECT_EQ(noDot.GetError(), CImage::kErrorNotPossible);
    EXPECT_FALSE(img.Save(bare));
    EXPECT_EQ(img.GetError(), CImage::kErrorNotPossible);

    // The file is empty, yet the error is kErrorNoCodec rather than kErrorRead, so the missing
    // codec is reported before any read.
    auto unknown = MemoryFile("picture.gif", {});
    EXPECT_FALSE(noDot.Load(unknown));
    EXPECT_EQ(noDot.GetError(), CImage::kErrorNoCodec);

    CMemFile png("shot.png", kModeReadWriteNew);
    // PNG files load, but saving to .png fails with kErrorNoCodec.
    EXPECT_FALSE(img.Save(png));
    EXPECT_EQ(img.GetError(), CImage::kErrorNoCodec);

    CNullFile closed;
    // A CNullFile gives kErrorRead for Save as well as for Load.
    EXPECT_FALSE(img.Load(closed));
    EXPECT_EQ(img.GetError(), CImage::kErrorRead);
    EXPECT_FALSE(img.Save(closed));
    EXPECT_EQ(img.GetError(), CImage::kErrorRead);

    CImage empty;
    CMemFile bmp("empty.bmp", kModeReadWriteNew);
    // An image with no pixels cannot be saved, whatever its codec.
    EXPECT_FALSE(empty.Save(bmp));
    EXPECT_EQ(empty.GetError(), CImage::kErrorNoPixels);
}

TEST(ImageCodecs, TgaRowOrdersAndColourMaps) {
    std::vector<uint32_t> pixels = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203};
    auto bottomUp = MemoryFile("a.tga", MakeTga24(3, 2, pixels, false));
    auto topDown = MemoryFile("b.tga", MakeTga24(3, 2, pixels, true));
    CImage a, b;
    ASSERT_TRUE(a.Load(bottomUp));
    ASSERT_TRUE(b.Load(topDown));
    EXPECT_EQ(a.GetFormat(), BGR_888);
    EXPECT_TRUE(SamePixels(a, b));
    // Pixel (2,1) is the last of the six, 0x010203; a 24-bit file has no alpha, so it reads back
    // opaque.
    EXPECT_EQ(a.GetPixel(2, 1), 0xFF010203u);

    // Type 1: 8-bit indices into a colour map of 16-bit entries starting at entry 2.
    std::vector<uint8_t> f(18, 0);
    // Byte 1 says a colour map is present and byte 2 gives type 1. Bytes 3-4 make the first map
    // entry 2, bytes 5-6 give the map two entries, and byte 7 makes each entry 16 bits, so the
    // pixel indices 2 and 3 pick the two map entries.
    f[1] = 1;
    f[2] = 1;
    Put16(f, 3, 2);
    Put16(f, 5, 2);
    f[7] = 16;
    Put16(f, 12, 2);
    Put16(f, 14, 1);
    f[16] = 8;
    f[17] = 0x20;
    // 0x7C00 is full red in 5-5-5 with the top bit clear, and 0x801F is full blue with the top bit
    // set.
    f.insert(f.end(), {0x00, 0x7C, 0x1F, 0x80});  // red (no alpha bit), blue with alpha bit
    f.insert(f.end(), {2, 3});
    auto mapped = MemoryFile("m.tga", f);
    CImage m;
    ASSERT_TRUE(m.Load(mapped));
    EXPECT_EQ(m.GetFormat(), Index_8);
    // Red reads with alpha 0: the blue entry sets its alpha bit, so the bit is honoured for every
    // entry.
    EXPECT_EQ(m.GetPixel(0, 0), 0x00FF0000u);
    EXPECT_EQ(m.GetPixel(1, 0), 0xFF0000FFu);

    // Saving and loading again gives the same pixels, indexed or not.
    for (int format : {Index_8, BGRA_8888, BGR_888, BGRA_5551_REV}) {
        CImage src(5, 3, format);
        if (format == Index_8) src.SetGreyscalePalette();
        FillRandom(src, 11);
        auto bytes = SaveToMemory(src, "round.tga");
        auto file = MemoryFile("round.tga", bytes);
        CImage back;
        ASSERT_TRUE(back.Load(file)) << PixelFormatName(format);
        EXPECT_TRUE(SamePixels(src, back)) << PixelFormatName(format);
    }
}

TEST(ImageCodecs, BmpRowsArePaddedToFourBytes) {
    CImage src(3, 2, BGRA_8888);
    FillRandom(src, 3);
    auto bytes = SaveToMemory(src, "shot.bmp");
    // Three 24-bit pixels make 9 bytes, padded to 12; two rows give 24, after the 54-byte header.
    // BGRA is saved without its alpha.
    ASSERT_EQ(bytes.size(), 54u + 12u * 2u);  // 9 data bytes and 3 padding bytes a row
    EXPECT_EQ(bytes[0], 0x42);
    EXPECT_EQ(bytes[1], 0x4D);
    EXPECT_EQ(bytes[28], 24);  // bits per pixel
    EXPECT_EQ(bytes[10], 54);  // pixel offset
    EXPECT_EQ(bytes[38], 0x13);  // 2835 pixels per metre
    EXPECT_EQ(bytes[39], 0x0B);
    for (int pad = 0; pad < 3; ++pad) EXPECT_EQ(bytes[54 + 9 + pad], 0);
    // Bottom row first: the first pixel in the file is the source's (0, 1).
    const uint32_t bottomLeft = src.GetPixel(0, 1);
    // Bytes are stored blue first, so byte 54 is the low byte of GetPixel's value and byte 56 is
    // bits 16 to 23, the red.
    EXPECT_EQ(bytes[54], bottomLeft & 0xFF);
    EXPECT_EQ(bytes[56], (bottomLeft >> 16) & 0xFF);

    auto file = MemoryFile("shot.bmp", bytes);
    CImage back;
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(back.GetFormat(), BGR_888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(back.GetPixel(x, y), src.GetPixel(x, y) | 0xFF000000u);

    // Eight-bit images carry their 1024-byte palette.
    CImage idx(5, 1, Index_8);
    idx.SetGreyscalePalette();
    FillRandom(idx, 5);
    auto ib = SaveToMemory(idx, "idx.bmp");
    // 256 palette entries of 4 bytes make 1024, and 5 index bytes are padded to 8. The pixel
    // offset is 54 + 1024 = 1078, and offset 46 gives the colours used, 256.
    ASSERT_EQ(ib.size(), 54u + 1024u + 8u);
    EXPECT_EQ(ib[10] | (ib[11] << 8), 1078);
    EXPECT_EQ(ib[46] | (ib[47] << 8), 256);
    auto ifile = MemoryFile("idx.bmp", ib);
    CImage iback;
    ASSERT_TRUE(iback.Load(ifile));
    EXPECT_EQ(iback.GetFormat(), Index_8);
    // Compares raw indices through GetRow, since the palette round trip is what is under test.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(iback.GetRow(0)[x], idx.GetRow(0)[x]);

    // 16-bit files are 5-5-5; negative heights are stored top row first.
    std::vector<uint8_t> f(54 + 4, 0);
    f[0] = 0x42;
    f[1] = 0x4D;
    Put32(f, 10, 54);
    Put32(f, 14, 40);
    Put32(f, 18, 1);
    // A height of -1 (0xFFFFFFFF) means one row stored top first. A 16-bit pixel takes 2 bytes,
    // and its row is padded to 4, hence 54 + 4.
    Put32(f, 22, static_cast<uint32_t>(-1));
    f[28] = 16;
    Put16(f, 54, 0x7C00);
    auto f16 = MemoryFile("red.bmp", f);
    CImage red;
    ASSERT_TRUE(red.Load(f16));
    EXPECT_EQ(red.GetFormat(), RGB_555_REV);
    EXPECT_EQ(red.GetPixel(0, 0), 0xFFFF0000u);
}

TEST(ImageCodecs, PngTransformationsAndStoredFormats) {
    // 16-bit RGB is stripped to 8 bits, and the blue-first swap is applied when asked.
    SPngLayout rgb16;
    rgb16.width = 1;
    rgb16.height = 1;
    rgb16.colourType = PNG_COLOR_TYPE_RGB;
    rgb16.depth = 16;
    // 16-bit samples are big-endian, so the high bytes 0x12, 0x34 and 0x56 are what remain after
    // stripping to 8 bits.
    rgb16.rows = {0x12, 0x00, 0x34, 0x00, 0x56, 0x00};
    auto f1 = MemoryFile("a.png", WritePng(rgb16));
    CImage a;
    ASSERT_TRUE(a.Load(f1));
    EXPECT_EQ(a.GetFormat(), RGB_888);
    EXPECT_EQ(a.GetPixel(0, 0), 0xFF123456u);
    auto f1b = MemoryFile("a.png", WritePng(rgb16));
    CImage swapped;
    ASSERT_TRUE(swapped.Load(f1b, BGR_888));
    EXPECT_EQ(swapped.GetFormat(), BGR_888);
    // Stored blue first, so the first byte is 0x56, while GetPixel still reports the same colour.
    EXPECT_EQ(swapped.GetRow(0)[0], 0x56);
    EXPECT_EQ(swapped.GetPixel(0, 0), 0xFF123456u);

    // One-bit grey is expanded to full 8-bit greys; interlacing is undone.
    SPngLayout grey;
    grey.width = 10;
    grey.height = 3;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    grey.depth = 1;
    grey.interlaced = true;
    // Ten 1-bit pixels need two bytes a row. Row 0, 10100000 01000000, sets pixels 0, 2 and 9. Row
    // 1 is all 0, and row 2, 0xFF 0xC0, sets all ten. Each set bit becomes 255.
    grey.rows = {0b10100000, 0b01000000, 0, 0, 0xFF, 0xC0};
    auto f2 = MemoryFile("g.png", WritePng(grey));
    CImage g;
    ASSERT_TRUE(g.Load(f2));
    EXPECT_EQ(g.GetFormat(), L_8);
    EXPECT_EQ(g.GetRow(0)[0], 255);
    EXPECT_EQ(g.GetRow(0)[1], 0);
    EXPECT_EQ(g.GetRow(0)[2], 255);
    EXPECT_EQ(g.GetRow(0)[9], 255);
    EXPECT_EQ(g.GetRow(1)[5], 0);
    EXPECT_EQ(g.GetRow(2)[9], 255);

    // Four-bit palette images stay indexed, with the palette's colours.
    SPngLayout pal;
    pal.width = 3;
    pal.height = 1;
    pal.colourType = PNG_COLOR_TYPE_PALETTE;
    pal.depth = 4;
    pal.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // Byte 0x21 gives pixel 0 index 2 and pixel 1 index 1, and the next byte gives pixel 2 index
    // 0. Entry 1, (40,50,60), reads as 0xFF28323C.
    pal.rows = {0x21, 0x00};
    auto f3 = MemoryFile("p.png", WritePng(pal));
    CImage p;
    ASSERT_TRUE(p.Load(f3));
    EXPECT_EQ(p.GetFormat(), Index_8);
    EXPECT_EQ(p.GetRow(0)[0], 2);
    EXPECT_EQ(p.GetPixel(1, 0), 0xFF28323Cu);
    // Palette entries beyond the file's three read as all zero, alpha included.
    EXPECT_EQ(p.GetPalette()[3], CColour(0, 0, 0, 0));

    // Grey with alpha keeps its grey and its alpha apart.
    SPngLayout ga;
    ga.width = 1;
    ga.height = 1;
    ga.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    ga.rows = {200, 50};
    auto f4 = MemoryFile("ga.png", WritePng(ga));
    CImage l;
    ASSERT_TRUE(l.Load(f4));
    EXPECT_EQ(l.GetFormat(), LA_88);
    // Grey 200 (0xC8) is repeated in red, green and blue, with alpha 50 (0x32) on top.
    EXPECT_EQ(l.GetPixel(0, 0), 0x32C8C8C8u);

    // Loading with a format converts afterwards.
    auto f5 = MemoryFile("ga.png", WritePng(ga));
    CImage conv;
    // The requested BGRA_8888 is applied after decoding, and the colour is unchanged.
    ASSERT_TRUE(conv.Load(f5, BGRA_8888));
    EXPECT_EQ(conv.GetFormat(), BGRA_8888);
    EXPECT_EQ(conv.GetPixel(0, 0), 0x32C8C8C8u);
}

TEST(ImageCodecs, AlphaThatNoPixelUsesReadsAsOpaque) {
    // Most programs write a 32-bit BMP's fourth byte and a 16-bit TGA's top bit as 0;
    // read as alpha, the whole picture would vanish. Where some pixel has alpha, it counts.
    struct SCase {
        const char* what;
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"32-bit BMP without alpha", "a.bmp", MakeBmp32(2, 2, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}),
         {0xFF030201u, 0xFF060504u, 0xFF090807u, 0xFF0C0B0Au}},
        {"32-bit BMP with some alpha", "b.bmp", MakeBmp32(2, 1, {1, 2, 3, 0, 4, 5, 6, 0x80}),
         {0x00030201u, 0x80060504u}},
        {"16-bit TGA without alpha", "c.tga", MakeTga(2, 1, 16, 0, {0x00, 0x7C, 0x1F, 0x00}),
         {0xFFFF0000u, 0xFF0000FFu}},
        {"16-bit TGA declaring an alpha bit that no pixel sets", "d.tga", MakeTga(2, 1, 16, 1, {0x00, 0x7C, 0x1F, 0x00}),
         {0xFFFF0000u, 0xFF0000FFu}},
        {"16-bit TGA with some alpha", "e.tga", MakeTga(2, 1, 16, 1, {0x00, 0xFC, 0x1F, 0x00}),
         {0xFFFF0000u, 0x000000FFu}},
        {"32-bit TGA declaring no alpha bits", "f.tga", MakeTga(1, 1, 32, 0, {1, 2, 3, 0}), {0xFF030201u}},
        // The game writes its 32-bit TGA files with eight alpha bits: a frame that is
        // transparent all over stays so.
        {"32-bit TGA declaring eight alpha bits", "g.tga", MakeTga(1, 1, 32, 8, {1, 2, 3, 0}), {0x00030201u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = MemoryFile(c.name, c.file);
        CImage img;
        ASSERT_TRUE(img.Load(file));
        // Checks there is one expected colour per pixel before the loop indexes the list.
        ASSERT_EQ(static_cast<size_t>(img.GetWidth() * img.GetHeight()), c.expected.size());
        for (int i = 0; i < static_cast<int>(c.expected.size()); ++i)
            EXPECT_EQ(img.GetPixel(i % img.GetWidth(), i / img.GetWidth()), c.expected[static_cast<size_t>(i)]) << i;
        // Read into an image of another size and format (through a temporary image), the
        // same alpha arrives.
        auto again = MemoryFile(c.name, c.file);
        // Loading into a 1x1 RGBA image keeps that size, so only pixel (0,0) can be checked.
        CImage existing(1, 1, RGBA_8888);
        ASSERT_TRUE(existing.Load(again));
        EXPECT_EQ(existing.GetPixel(0, 0), c.expected[0]);
    }
}

TEST(ImageCodecs, PngTransparencyChunkGivesAlpha) {
    SPngLayout palette;
    palette.width = 3;
    palette.height = 1;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // Index 0 becomes fully transparent and index 1 half transparent (128), while index 2, having
    // no entry, stays opaque.
    palette.paletteAlpha = {0, 128};  // entries past the list stay opaque
    palette.rows = {0, 1, 2};

    // One row in which one grey or colour value is marked see-through.
    auto keyed = [](int colourType, int depth, int width, std::vector<uint8_t> row, png_color_16 key) {
        SPngLayout layout;
        layout.width = width;
        layout.height = 1;
        layout.colourType = colourType;
        layout.depth = depth;
        layout.keyed = true;
        layout.key = key;
        layout.rows = std::move(row);
        return layout;
    };
    // png_color_16 fields are index, red, green, blue, gray, so this key is grey 200, and the
    // first pixel, 200, becomes transparent.
    const SPngLayout grey = keyed(PNG_COLOR_TYPE_GRAY, 8, 2, {200, 100}, {0, 0, 0, 0, 200});
    // One-bit grey: the key is a one-bit value too.
    const SPngLayout bits = keyed(PNG_COLOR_TYPE_GRAY, 1, 2, {0b01000000}, {0, 0, 0, 0, 0});
    // The key is 10,20,30, so the first pixel is transparent, and the second, differing only in
    // blue 31, stays opaque.
    const SPngLayout rgb = keyed(PNG_COLOR_TYPE_RGB, 8, 2, {10, 20, 30, 10, 20, 31}, {0, 10, 20, 30, 0});

    struct SCase {
        const char* what;
        // Holds a reference to the layouts declared above, which outlive the loop.
        const SPngLayout& layout;
        EPixelFormat stored;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"palette", palette, Index_8, {0x000A141Eu, 0x8028323Cu, 0xFF46505Au}},
        {"grey", grey, LA_88, {0x00C8C8C8u, 0xFF646464u}},
        {"one-bit grey", bits, LA_88, {0x00000000u, 0xFFFFFFFFu}},
        {"colour", rgb, RGBA_8888, {0x000A141Eu, 0xFF0A141Fu}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same bytes are loaded twice, once as stored and once converted to BGRA_8888, and
        // both must give the expected colours.
        const std::vector<uint8_t> bytes = WritePng(c.layout);
        auto file = MemoryFile("t.png", bytes);
        CImage img;
        ASSERT_TRUE(img.Load(file));
        EXPECT_EQ(img.GetFormat(), c.stored);
        // As the sprites load their frames, too.
        auto again = MemoryFile("t.png", bytes);
        CImage frame;
        ASSERT_TRUE(frame.Load(again, BGRA_8888));
        for (int x = 0; x < c.layout.width; ++x) {
            EXPECT_EQ(img.GetPixel(x, 0), c.expected[static_cast<size_t>(x)]) << x;
            EXPECT_EQ(frame.GetPixel(x, 0), c.expected[static_cast<size_t>(x)]) << x;
        }
    }
}

// A 2x2 source goes into a 3x1 target: only the overlapping row is copied, and pixel (2,0),
// outside the source, keeps its cleared black.
TEST(ImageCodecs, LoadingIntoAnExistingImageKeepsItsSizeAndFormat) {
    std::vector<uint32_t> pixels = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    auto file = MemoryFile("x.tga", MakeTga24(2, 2, pixels, true));
    CImage target(3, 1, RGB_565_REV);
    target.Clear(CColour(0, 0, 0));
    ASSERT_TRUE(target.Load(file));
    EXPECT_EQ(target.GetWidth(), 3);
    EXPECT_EQ(target.GetHeight(), 1);
    EXPECT_EQ(target.GetFormat(), RGB_565_REV);
    // A one-pixel RGB_565_REV image shows what 0x405060 turns into after 5-6-5 rounding, so the
    // comparison does not depend on the lost bits.
    CImage one(1, 1, RGB_565_REV);
    one.SetPixel(0, 0, 0xFF405060);
    EXPECT_EQ(target.GetPixel(1, 0), one.GetPixel(0, 0));
    EXPECT_EQ(target.GetPixel(2, 0), 0xFF000000u);

    // With recreate the file's own size and format win.
    auto again = MemoryFile("x.tga", MakeTga24(2, 2, pixels, true));
    // With the last argument true, the image is rebuilt at the file's 2x2 size and stored format.
    ASSERT_TRUE(target.Load(again, kPixelFormatAsStored, true));
    EXPECT_EQ(target.GetWidth(), 2);
    EXPECT_EQ(target.GetFormat(), BGR_888);
}

TEST(ImageCodecs, JpegSavesThroughAnRgbCopyAndLoadsBack) {
    CImage src(16, 8, BGRA_8888);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) src.SetPixel(x, y, x < 8 ? 0xFFC01010u : 0xFF1010C0u);
    auto bytes = SaveToMemory(src, "pic.jpg");
    // Saving as JPEG leaves the source in its own format.
    EXPECT_EQ(src.GetFormat(), BGRA_8888);
    ASSERT_GT(bytes.size(), 100u);
    auto file = MemoryFile("pic.jpg", bytes);
    CImage back;
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(back.GetFormat(), RGB_888);
    const uint32_t left = back.GetPixel(2, 4), right = back.GetPixel(13, 4);
    // JPEG is lossy, so each channel is allowed 12 either side of its expected value.
    EXPECT_NEAR(static_cast<int>((left >> 16) & 0xFF), 0xC0, 12);
    EXPECT_NEAR(static_cast<int>(right & 0xFF), 0xC0, 12);
    EXPECT_NEAR(static_cast<int>((right >> 16) & 0xFF), 0x10, 12);
}

TEST(ImageCodecs, DamagedFilesFailCleanly) {
    // Every prefix of a good file of each codec: refused or loaded, never more.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> good;
    good.emplace_back("t.tga", MakeTga24(5, 4, std::vector<uint32_t>(20, 0x123456), false));
    {
        CImage img(5, 4, BGRA_8888);
        FillRandom(img, 1);
        good.emplace_back("b.bmp", SaveToMemory(img, "b.bmp"));
        good.emplace_back("j.jpg", SaveToMemory(img, "j.jpg"));
        SPngLayout layout;
        layout.width = 5;
        layout.height = 4;
        layout.rows.assign(5 * 4 * 4, 0x5A);
        good.emplace_back("p.png", WritePng(layout));
    }
    for (const auto& [name, bytes] : good) {
        // Every length from 0 up to one byte short must fail with kErrorRead, and the whole file
        // must then load.
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
            auto file = MemoryFile(name, cut);
            CImage img;
            EXPECT_FALSE(img.Load(file)) << name << " cut at " << n;
            EXPECT_EQ(img.GetError(), CImage::kErrorRead);
        }
        auto whole = MemoryFile(name, bytes);
        CImage img;
        EXPECT_TRUE(img.Load(whole)) << name;
    }

    // Headers that lie.
    auto tga = MakeTga24(2, 2, {1, 2, 3, 4}, true);
    // good[1] is the BMP saved above.
    auto bmp = good[1].second;
    struct SCase {
        const char* what;
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<SCase> cases;
    {
        auto f = tga;
        Put16(f, 12, 0);
        cases.push_back({"zero width", "a.tga", f});
    }
    {
        auto f = tga;
        Put16(f, 12, 20000);
        cases.push_back({"too wide", "a.tga", f});
    }
    {
        auto f = tga;
        f[2] = 10;
        cases.push_back({"run-length TGA", "a.tga", f});
    }
    {
        // A map starting at entry 200 with 100 entries would reach entry 300, past 256.
        auto f = tga;
        f[1] = 1;
        f[2] = 1;
        f[16] = 8;
        Put16(f, 3, 200);
        Put16(f, 5, 100);
        f[7] = 24;
        cases.push_back({"colour map past 256", "a.tga", f});
    }
    {
        auto f = bmp;
        Put32(f, 18, 30000);
        cases.push_back({"too wide", "a.bmp", f});
    }
    {
        auto f = bmp;
        Put32(f, 18, 0);
        cases.push_back({"zero width", "a.bmp", f});
    }
    {
        auto f = bmp;
        // 0x80000000 read as a signed 32-bit height is the most negative value, whose magnitude
        // has no positive 32-bit form.
        Put32(f, 22, 0x80000000u);
        cases.push_back({"most negative height", "a.bmp", f});
    }
    {
        auto f = bmp;
        Put32(f, 10, 1000);
        cases.push_back({"pixel offset past the end", "a.bmp", f});
    }
    {
        auto f = bmp;
        f[28] = 8;
        // An 8-bit BMP claiming 300 palette colours, more than 8 bits can index.
        Put32(f, 46, 300);
        cases.push_back({"palette of 300 colours", "a.bmp", f});
    }
    {
        auto f = bmp;
        f[0] = 'X';
        cases.push_back({"bad signature", "a.bmp", f});
    }
    {
        auto f = bmp;
        Put32(f, 30, 1);
        cases.push_back({"compressed", "a.bmp", f});
    }
    cases.push_back({"PNG beyond the side limit", "a.png",
                     PngFromChunks({{"IHDR", Ihdr(20000, 1, 8, 6)}, {"IEND", {}}})});
    cases.push_back({"PNG larger than its data", "a.png",
                     PngFromChunks({{"IHDR", Ihdr(16000, 16000, 8, 6)}, {"IDAT", {0x78, 0x9C, 0x03, 0x00}}, {"IEND", {}}})});
    {
        auto f = good[3].second;
        // XORing with 0x55 changes each of the ten bytes.
        for (size_t i = 45; i < 55; ++i) f[i] ^= 0x55;  // damaged compressed data
        cases.push_back({"PNG with damaged data", "a.png", f});
    }
    {
        auto f = good[2].second;
        // Find the frame header and claim a huge picture.
        for (size_t i = 0; i + 9 < f.size(); ++i)
            if (f[i] == 0xFF && f[i + 1] == 0xC0) {
                f[i + 5] = 0x7F;
                f[i + 7] = 0x7F;
                break;
            }
        cases.push_back({"JPEG beyond the side limit", "a.jpg", f});
    }
    // The start marker 0xFF 0xD8 is followed by 0xFF 0x00 and bytes that form no valid marker.
    cases.push_back({"JPEG garbage", "a.jpg", {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3, 4, 5, 6, 7}});
    for (const SCase& c : cases) {
        auto file = MemoryFile(c.name, c.bytes);
        CImage img;
        // Each lying header must fail with kErrorRead, the same error as a cut file.
        EXPECT_FALSE(img.Load(file)) << c.what;
        EXPECT_EQ(img.GetError(), CImage::kErrorRead) << c.what;
    }
}
