/*
 * Reads the script one line at a time into SCredits. Setting commands (colour, speed, textspace,
 * font) change state that only later entries pick up. Placing commands (space, text, image,
 * sprite) go through add, which stacks each entry at the running position and moves it down by the
 * entry's height. Heights come from the caller's measures, each clamped to 0..kMaxGap. Once add
 * finds the entry count or the length would pass its limit, the whole read stops.
 */
#include "frontend/credits_reader.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/output_stream.h"

namespace Bounzel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The leading integer of the text (0 when there is none), held within lo..hi.
long long Integer(std::string_view s, long long lo, long long hi) {
    std::string digits(Trimmed(s).substr(0, 32));
    const long long v = std::strtoll(digits.c_str(), nullptr, 10);
    return std::clamp(v, lo, hi);
}

// A missing measure function counts as height 0.
int Height(const std::function<int(const Norv::CString&)>& measure, const Norv::CString& name) {
    return measure ? std::clamp(measure(name), 0, SCredits::kMaxGap) : 0;
}

}  // namespace

SCredits ReadCredits(std::string_view text, const SCreditMeasures& measures) {
    SCredits credits;
    int font = kCreditFontGame;
    uint32_t colour = 0xFFFFFF;
    int textSpace = 0;
    // Kept wider than int so the sum in add cannot overflow before the kMaxLength check; a text
    // entry adds at most 2 × kMaxGap.
    long long position = 0;
    bool cutOff = false;

    // Once cutOff is set the main loop stops, so nothing after the first entry that does not fit
    // is read, not even a later one that would fit.
    auto add = [&](SCreditEntry::EKind kind, int height, std::string_view what) {
        if (credits.entries.size() >= static_cast<size_t>(SCredits::kMaxEntries) ||
            position + height > SCredits::kMaxLength) {
            cutOff = true;
            return;
        }
        SCreditEntry entry;
        entry.kind = kind;
        entry.y = static_cast<int>(position);
        entry.height = std::max(0, height);
        entry.text = Norv::CString(what);
        entry.font = font;
        entry.colour = colour;
        credits.entries.push_back(entry);
        position += entry.height;
    };

    // Lines end at LF; a CR before it is removed by Trimmed with the other blanks.
    while (!text.empty() && !cutOff) {
        const size_t end = text.find('\n');
        std::string_view line = Trimmed(text.substr(0, end));
        // A last line without a line end is still read, and then the text is empty.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) continue;
        size_t blank = 0;
        while (blank < line.size() && !IsBlank(line[blank])) ++blank;
        const std::string_view command = line.substr(0, blank);
        const std::string_view argument = Trimmed(line.substr(blank));
        // The command is the first word, compared without regard to case; the rest, trimmed, is
        // its argument.
        const Norv::CString name(command);

        if (name.EqualsNoCase("comment")) continue;
        // Everything after "end" is ignored.
        if (name.EqualsNoCase("end")) break;
        if (name.EqualsNoCase("colour")) {
            // Three numbers, missing ones 0, each held within a channel.
            long long channel[3] = {0, 0, 0};
            std::string_view rest = argument;
            for (long long& c : channel) {
                rest = Trimmed(rest);
                if (rest.empty()) break;
                size_t n = 0;
                while (n < rest.size() && !IsBlank(rest[n])) ++n;
                c = Integer(rest.substr(0, n), 0, 255);
                rest = rest.substr(n);
            }
            // "colour 255 128" gives 0xFF8000: the missing blue is 0, and numbers past the third
            // are ignored.
            colour = static_cast<uint32_t>((channel[0] << 16) | (channel[1] << 8) | channel[2]);
        } else if (name.EqualsNoCase("speed")) {
            // No number reads as 0, which falls to 1.0; "speed 0.5" gives 1.0 and "speed 1e9"
            // gives kMaxSpeed.
            const double speed = std::strtod(std::string(argument.substr(0, 32)).c_str(), nullptr);
            // Also catches "not a number": every comparison with it is false.
            credits.speed = speed >= 1.0 ? std::min(speed, SCredits::kMaxSpeed) : 1.0;
        } else if (name.EqualsNoCase("textspace")) {
            // Applies to the text lines after it, added below each line's font height.
            textSpace = static_cast<int>(Integer(argument, 0, SCredits::kMaxGap));
        } else if (name.EqualsNoCase("font")) {
            const Norv::CString which(argument);
            // Any name other than title or system selects the game font.
            font = which.EqualsNoCase("title") ? kCreditFontTitle
                   : which.EqualsNoCase("system") ? kCreditFontSystem
                                                  : kCreditFontGame;
        } else if (name.EqualsNoCase("space")) {
            add(SCreditEntry::kSpace, static_cast<int>(Integer(argument, 0, SCredits::kMaxGap)), "");
        } else if (name.EqualsNoCase("text")) {
            const int fontHeight = measures.fontHeight ? std::clamp(measures.fontHeight(font), 0, SCredits::kMaxGap) : 0;
            add(SCreditEntry::kText, fontHeight + textSpace, argument);
        } else if (name.EqualsNoCase("image")) {
            add(SCreditEntry::kImage, Height(measures.imageHeight, Norv::CString(argument)), argument);
        } else if (name.EqualsNoCase("sprite")) {
            add(SCreditEntry::kSprite, Height(measures.spriteHeight, Norv::CString(argument)), argument);
        }
    }
    // The log tells how many entries were kept, so a cut script can be found.
    if (cutOff)
        Norv::LogLine(Norv::CString::Formatted("Credits: more than the credits can show; stopped after %zu entries",
                                               credits.entries.size()));
    return credits;
}

}  // namespace Bounzel
