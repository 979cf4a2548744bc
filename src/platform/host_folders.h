#pragma once
// What the game needs of the host's folders: where a player's own files live, where the
// executable sits, the working directory, and the questions a disk drive asks about the
// paths under its root (what a path names, what a folder holds, making, renaming and
// removing). Everything Linux-specific about folders stays behind these functions.

#include <cstdint>
#include <string>
#include <vector>

namespace Bounzel {

// The base folder for the player's data: $XDG_DATA_HOME when it is an absolute path,
// else $HOME/.local/share. Empty when neither can be worked out.
std::string HostUserDataBase();

// Where an installed game keeps its log ($XDG_STATE_HOME, else $HOME/.local/state) and
// what it can rebuild at will ($XDG_CACHE_HOME, else $HOME/.cache). Only absolute
// variables count; empty when neither can be worked out.
std::string HostUserStateBase();
std::string HostUserCacheBase();

// The player's pictures folder: what "xdg-user-dir PICTURES" answers, unless that is
// missing, not absolute or just the home folder (the answer for a desktop that never set
// one up), in which case $HOME/Pictures. Empty without a home folder. It runs a program,
// so it is asked once per run.
std::string HostPicturesFolder();

// The folder holding the running executable, without a trailing separator; empty when
// the host cannot tell.
std::string HostExecutableFolder();

// The working directory (empty on failure) and changing it (false on failure).
std::string HostWorkingDirectory();
bool HostChangeDirectory(const std::string& path);

// Creates one folder; an existing folder counts as success.
bool HostMakeFolder(const std::string& path);

// What a path names. Links are followed: a link to a folder is a folder.
enum class EHostPathKind { kMissing, kFile, kFolder, kOther };
struct SHostPathInfo {
    EHostPathKind kind = EHostPathKind::kMissing;
    uint64_t size = 0;  // bytes, for files
    int64_t modified = 0;  // last change, nanoseconds since the epoch
};
SHostPathInfo HostPathInfo(const std::string& path);
inline bool HostIsFolder(const std::string& path) { return HostPathInfo(path).kind == EHostPathKind::kFolder; }

// True when the path is a folder this process may create files in.
bool HostCanWriteFolder(const std::string& path);

// The entries of a folder in the host's order, without "." and ".."; an entry whose kind
// cannot be read is left out. False when the folder cannot be read.
struct SHostFolderEntry {
    std::string name;
    SHostPathInfo info;
};
bool HostListFolder(const std::string& path, std::vector<SHostFolderEntry>& entries);

// Moves a file to a new name in one step, replacing a file already there, so a reader
// sees either the old file or the new one; false on failure.
bool HostRenameFile(const std::string& from, const std::string& to);
// Deletes a file; false when it could not be deleted (or was not there).
bool HostRemoveFile(const std::string& path);

// Copies a file's bytes to a new file (replacing it); false on any failure.
bool HostCopyFile(const std::string& from, const std::string& to);

}  // namespace Bounzel
