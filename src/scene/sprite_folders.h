#pragma once
// Finding sprites on a drive: each sprite is a folder "<name>.sprite" holding its
// sprite.cfg and frames, and a collection of them is a folder of such folders.

#include "foundation/containers.h"
#include "foundation/drive.h"
#include "foundation/string.h"

namespace Bounzel {

// Adds the sprite folders of a folder of the drive to names, as their folder names
// (with ".sprite"). False, with a log line, when the folder is not there.
bool ListSpriteFolders(Norv::CDrive& drive, const Norv::CString& folder, Norv::CArray<Norv::CString>& names);

// The sprite's name: its folder name without ".sprite".
Norv::CString SpriteNameOf(const Norv::CString& folderName);

}  // namespace Bounzel
