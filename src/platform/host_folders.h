#pragma once
// What the game needs of the host's folders: where a player's own files live, where the
// executable sits, and the working directory. Everything Linux-specific about folders
// stays behind these functions.

#include <string>

namespace Bounzel {

// The base folder for the player's data: $XDG_DATA_HOME when it is an absolute path,
// else $HOME/.local/share. Empty when neither can be worked out.
std::string HostUserDataBase();

// The folder holding the running executable, without a trailing separator; empty when
// the host cannot tell.
std::string HostExecutableFolder();

// The working directory (empty on failure) and changing it (false on failure).
std::string HostWorkingDirectory();
bool HostChangeDirectory(const std::string& path);

// Creates one folder; an existing folder counts as success.
bool HostMakeFolder(const std::string& path);

// Copies a file's bytes to a new file (replacing it); false on any failure.
bool HostCopyFile(const std::string& from, const std::string& to);

}  // namespace Bounzel
