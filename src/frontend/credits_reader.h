#pragma once
// The credits script ("credits/credits.txt"): one command a line, read from the top, each
// placing an entry (a gap, a line of text, a picture or a sprite) below the one before.
// The reader only lays the entries out; the credits screen loads the pictures and draws.
//
// The file comes from disk, so nothing in it is trusted: line ends may be LF or CR LF,
// numbers are held within sane ranges (a gap of a billion pixels is a long gap, not an
// overflow), unknown commands are skipped, and a script with an absurd number of entries
// is cut off with a log line.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "foundation/string.h"

namespace Bounzel {

struct SCreditEntry {
    enum EKind { kSpace = 0, kText = 1, kImage = 2, kSprite = 3 };
    EKind kind = kSpace;
    int y = 0;       // top of the entry, from the top of the credits
    int height = 0;
    Norv::CString text;  // the text, or the picture's or sprite's name
    int font = 0;        // which of the script's fonts (ECreditFont)
    uint32_t colour = 0xFFFFFF;  // 0xRRGGBB
};

// The fonts a script may name; any other name is the game font.
enum ECreditFont { kCreditFontGame = 0, kCreditFontTitle = 1, kCreditFontSystem = 2 };

struct SCredits {
    static constexpr double kDefaultSpeed = 50.0;
    static constexpr double kMaxSpeed = 10000.0;
    static constexpr int kMaxEntries = 10000;
    // Gaps, spacings and heights are held below this many pixels, and the whole script
    // below kMaxLength, so positions always fit.
    static constexpr int kMaxGap = 100000;
    static constexpr int kMaxLength = 100000000;

    std::vector<SCreditEntry> entries;
    double speed = kDefaultSpeed;  // pixels a second

    // The bottom of the last entry (0 without entries).
    int GetLength() const { return entries.empty() ? 0 : entries.back().y + entries.back().height; }
};

// How tall things are: a font's height, a picture's and a sprite's (0 when they cannot be
// loaded). Asked once for every entry.
struct SCreditMeasures {
    std::function<int(int font)> fontHeight;
    std::function<int(const Norv::CString& name)> imageHeight;
    std::function<int(const Norv::CString& name)> spriteHeight;
};

SCredits ReadCredits(std::string_view text, const SCreditMeasures& measures);

}  // namespace Bounzel
