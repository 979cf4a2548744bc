/*
 * Reads and writes uncompressed TGA images: 8-bit colour-mapped ones and 15/16, 24 and 32-bit
 * true-colour ones. Load parses the 18-byte header, checks type, size and depth, turns a colour
 * map into a 256-entry palette (or skips a map that true-colour pixels don't use), makes sure the
 * pixel data fits in the rest of the file, then reads rows straight into the image prepared by
 * CLoadTarget. Save converts a true-colour image to the matching TGA storage when its layout
 * differs and always writes rows top-down, with a full 256-entry 32-bit map for indexed images.
 */
#include <cstring>
#include <vector>

#include "foundation/image_codecs.h"

namespace Norv {

using namespace ImageCodec;

namespace {

constexpr int kTypeColourMapped = 1;
constexpr int kTypeTrueColour = 2;
constexpr uint8_t kTopDown = 0x20;
// The low four bits of the image descriptor: how many bits of each pixel are alpha.
constexpr uint8_t kAlphaBits = 0x0F;

// The header fields in file order; each 16-bit field is stored low byte first.
struct STgaHeader {
    uint8_t idLength, colourMapType, imageType;
    uint16_t mapFirst, mapLength;
    uint8_t mapEntryBits;
    uint16_t xOrigin, yOrigin, width, height;
    uint8_t bits, descriptor;
};

// Fails only when 18 bytes cannot be read; no field is checked here.
bool ReadHeader(CFile& file, STgaHeader& h) {
    uint8_t b[18];
    if (!ReadExact(file, b, sizeof b)) return false;
    // Little-endian 16-bit value at byte i: b[12] = 0x80 and b[13] = 0x02 give a width of 640.
    auto u16 = [&](int i) { return static_cast<uint16_t>(b[i] | (b[i + 1] << 8)); };
    h.idLength = b[0];
    h.colourMapType = b[1];
    h.imageType = b[2];
    h.mapFirst = u16(3);
    h.mapLength = u16(5);
    h.mapEntryBits = b[7];
    h.xOrigin = u16(8);
    h.yOrigin = u16(10);
    h.width = u16(12);
    h.height = u16(14);
    h.bits = b[16];
    h.descriptor = b[17];
    return true;
}

// Storage of 15/16, 24 and 32-bit TGA pixels and colour-map entries.
int FormatForBytes(int bytes) {
    switch (bytes) {
        case 2: return BGRA_5551_REV;
        case 3: return BGR_888;
        case 4: return BGRA_8888;
        default: return -1;
    }
}

}  // namespace

int CImageCodecTga::Load(CFile& file, CImage& image, bool recreate, int format) {
    const char* kName = "TGA";
    STgaHeader h;
    if (!ReadHeader(file, h)) {
        LogFailure(kName, file, "truncated header");
        return CImage::kErrorRead;
    }
    if (h.imageType != kTypeColourMapped && h.imageType != kTypeTrueColour) {
        LogFailure(kName, file, "only uncompressed colour-mapped and true-colour images are supported");
        return CImage::kErrorRead;
    }
    if (!file.Seek(h.idLength, kSeekCur)) {
        LogFailure(kName, file, "truncated identification field");
        return CImage::kErrorRead;
    }
    if (h.width == 0 || h.height == 0 || h.width > CImage::kMaxSide || h.height > CImage::kMaxSide) {
        LogFailure(kName, file, "bad image size");
        return CImage::kErrorRead;
    }
    // Bits rounded up to whole bytes: 15 or 16 give 2, 24 gives 3 and 32 gives 4.
    const int mapEntryBytes = (h.mapEntryBits + 7) / 8;
    CColour palette[256] = {};
    int stored;
    int pixelBytes;
    if (h.imageType == kTypeColourMapped) {
        const int mapFormat = FormatForBytes(mapEntryBytes);
        // Indexes are 8-bit, and the entry size must match one of the storage formats.
        if (h.bits != 8 || h.colourMapType != 1 || mapFormat < 0) {
            LogFailure(kName, file, "unsupported colour map");
            return CImage::kErrorRead;
        }
        // The fields are promoted to int, so the sum cannot wrap: first 250 with length 10 gives
        // 260 and is refused. Palette slots the map does not cover stay zero.
        if (h.mapFirst + h.mapLength > 256) {
            LogFailure(kName, file, "colour map does not fit 256 entries");
            return CImage::kErrorRead;
        }
        const size_t mapBytes = static_cast<size_t>(h.mapLength) * mapEntryBytes;
        std::vector<uint8_t> map(mapBytes);
        // Comparing with the bytes left before reading rejects a map longer than the file without
        // a failed read.
        if (mapBytes > Remaining(file) || !ReadExact(file, map.data(), mapBytes)) {
            LogFailure(kName, file, "truncated colour map");
            return CImage::kErrorRead;
        }
        const CPixelFormat& mf = CPixelFormat::Canonical(mapFormat);
        for (int i = 0; i < h.mapLength; ++i)
            palette[h.mapFirst + i] = CColour::FromPacked(mf.Read(&map[static_cast<size_t>(i) * mapEntryBytes], nullptr));
        stored = Index_8;
        pixelBytes = 1;
    } else {
        pixelBytes = (h.bits + 7) / 8;
        stored = FormatForBytes(pixelBytes);
        if (stored < 0) {
            LogFailure(kName, file, "unsupported pixel depth");
            return CImage::kErrorRead;
        }
        // A colour map in a true-colour file is of no use to us.
        if (h.colourMapType != 0) {
            // Computed in 64 bits so a large map length times the entry size cannot wrap before
            // the comparison.
            const uint64_t skip = static_cast<uint64_t>(h.mapLength) * mapEntryBytes;
            if (skip > Remaining(file) || !file.Seek(static_cast<int64_t>(skip), kSeekCur)) {
                LogFailure(kName, file, "truncated colour map");
                return CImage::kErrorRead;
            }
        }
    }
    const size_t rowBytes = static_cast<size_t>(h.width) * pixelBytes;
    // The whole pixel block is checked against the file before any image is made, so a damaged
    // header cannot cause a huge allocation: 1024 by 1024 at 4 bytes needs 4 MiB to remain.
    if (static_cast<uint64_t>(rowBytes) * h.height > Remaining(file)) {
        LogFailure(kName, file, "truncated pixel data");
        return CImage::kErrorRead;
    }
    CLoadTarget target;
    // Rows are read straight into what this returns, so the stored format must be the file's own.
    CImage* into = target.Begin(image, recreate, h.width, h.height, stored);
    if (!into) {
        LogFailure(kName, file, "cannot make the image");
        return CImage::kErrorRead;
    }
    // Index_8 pixels depend on the palette to mean a colour.
    if (stored == Index_8) into->SetPalette(palette, 256);
    const bool topDown = h.descriptor & kTopDown;
    for (int i = 0; i < h.height; ++i) {
        // Without the top-down bit, rows are stored bottom-up: with a height of 4, the first row
        // read lands at y = 3.
        const int y = topDown ? i : h.height - 1 - i;
        if (!ReadExact(file, into->GetRow(y), rowBytes)) {
            LogFailure(kName, file, "truncated pixel data");
            return CImage::kErrorRead;
        }
    }
    // Many writers leave a 16-bit pixel's top bit clear, and a 32-bit file that declares
    // no alpha bits may hold zeros in its fourth byte: there, all-zero alpha means none.
    if (stored == BGRA_5551_REV || (stored == BGRA_8888 && (h.descriptor & kAlphaBits) == 0))
        OpaqueWhenNoAlpha(*into);
    // Blits a temporary image into place if one was used and converts to the asked-for format.
    return target.Finish(image, format);
}

int CImageCodecTga::Save(CFile& file, const CImage& image) {
    if (!image.HasPixels()) return CImage::kErrorNoPixels;
    const CImage* source = &image;
    CImage converted;
    const bool indexed = image.GetDescriptor().IsIndexed();
    int bytes = image.GetBytesPerPixel();
    if (!indexed) {
        // A one-byte true-colour image has no one-byte TGA storage, so it is written as 24-bit
        // BGR.
        if (bytes == 1) bytes = 3;
        const int want = FormatForBytes(bytes);
        // Pixels are written as raw rows, so any layout other than the TGA storage for this size
        // goes through a converted copy.
        if (!image.GetDescriptor().SameLayout(CPixelFormat::Canonical(want))) {
            if (!converted.Create(image.GetWidth(), image.GetHeight(), want)) return CImage::kErrorNotPossible;
            converted.Blit(image, 0, 0);
            source = &converted;
        }
    }
    uint8_t h[18] = {};
    h[1] = indexed ? 1 : 0;
    h[2] = indexed ? kTypeColourMapped : kTypeTrueColour;
    if (indexed) {
        h[5] = 0;  // 256 entries
        h[6] = 1;
        h[7] = 32;
    }
    // Width and height are stored little-endian, as ReadHeader expects.
    h[12] = static_cast<uint8_t>(image.GetWidth());
    h[13] = static_cast<uint8_t>(image.GetWidth() >> 8);
    h[14] = static_cast<uint8_t>(image.GetHeight());
    h[15] = static_cast<uint8_t>(image.GetHeight() >> 8);
    h[16] = static_cast<uint8_t>(bytes * 8);
    // Rows are written first to last, so the top-down bit is set; 32-bit pixels declare 8 alpha
    // bits, so Load keeps their alpha.
    h[17] = kTopDown | (bytes == 4 ? 8 : 0);
    if (!WriteExact(file, h, sizeof h)) return CImage::kErrorRead;
    if (indexed) {
        uint8_t map[1024];
        const CColour* p = image.GetPalette();
        for (int i = 0; i < 256; ++i) {
            // Without a palette every entry is written as zero.
            uint32_t c = p ? p[i].ToPacked() : 0;
            std::memcpy(map + i * 4, &c, 4);
        }
        if (!WriteExact(file, map, sizeof map)) return CImage::kErrorRead;
    }
    const size_t rowBytes = static_cast<size_t>(source->GetWidth()) * bytes;
    for (int y = 0; y < source->GetHeight(); ++y)
        if (!WriteExact(file, source->GetRow(y), rowBytes)) return CImage::kErrorRead;
    return CImage::kErrorNone;
}

}  // namespace Norv
