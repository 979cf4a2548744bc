#pragma once
// A level pack as the game mode plays it: its levels in play order, its backgrounds and
// soundtracks, and whether it is the tutorial. Read from a folder of the levels drive.
//
// (Stands in for the puzzle's pack reader until it lands; the game mode reaches packs
// through this one function only.)

#include "foundation/containers.h"
#include "foundation/drive.h"
#include "foundation/string.h"

namespace Bounzel {

struct SLevelPack {
    bool tutorial = false;
    Norv::CArray<Norv::CString> levels;       // level file names, natural order
    Norv::CArray<Norv::CString> backgrounds;  // file names in "backgrounds/"
    Norv::CArray<Norv::CString> soundtracks;  // file names in "soundtracks/"
};

// False, with a log line, when the pack's folder cannot be entered.
bool ReadLevelPack(Norv::CDrive& drive, const Norv::CString& name, SLevelPack& pack);

}  // namespace Bounzel
