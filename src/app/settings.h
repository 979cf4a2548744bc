#pragma once
// The process-wide documents and the player's own files: the start-up document
// ("cfg/bounzel.cfg" with the brand document under "brand." and the command-line options
// over both), the user document ("user.cfg") and the high scores ("hiscores.cfg") in the
// per-user data folder.

#include <string_view>

#include "foundation/config.h"
#include "foundation/string.h"

namespace Bounzel {

Norv::CConfig& GetStartupConfig();
Norv::CConfig& GetUserConfig();

// The per-user data folder, "<data folder>/Varnhold/Bounzel/", created when missing. The
// all-users folder (for the high scores) is the same on this host. When the host has no
// data folder at all, the working directory (an empty prefix) stands in.
Norv::CString GetUserDataFolder(bool allUsers = false);

// Reads "user.cfg" (or "cfg/defaultuser.cfg" when it is missing or broken) into the user
// document, fills in the defaults and logs the result. A user.cfg that exists but cannot
// be read is kept as "user.cfg.bad" before anything can write over it.
void ReadUserConfig();
// Writes the user document to "user.cfg" through a temporary file; false on failure, in
// which case the old file is left as it was.
bool WriteUserConfig();

bool ReadHiScores(Norv::CConfig& document);
bool WriteHiScores(const Norv::CConfig& document);

// A document's text for the log: the last line's break is the next message's business.
std::string_view WithoutLastLineBreak(std::string_view text);

}  // namespace Bounzel
