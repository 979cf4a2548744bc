/*
 * Reads and writes uncompressed BMP images. Load checks the file and information headers and picks
 * a stored format from the bit depth. It then reads any palette, checks that the pixel block fits
 * before the file's end, and copies rows into the image that CLoadTarget gives it, flipping
 * bottom-up files. Save first converts anything that is not 8-bit indexed or 24-bit BGR. It then
 * writes both headers, a full 256-entry palette for one-byte images, and rows bottom to top with
 * zeroed padding.
 */
#include <cstring>
#include <vector>

#include "foundation/image_codecs.h"

namespace Norv {

using namespace ImageCodec;

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// 256 entries of four bytes each: blue, green, red and a reserved byte.
constexpr uint32_t kPaletteBytes = 1024;

// Little-endian field readers and writers; the top byte is widened before shifting so bit 31 lands
// in an unsigned value.
inline uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void Put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Every BMP row is padded to a multiple of 4 bytes.
inline size_t PaddedRow(size_t bytes) { return (bytes + 3) & ~size_t{3}; }

}  // namespace

int CImageCodecBmp::Load(CFile& file, CImage& image, bool recreate, int format) {
    const char* kName = "BMP";
    const uint64_t start = file.Tell();
    // Offsets count from where the file stood on entry, so a BMP that starts partway into a file
    // still resolves its pixel offset; fileEnd bounds every later read.
    const uint64_t fileEnd = start + Remaining(file);
    uint8_t fh[kFileHeaderSize], ih[kInfoHeaderSize];
    if (!ReadExact(file, fh, sizeof fh) || !ReadExact(file, ih, sizeof ih)) {
        LogFailure(kName, file, "truncated header");
        return CImage::kErrorRead;
    }
    if (fh[0] != 0x42 || fh[1] != 0x4D) {
        LogFailure(kName, file, "not a BMP file");
        return CImage::kErrorRead;
    }
    // Larger information headers are accepted and their extra fields ignored, which is why the
    // palette seek below skips infoSize bytes rather than 40.
    const uint32_t pixelOffset = U32(fh + 10);
    const uint32_t infoSize = U32(ih);
    const int32_t width = static_cast<int32_t>(U32(ih + 4));
    const int32_t rawHeight = static_cast<int32_t>(U32(ih + 8));
    const uint16_t bits = U16(ih + 14);
    const uint32_t compression = U32(ih + 16);
    const uint32_t coloursUsed = U32(ih + 32);
    if (infoSize < kInfoHeaderSize) {
        LogFailure(kName, file, "unsupported information header");
        return CImage::kErrorRead;
    }
    if (compression != 0) {
        LogFailure(kName, file, "compressed BMP files are not supported");
        return CImage::kErrorRead;
    }
    // A negative height marks rows stored top to bottom.
    if (width <= 0 || width > CImage::kMaxSide || rawHeight == 0 || rawHeight > CImage::kMaxSide ||
        rawHeight < -CImage::kMaxSide) {
        LogFailure(kName, file, "bad image size");
        return CImage::kErrorRead;
    }
    const bool topDown = rawHeight < 0;
    // The range check keeps rawHeight within plus or minus kMaxSide, so negating it cannot
    // overflow; -100 gives 100 rows read top first.
    const int height = topDown ? -rawHeight : rawHeight;
    int stored;
    switch (bits) {
        case 8: stored = Index_8; break;
        case 16: stored = RGB_555_REV; break;
        case 24: stored = BGR_888; break;
        case 32: stored = BGRA_8888; break;
        default:
            LogFailure(kName, file, "unsupported bits per pixel");
            return CImage::kErrorRead;
    }
    const int bytes = bits / 8;
    CColour palette[256] = {};
    if (stored == Index_8) {
        // A zero colours-used field means a full 256-entry palette; slots the file does not list
        // stay value-initialised.
        const uint32_t count = coloursUsed ? coloursUsed : 256;
        if (count > 256) {
            LogFailure(kName, file, "palette has more than 256 entries");
            return CImage::kErrorRead;
        }
        // The palette follows the information header at its declared size; the size check ensures
        // count*4 bytes remain, e.g. 64 for 16 colours.
        if (!file.Seek(static_cast<int64_t>(start) + kFileHeaderSize + infoSize, kSeekSet) ||
            static_cast<uint64_t>(count) * 4 > Remaining(file)) {
            LogFailure(kName, file, "truncated palette");
            return CImage::kErrorRead;
        }
        uint8_t entries[kPaletteBytes];
        if (!ReadExact(file, entries, count * 4)) {
            LogFailure(kName, file, "truncated palette");
            return CImage::kErrorRead;
        }
        // The reserved byte is dropped and every entry made opaque.
        for (uint32_t i = 0; i < count; ++i)
            palette[i] = CColour(entries[i * 4 + 2], entries[i * 4 + 1], entries[i * 4], 255);
    }
    const size_t rowBytes = static_cast<size_t>(width) * bytes;
    // E.g. width 5 at 24 bits: 15 pixel bytes are 16 on disk, and only the 15 are copied into the
    // image.
    const size_t padded = PaddedRow(rowBytes);
    if (pixelOffset < kFileHeaderSize + kInfoHeaderSize ||
        start + pixelOffset + static_cast<uint64_t>(padded) * height > fileEnd) {
        LogFailure(kName, file, "pixel data lies past the end of the file");
        return CImage::kErrorRead;
    }
    if (!file.Seek(static_cast<int64_t>(start + pixelOffset), kSeekSet)) {
        LogFailure(kName, file, "cannot reach the pixel data");
        return CImage::kErrorRead;
    }
    CLoadTarget target;
    CImage* into = target.Begin(image, recreate, width, height, stored);
    if (!into) {
        LogFailure(kName, file, "cannot make the image");
        return CImage::kErrorRead;
    }
    if (stored == Index_8) into->SetPalette(palette, 256);
    std::vector<uint8_t> row(padded);
    for (int i = 0; i < height; ++i) {
        if (!ReadExact(file, row.data(), padded)) {
            LogFailure(kName, file, "truncated pixel data");
            return CImage::kErrorRead;
        }
        // Bottom-up files store the last image row first: with height 3, i = 0 fills y = 2.
        const int y = topDown ? i : height - 1 - i;
        std::memcpy(into->GetRow(y), row.data(), rowBytes);
    }
    // The fourth byte of a 32-bit BMP is, for most programs that write one, padding.
    if (stored == BGRA_8888) OpaqueWhenNoAlpha(*into);
    return target.Finish(image, format);
}

int CImageCodecBmp::Save(CFile& file, const CImage& image) {
    if (!image.HasPixels()) return CImage::kErrorNoPixels;
    // Any one-byte image is saved with a palette; everything else becomes 24-bit BGR, so alpha is
    // not written.
    const bool withPalette = image.GetBytesPerPixel() == 1;
    const int want = withPalette ? Index_8 : BGR_888;
    const CImage* source = &image;
    CImage converted;
    // A one-byte grey image has the right layout but no palette, so it is converted too.
    if (!image.GetDescriptor().SameLayout(CPixelFormat::Canonical(want)) ||
        image.GetDescriptor().IsIndexed() != withPalette) {
        if (!converted.Create(image.GetWidth(), image.GetHeight(), want)) return CImage::kErrorNotPossible;
        // One-byte images without a palette (grey, coverage) are written as greys.
        if (withPalette) converted.SetGreyscalePalette();
        converted.Blit(image, 0, 0);
        source = &converted;
    }
    const int width = source->GetWidth(), height = source->GetHeight();
    const int bits = withPalette ? 8 : 24;
    const size_t rowBytes = static_cast<size_t>(width) * (bits / 8);
    const size_t padded = PaddedRow(rowBytes);
    // 1078 bytes before the pixels with a palette, 54 without.
    const uint32_t offset = kFileHeaderSize + kInfoHeaderSize + (withPalette ? kPaletteBytes : 0);
    // A 3×2 24-bit image has 9-byte rows padded to 12, so imageSize is 24 and the file size field
    // is 78.
    const uint32_t imageSize = static_cast<uint32_t>(padded * height);

    uint8_t h[kFileHeaderSize + kInfoHeaderSize] = {};
    h[0] = 0x42;
    h[1] = 0x4D;
    Put32(h + 2, offset + imageSize);
    Put32(h + 10, offset);
    uint8_t* ih = h + kFileHeaderSize;
    Put32(ih, kInfoHeaderSize);
    Put32(ih + 4, static_cast<uint32_t>(width));
    // A positive height declares bottom-up order, matching the write loop below.
    Put32(ih + 8, static_cast<uint32_t>(height));
    Put16(ih + 12, 1);
    Put16(ih + 14, static_cast<uint16_t>(bits));
    Put32(ih + 16, 0);
    Put32(ih + 20, imageSize);
    Put32(ih + 24, 2835);
    Put32(ih + 28, 2835);
    Put32(ih + 32, withPalette ? 256 : 0);
    Put32(ih + 36, withPalette ? 256 : 0);
    if (!WriteExact(file, h, sizeof h)) return CImage::kErrorRead;
    if (withPalette) {
        // Zeroed so each reserved byte is 0, and all 256 entries stay black when the source has no
        // palette.
        uint8_t entries[kPaletteBytes] = {};
        const CColour* p = source->GetPalette();
        for (int i = 0; p && i < 256; ++i) {
            entries[i * 4] = p[i].b;
            entries[i * 4 + 1] = p[i].g;
            entries[i * 4 + 2] = p[i].r;
        }
        if (!WriteExact(file, entries, sizeof entries)) return CImage::kErrorRead;
    }
    // Zero-filled once; memcpy overwrites only the first rowBytes, so the padding stays zero on
    // every row.
    std::vector<uint8_t> row(padded, 0);
    for (int y = height - 1; y >= 0; --y) {
        std::memcpy(row.data(), source->GetRow(y), rowBytes);
        if (!WriteExact(file, row.data(), padded)) return CImage::kErrorRead;
    }
    return CImage::kErrorNone;
}

}  // namespace Norv
