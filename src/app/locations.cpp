/*
 * Decides where the game reads its data and writes its files, and keeps the archives in the cache
 * in step with their source folders. ChooseWriteLocations builds the locations of a run from the
 * host base folders, and SetWriteLocations stores them in one process-wide instance that
 * GetWriteLocations reads. FindGameFolder picks between the executable's folder and an install's
 * data folder by looking for "cfg/". ArchivePathFor removes a cached archive whose stamp no longer
 * matches the FolderFingerprint of its folder, and NoteArchiveSource writes the stamp it compares
 * against.
 */
#include "app/locations.h"

#include <algorithm>
#include <vector>

#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/output_stream.h"
#include "platform/host_folders.h"

namespace Bounzel {

namespace {

// A function-local static created on the first call, so reads before SetWriteLocations see the
// defaults.
SWriteLocations& Current() {
    static SWriteLocations locations;
    return locations;
}

// "<base>/<below>/", or empty when there is no base.
Norv::CString Under(const std::string& base, const char* below) {
    if (base.empty()) return Norv::CString();
    std::string folder = base;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    folder += below;
    folder += '/';
    return Norv::CString(folder);
}

void ListFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& lines) {
    std::vector<SHostFolderEntry> entries;
    // A folder that cannot be listed adds nothing, and the rest of the listing goes on.
    if (!HostListFolder(folder, entries)) return;
    for (const auto& entry : entries) {
        const std::string name = prefix + entry.name;
        if (entry.info.kind == EHostPathKind::kFolder) {
            // Names are relative to the top folder and joined with "/", as in "maps/a.txt", so the
            // fingerprint does not depend on where the folder sits.
            ListFiles(folder + "/" + entry.name, name + "/", lines);
        } else if (entry.info.kind == EHostPathKind::kFile) {
            // Entries that are neither files nor folders are skipped.
            lines.push_back(name + " " + std::to_string(entry.info.size) + " " + std::to_string(entry.info.modified));
        }
    }
}

std::string WithoutTrailingSlash(const Norv::CString& path) {
    std::string text = path.ToStdString();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

Norv::CString StampPath(const Norv::CString& archivePath) { return archivePath + ".source"; }

}  // namespace

SWriteLocations ChooseWriteLocations(bool installed, const SHostBaseFolders& bases) {
    SWriteLocations locations;
    // Not installed: the defaults, everything relative to the game folder.
    if (!installed) return locations;
    locations.installed = true;
    Norv::CString logs = Under(bases.state, "Varnhold/Bounzel/logs");
    Norv::CString screenshots = Under(bases.pictures, "Bounzel");
    Norv::CString archives = Under(bases.cache, "Varnhold/Bounzel");
    Norv::CString userLevels = Under(bases.data, "Varnhold/Bounzel/user levels");
    // An empty result means no base folder, so that location keeps its default relative path.
    if (!logs.IsEmpty()) locations.logs = logs;
    if (!screenshots.IsEmpty()) locations.screenshots = screenshots;
    if (!archives.IsEmpty()) locations.archives = archives;
    if (!userLevels.IsEmpty()) locations.userLevels = userLevels;
    return locations;
}

const SWriteLocations& GetWriteLocations() { return Current(); }
void SetWriteLocations(const SWriteLocations& locations) { Current() = locations; }

SGameFolder FindGameFolder(const std::string& executableFolder, const std::string& dataFromExecutable) {
    SGameFolder found{executableFolder, false};
    // The executable's folder is used when it already holds "cfg/" or no data path is configured;
    // the result is then not marked installed.
    if (executableFolder.empty() || HostIsFolder(executableFolder + "/cfg") || dataFromExecutable.empty())
        return found;
    const std::string data = dataFromExecutable[0] == '/' ? dataFromExecutable
                                                          : executableFolder + "/" + dataFromExecutable;
    if (HostIsFolder(data + "/cfg")) found = {data, true};
    return found;
}

SGameFolder FindGameFolder() {
#ifdef BOUNZEL_DATA_FROM_EXECUTABLE
    // When defined, the macro gives the install's data path relative to the executable.
    return FindGameFolder(HostExecutableFolder(), BOUNZEL_DATA_FROM_EXECUTABLE);
#else
    return FindGameFolder(HostExecutableFolder(), std::string());
#endif
}

Norv::CString FolderFingerprint(const std::string& folder) {
    if (!HostIsFolder(folder)) return Norv::CString();
    std::vector<std::string> lines;
    ListFiles(folder, std::string(), lines);
    // Sorting makes the result independent of the order in which the host lists entries.
    std::sort(lines.begin(), lines.end());
    // FNV-1a over every line: a change of any name, size or time changes it.
    uint64_t hash = 14695981039346656037ull;
    for (const auto& line : lines) {
        for (char c : line) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        // The newline after each line keeps "ab" then "c" distinct from "a" then "bc".
        hash = (hash ^ '\n') * 1099511628211ull;
    }
    // Even an existing empty folder gives a non-empty text, so only a missing folder yields an
    // empty fingerprint.
    return Norv::CString::Formatted("%zu files %016llx", lines.size(), static_cast<unsigned long long>(hash));
}

Norv::CString ArchivePathFor(const SWriteLocations& locations, const Norv::CString& folder,
                             const Norv::CString& archive) {
    // Not installed, or no cache folder: the archive name as given, beside the game.
    if (!locations.installed || locations.archives.IsEmpty()) return archive;
    // Shipped built by the install: used as it is.
    if (HostPathInfo(archive.ToStdString()).kind == EHostPathKind::kFile) return archive;
    Norv::CDiskDrive("/").MakeDir(locations.archives);
    // Example: archives "/c/Varnhold/Bounzel/" and "assets.bz" give
    // "/c/Varnhold/Bounzel/assets.bz".
    Norv::CString path = locations.archives + archive.View();
    Norv::CString fingerprint = FolderFingerprint(WithoutTrailingSlash(folder));
    // Without its folder the game cannot build the archive again, so it keeps what it has.
    if (fingerprint.IsEmpty() || HostPathInfo(path.ToStdString()).kind == EHostPathKind::kMissing) return path;
    // Stays empty when the stamp file cannot be opened, and empty never equals a non-empty
    // fingerprint, so an archive without its stamp is removed too.
    Norv::CString built;
    Norv::CDiskFile file(StampPath(path), Norv::kModeRead);
    if (file.IsOpen()) file.ReadLine(built);
    file.Close();
    if (built != fingerprint) {
        Norv::LogLine(Norv::CString::Formatted("'%s' was not built from the game's '%s' as it is now: building it again",
                                               path.GetText(), folder.GetText()));
        // The archive and its stamp are removed together so a rebuilt archive gets a new stamp;
        // the path is returned either way.
        HostRemoveFile(path.ToStdString());
        HostRemoveFile(StampPath(path).ToStdString());
    }
    return path;
}

void NoteArchiveSource(const Norv::CString& archivePath, const Norv::CString& folder) {
    Norv::CString fingerprint = FolderFingerprint(WithoutTrailingSlash(folder));
    // A failure is only logged; without the stamp, the next ArchivePathFor removes the archive so
    // it is built again.
    Norv::CDiskFile stamp(StampPath(archivePath), Norv::kModeWriteNew);
    if (!stamp.IsOpen() || !stamp.WriteLine(fingerprint.View()))
        Norv::LogLine(Norv::CString::Formatted("Could not note what '%s' was built from", archivePath.GetText()));
}

}  // namespace Bounzel
