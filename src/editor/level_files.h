#pragma once
// Where the editor's levels go and how they get there. A level is saved into the player's
// "user levels/" folder under a name the player types; the name is cleaned first, so no
// typed text can climb out of the folder, hide the file or make a name the disk refuses.
// Files are replaced atomically: the bytes go to a temporary file beside the target, are
// pushed to the disk and only then renamed over it, so a full disk or a crash leaves the
// old file as it was.

#include <string>
#include <string_view>

#include "editor/level_document.h"
#include "puzzle/demo.h"

namespace Bounzel {

struct SLevelName {
    std::string name;     // the cleaned name, without ".bzlevel"; empty when refused
    std::string message;  // what was changed or why it was refused; empty when taken as typed
    bool Refused() const { return name.empty(); }
};

// Longest name kept, in bytes (a file name must stay well under the disk's 255).
constexpr size_t kMaxLevelNameBytes = 64;

// Cleans a typed name: a trailing ".bzlevel" goes, path separators, control characters
// and characters the file name cannot hold are dropped, leading dots and spaces go (no
// hidden files), and a long name is cut at a character boundary. A name with nothing
// left, or only dots, is refused.
SLevelName CleanLevelName(std::string_view typed);

// The level file's path for a cleaned name inside the folder.
std::string LevelPathFor(std::string_view folder, std::string_view name);

// Writes the bytes atomically. False, with the reason in error and the old file (if any)
// untouched, when any step fails.
bool SaveFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// The proof archive's bytes: the level as won and the winning attempt.
std::string MakeProofBytes(std::string_view levelBytes, const CDemo& demo);

}  // namespace Bounzel
