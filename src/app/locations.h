#pragma once
// Where the game finds its data and where it writes what is not the player's settings:
// the log, screenshots, the archives built from the assets and levels folders, and the
// player's own levels.
//
// The game folder is the executable's own folder (the development build, build/game/),
// or, for an installed game, the data folder the install put beside it
// (games/bounzel finds share/games/bounzel/). A game folder the game may write in keeps
// everything beside the game. An installed game, or one whose folder is read-only,
// writes where the desktop keeps such things: the log under the state folder, screenshots
// in the pictures folder, the archives in the cache folder unless the install ships
// them built, and the player's own levels ("user levels/") in the data folder. The
// player's settings and high scores live in the data folder either way (settings.h).

#include <string>

#include "foundation/string.h"

namespace Bounzel {

struct SWriteLocations {
    bool installed = false;  // true: the desktop's folders below, not the game folder
    // Each ends in "/", or is empty for the game folder itself.
    Norv::CString logs = "logs/";
    Norv::CString screenshots = "screenshots/";
    Norv::CString archives;
    // The player's own levels: the editor saves there and the level select lists them.
    Norv::CString userLevels = "user levels/";
};

// The host's base folders, as host_folders.h finds them; empty where it has none.
struct SHostBaseFolders {
    std::string state;
    std::string cache;
    std::string pictures;
    std::string data;
};

// Beside the game unless installed; an installed game without a base folder for one of
// them falls back to the game folder for it (the write may then fail, and says so).
SWriteLocations ChooseWriteLocations(bool installed, const SHostBaseFolders& bases);

// The locations of this run: set once at start-up, beside the game until then (and in
// tests that never set them).
const SWriteLocations& GetWriteLocations();
void SetWriteLocations(const SWriteLocations& locations);

// The game folder for an executable in the given folder, and whether that is an installed
// layout: the executable's folder itself when it holds "cfg/", else the data folder at
// dataFromExecutable (a path relative to the executable's folder) when that holds "cfg/",
// else the executable's folder.
struct SGameFolder {
    std::string path;
    bool installed = false;
};
SGameFolder FindGameFolder(const std::string& executableFolder, const std::string& dataFromExecutable);
// The same for the running executable and the layout this build installs.
SGameFolder FindGameFolder();

// A folder's fingerprint: every file under it with its size and time of change. The
// archive built into the cache carries the fingerprint of the folder it came from, so an
// updated install builds it again. Empty for a missing folder.
Norv::CString FolderFingerprint(const std::string& folder);

// The archive to mount for a data folder ("assets/") and its archive name ("assets.bz")
// under the given locations: beside the game when the game folder is writable, or when
// the install ships it there; else in the cache folder, where an archive whose folder has
// changed since it was built is removed so that it is built again.
Norv::CString ArchivePathFor(const SWriteLocations& locations, const Norv::CString& folder,
                             const Norv::CString& archive);
// Records the fingerprint of the folder an archive in the cache was built from, beside it.
void NoteArchiveSource(const Norv::CString& archivePath, const Norv::CString& folder);

}  // namespace Bounzel
