/*
 * Fills an SLevelPack from the drive folder of that name: the tutorial flag from its pack.cfg when
 * one opens, then its level file names and, where those subfolders can be entered, its background
 * and soundtrack names, each list sorted in natural order.
 */
#include "gamemode/game_pack.h"

#include <algorithm>

#include "foundation/config.h"
#include "foundation/output_stream.h"

namespace Bounzel {

namespace {

// Appends to out every entry name that ends with the ending (case-blind) and is at least minLength
// long, then sorts all of out, so names already in it are sorted in too.
void ListFiles(Norv::CDrive& drive, const char* ending, size_t minLength, Norv::CArray<Norv::CString>& out) {
    Norv::CArray<Norv::SDriveEntry> entries;
    drive.List(entries, false, true);
    for (const auto& e : entries)
        if (e.name.GetLength() >= minLength && e.name.EndsWithNoCase(ending)) out.Add(e.name);
    std::sort(out.Std().begin(), out.Std().end(),
              [](const Norv::CString& a, const Norv::CString& b) { return Norv::CompareNatural(a.View(), b.View()) < 0; });
}

}  // namespace

bool ReadLevelPack(Norv::CDrive& drive, const Norv::CString& name, SLevelPack& pack) {
    pack = SLevelPack();
    Norv::CDirectoryScope scope(drive, Norv::CString("/") + name.View());
    if (name.IsEmpty() || !scope) {
        Norv::LogLine(Norv::CString("Level pack '") + name.View() + "' not found");
        return false;
    }
    Norv::CConfig config;
    if (auto file = drive.OpenFile("pack.cfg", Norv::kModeRead); file->IsOpen()) config.Read(*file);
    pack.tutorial = config.GetBool("tutorial");
    ListFiles(drive, ".bzlevel", 8, pack.levels);
    if (Norv::CDirectoryScope backgrounds(drive, "backgrounds"); backgrounds) ListFiles(drive, ".png", 4, pack.backgrounds);
    if (Norv::CDirectoryScope soundtracks(drive, "soundtracks"); soundtracks) ListFiles(drive, ".mp3", 4, pack.soundtracks);
    return true;
}

}  // namespace Bounzel
