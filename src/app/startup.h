#pragma once
// Start-up and shut-down: from the command line to the main loop and back to an exit
// code. The order matters (the log before anything that logs, SDL before the display,
// sound before the application object loads its effects), so StartUp reads top to
// bottom as the run begins and ends.

#include <string>

#include "foundation/config.h"
#include "foundation/containers.h"
#include "foundation/string.h"

namespace Bounzel {

class IDisplayPort;

struct SCommandLine {
    std::vector<Norv::CString> files;
    Norv::CConfig options;      // "-name value" pairs
    bool stayInFolder = false;  // "DEBUG": keep the working directory
};

// Options are a dash and a name followed by a value; "DEBUG" (exactly) keeps the working
// directory; anything else is a file name. A name without a value is dropped.
SCommandLine ParseCommandLine(int argc, const char* const* argv);

struct SDisplayChoice {
    bool fullscreen = false;
    int depth = 32;
    int scale = 0;  // the window's factor: 0 the largest that fits the desktop
};
// The command-line options "fullscreen", "depth" and "scale" when given, else the user's
// keys. A negative scale counts as 0.
SDisplayChoice ChooseDisplay(const Norv::CConfig& options, const Norv::CConfig& user);

// Sets the 640x480 display as asked and, when that fails, windowed at the same depth,
// logging each attempt. False when neither works.
bool SetDisplayWithFallback(IDisplayPort& display, bool fullscreen, int depth);

// A path as seen from a folder: relative paths are joined to it, absolute ones kept.
// (File arguments are named from where the game was started; the game then runs from
// its own folder.)
Norv::CString FromFolder(const std::string& folder, const Norv::CString& path);

// The whole run: start-up, the main loop and shut-down. Returns the exit code.
int StartUp(int argc, const char* const* argv);

}  // namespace Bounzel
