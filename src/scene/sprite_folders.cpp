/*
 * Finds sprite folders on a drive and turns their folder names into sprite names; both functions
 * match the ".sprite" suffix without regard to case.
 */
#include "scene/sprite_folders.h"

#include "foundation/output_stream.h"

namespace Bounzel {

namespace {

constexpr std::string_view kSpriteSuffix = ".sprite";

}  // namespace

bool ListSpriteFolders(Norv::CDrive& drive, const Norv::CString& folder, Norv::CArray<Norv::CString>& names) {
    Norv::CDirectoryScope scope(drive, folder);
    if (!scope) {
        Norv::LogLine(Norv::CString::Formatted("Sprites: no folder \"%s\"", folder.c_str()).View());
        return false;
    }
    Norv::CArray<Norv::SDriveEntry> entries;
    // Only folder entries ending in ".sprite" are kept, and names is appended to rather than
    // cleared.
    drive.List(entries, true, false);
    for (const auto& entry : entries)
        if (entry.isFolder && entry.name.EndsWithNoCase(kSpriteSuffix)) names.Add(entry.name);
    return true;
}

Norv::CString SpriteNameOf(const Norv::CString& folderName) {
    // For example, "Ball.SPRITE" gives "Ball"; a name without the suffix comes back unchanged.
    return folderName.EndsWithNoCase(kSpriteSuffix) ? folderName.Left(folderName.GetLength() - kSpriteSuffix.size())
                                                    : folderName;
}

}  // namespace Bounzel
