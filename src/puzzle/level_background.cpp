/*
 * Turns a picture file into the fixed 640x480 8-bit background with a ready 32-bit palette, or
 * fills it with one colour. LoadLevelBackground clears the field first and then takes one of three
 * paths. An indexed picture is copied with its palette. A truecolour picture gets a palette of its
 * own colours in order of first appearance, or is mapped onto a fixed colour cube when it has more
 * than 256 of them. Any part of the field the picture leaves uncovered is then padded with the
 * darkest palette entry.
 */
#include "puzzle/level_background.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "foundation/image.h"
#include "foundation/output_stream.h"

namespace Bounzel {

namespace {

constexpr int kW = SLevelBackground::kWidth, kH = SLevelBackground::kHeight;

// Forces full alpha, so palette entries can go to the frame as they are.
uint32_t Opaque(uint32_t colour) { return colour | 0xFF000000u; }

// Weights red 3, green 6 and blue 1, so pure green (1530) ranks brighter than pure red (765); only
// the order of the results is used.
int Brightness(uint32_t c) { return static_cast<int>(((c >> 16) & 255) * 3 + ((c >> 8) & 255) * 6 + (c & 255)); }

// The index of the darkest palette entry, used for the part of the field a small picture
// does not cover.
uint8_t DarkestIndex(const std::array<uint32_t, 256>& palette, int used) {
    // Only the first used entries are compared, so entries the loader left black cannot be picked;
    // on a tie the lower index stays.
    int best = 0;
    for (int i = 1; i < used; ++i)
        if (Brightness(palette[static_cast<size_t>(i)]) < Brightness(palette[static_cast<size_t>(best)])) best = i;
    return static_cast<uint8_t>(best);
}

// A fixed 6x7x6 colour cube for truecolour pictures with more than 256 colours.
uint8_t CubeIndex(uint32_t c) {
    // Rounds each channel to the nearest of 6 levels for red and blue or 7 for green. White gives
    // r 5, g 6, b 5 and index (5*7+6)*6+5 = 251, the highest, so indices 252 to 255 are never
    // produced.
    const int r = static_cast<int>(((c >> 16) & 255) * 5 + 127) / 255;
    const int g = static_cast<int>(((c >> 8) & 255) * 6 + 127) / 255;
    const int b = static_cast<int>((c & 255) * 5 + 127) / 255;
    return static_cast<uint8_t>((r * 7 + g) * 6 + b);
}

void FillCube(std::array<uint32_t, 256>& palette) {
    // Entries past 251 stay opaque black; red and blue rise in steps of 51, green over 7 levels up
    // to 255.
    palette.fill(0xFF000000u);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b)
                palette[static_cast<size_t>((r * 7 + g) * 6 + b)] =
                    0xFF000000u | static_cast<uint32_t>(r * 51) << 16 | static_cast<uint32_t>(g * 255 / 6) << 8 |
                    static_cast<uint32_t>(b * 51);
}

}  // namespace

void MakePlainBackground(SLevelBackground& background, uint32_t colour) {
    background.pixels.assign(static_cast<size_t>(kW * kH), 0);
    background.palette.fill(Opaque(colour));
}

bool LoadLevelBackground(Norv::CFile& file, SLevelBackground& background) {
    Norv::CImage image;
    if (!image.Load(file) || !image.HasPixels() || image.GetWidth() <= 0 || image.GetHeight() <= 0) {
        Norv::LogLine(Norv::CString::Formatted("Level background \"%s\" could not be read; using black",
                                               file.GetPath().c_str())
                          .View());
        MakePlainBackground(background, 0);
        return false;
    }
    // A larger picture is cut to its top-left 640x480; a smaller one leaves a margin that is
    // padded at the end.
    const int width = std::min(image.GetWidth(), kW), height = std::min(image.GetHeight(), kH);
    if (image.GetWidth() != kW || image.GetHeight() != kH)
        Norv::LogLine(Norv::CString::Formatted("Level background \"%s\" is %dx%d, not %dx%d", file.GetPath().c_str(),
                                               image.GetWidth(), image.GetHeight(), kW, kH)
                          .View());

    // Cleared before either path, so no pixel or palette entry from an earlier background
    // survives.
    background.pixels.assign(static_cast<size_t>(kW * kH), 0);
    background.palette.fill(0xFF000000u);
    int used = 256;
    if (image.GetFormat() == Norv::Index_8 && image.GetPalette()) {
        // The usual case: indices copied row by row, the palette made ready for the frame.
        const Norv::CColour* colours = image.GetPalette();
        for (size_t i = 0; i < 256; ++i) background.palette[i] = Opaque(colours[i].ToPacked());
        for (int y = 0; y < height; ++y)
            std::copy_n(image.GetRow(y), width, background.pixels.data() + static_cast<size_t>(y) * kW);
    } else {
        if (!image.ConvertTo(Norv::BGRA_8888)) {
            Norv::LogLine(Norv::CString::Formatted("Level background \"%s\" could not be converted; using black",
                                                   file.GetPath().c_str())
                              .View());
            MakePlainBackground(background, 0);
            return false;
        }
        // Own colours first; a picture with more than 256 of them falls back to the cube.
        std::unordered_map<uint32_t, uint8_t> seen;
        bool fits = true;
        // The break only leaves the inner loop, and fits stops the outer one; pixels written
        // before the overflow are overwritten by the cube pass.
        for (int y = 0; y < height && fits; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t c = Opaque(image.GetPixel(x, y));
                auto it = seen.find(c);
                if (it == seen.end()) {
                    if (seen.size() == 256) {
                        fits = false;
                        break;
                    }
                    // The first new colour in reading order becomes entry 0, the next entry 1, and
                    // so on.
                    const auto index = static_cast<uint8_t>(seen.size());
                    background.palette[index] = c;
                    it = seen.emplace(c, index).first;
                }
                background.pixels[static_cast<size_t>(y * kW + x)] = it->second;
            }
        if (fits) {
            used = std::max<int>(1, static_cast<int>(seen.size()));
        } else {
            Norv::LogLine(Norv::CString::Formatted("Level background \"%s\" has more than 256 colours; reduced",
                                                   file.GetPath().c_str())
                              .View());
            FillCube(background.palette);
            // Limits the darkest-colour search to the 252 cube entries.
            used = 6 * 7 * 6;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    background.pixels[static_cast<size_t>(y * kW + x)] = CubeIndex(image.GetPixel(x, y));
        }
    }
    if (width < kW || height < kH) {
        const uint8_t pad = DarkestIndex(background.palette, used);
        // For a 320x200 picture, rows 0 to 199 are padded from column 320 and rows 200 to 479
        // across their whole width.
        for (int y = 0; y < kH; ++y)
            for (int x = (y < height ? width : 0); x < kW; ++x) background.pixels[static_cast<size_t>(y * kW + x)] = pad;
    }
    return true;
}

}  // namespace Bounzel
