/*
 * Answers the information requests that are handled before start-up. FindInfoRequest looks through
 * the arguments, and WriteUsage or WriteVersion then prints to the given stream. The usage text is
 * fixed prose around a table of start-up keys. Each key is printed as a left column of key and
 * value padded to 34 characters, followed by its meaning. GameVersion supplies the same build-set
 * string to both outputs.
 */
#include "app/usage.h"

#include <string>
#include <string_view>

namespace Bounzel {

namespace {

#ifndef BOUNZEL_VERSION
// Used only when the build defines no version of its own.
#define BOUNZEL_VERSION "1.1"
#endif

// One row of the usage table; all three texts are string literals that live for the whole run.
struct SKeyLine {
    const char* key;
    const char* value;
    const char* meaning;
};

// Every key the game reads at start-up, as the usage text lists it.
constexpr SKeyLine kKeys[] = {
    {"mode", "title|game|credits|minigame", "the first screen (default title; anything else starts the game)"},
    {"pack", "NAME", "the level pack \"-mode game\" plays, from its first level"},
    {"minigame", "1|2|3", "with \"-mode minigame\": skeet shoot, slide puzzle or lamp puzzle; the run ends with it"},
    {"edit", "FILE.bzlevel", "open the level editor on that file (a new level when there is none)"},
    {"test", "yes|no", "start in the game at once, with the game's test behaviour"},
    {"testdisplay", "yes|no", "open the title on its display test page instead of the splash"},
    {"delay", "SECONDS", "how long the splash picture stays"},
    {"fullscreen", "yes|no", "full screen instead of a window (over the player's setting)"},
    {"depth", "16|24|32", "colour depth of the display in bits (over the player's setting)"},
    {"scale", "0|1|2|...", "integer window scale; 0 = the largest that fits the desktop"},
    {"maxfps", "60|120|0", "frame cap, 0 = uncapped (default 120); play runs at the same speed"},
    {"showfps", "yes|no", "draw the frame rate"},
    {"mousesample", "SECONDS", "how often the mouse position is sampled"},
    {"disablearchive", "yes|no", "read the folders assets/ and levels/ instead of their archives"},
    {"disablesse", "yes|no", "draw the level's cells without the SSE2 fast path"},
    {"maketiles", "yes|no", "make the cell tiles from their sprite descriptions at start"},
    {"recorddemo", "FILE", "record the attempt as a demo stream; the run ends with it (0 when won)"},
    {"debug", "yes|no", "debug behaviour; the log is written through to the disk"},
    {"verboselog", "yes|no", "write the detailed messages to the log as well"},
    {"multiple logs", "yes|no", "one date-stamped log per run instead of bounzel.log"},
    {"sound.rate", "HZ", "audio output rate"},
    {"sound.channels", "N", "how many sound effects can play at once"},
};

}  // namespace

const char* GameVersion() { return BOUNZEL_VERSION; }

// Scanning starts at 1 to skip the program name, and null entries are passed over. Help returns at
// once, while version only records itself and keeps looking, so "-version -help" still gives
// kHelp.
EInfoRequest FindInfoRequest(int argc, const char* const* argv) {
    EInfoRequest found = EInfoRequest::kNone;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        std::string_view arg = argv[i];
        if (arg == "-help" || arg == "--help") return EInfoRequest::kHelp;
        if (arg == "-version" || arg == "--version") found = EInfoRequest::kVersion;
    }
    return found;
}

void WriteVersion(std::ostream& out) { out << "Bounzel " << GameVersion() << "\n"; }

void WriteUsage(std::ostream& out) {
    out << "Usage: bounzel [-KEY VALUE]... [DEBUG] [LEVEL.bzlevel | DEMO.bzdemo]\n"
           "       bounzel -verify LEVEL.bzlevel -demo DEMO.bzdemo [-kid yes] [-ticks T] [-trace yes]\n"
           "       bounzel -verify DEMO.bzdemo | PACKFOLDER\n"
           "       bounzel -check LEVEL.bzlevel [-kid yes] [-ticks T]\n"
           "       bounzel -help | -version\n"
           "\n"
           "Bounzel " << GameVersion() << ", a puzzle arcade game. A level file plays that level; a demo\n"
           "archive shows its demo. DEBUG keeps the working directory instead of the game's folder.\n"
           "\n"
           "Start-up keys. Each can also be a line \"KEY= VALUE\" in cfg/bounzel.cfg; fullscreen,\n"
           "depth, scale and maxfps given here win over the player's own settings.\n";
    // Each row's left part is padded to column 34. For example, "  -pack NAME" is 12 characters
    // and gets 22 spaces. A left part of 34 or more, such as the "mode" row at 35, ends its line,
    // and the meaning starts on the next line under column 34.
    for (const auto& line : kKeys) {
        // A key of two words reaches the game as one argument only in quotes.
        const std::string key = std::string_view(line.key).find(' ') == std::string_view::npos
                                    ? std::string(line.key)
                                    : "\"" + std::string(line.key) + "\"";
        std::string left = "  -" + key + " " + line.value;
        out << left;
        // The test is strictly less, so a left part of exactly 34 also moves its meaning to the
        // next line.
        if (left.size() < 34) out << std::string(34 - left.size(), ' ');
        else out << "\n" << std::string(34, ' ');
        out << line.meaning << "\n";
    }
    out << "\n"
           "-verify plays levels with their demos headless and reports how each ended; -check\n"
           "plays a level without input, reports problems and checks the proof beside it\n"
           "(LEVEL.bzdemo, made by the editor's test play). -help and -version print this\n"
           "text or the version and end.\n";
}

}  // namespace Bounzel
