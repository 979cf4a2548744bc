#pragma once
// What "bounzel -help" and "bounzel -version" print: every start-up key with a line on
// what it does, and the version. Both are answered before anything else starts (no log,
// no window), so they work on a machine without a display.

#include <ostream>

namespace Bounzel {

// The game's version, as the build sets it ("1.1").
const char* GameVersion();

enum class EInfoRequest { kNone, kHelp, kVersion };
// "-help" or "--help", "-version" or "--version" anywhere on the command line; help wins
// when both are there.
EInfoRequest FindInfoRequest(int argc, const char* const* argv);

void WriteUsage(std::ostream& out);
void WriteVersion(std::ostream& out);

}  // namespace Bounzel
