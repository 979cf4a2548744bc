/*
 * Reads a pack folder from the levels drive into a CPack, lists the packs, walks the play list and
 * keeps the player's progress keys in the user document. CPack::Load works while a directory scope
 * holds the pack folder as the drive's current folder. Inside it, Load reads pack.cfg, then lists,
 * sorts and checks the level files, then lists backgrounds and soundtracks from nested scopes. The
 * path getters build absolute paths from the pack name, so they do not depend on which folder is
 * current when they are called. The progress functions only raise the completed count or set
 * unlocks.
 */
#include "puzzle/pack.h"

#include <algorithm>

#include "foundation/output_stream.h"
#include "puzzle/level.h"

namespace Bounzel {

namespace {

// A larger file is not read as a pack.cfg, either here or in ListPacks, and the pack then counts
// as not a tutorial.
constexpr uint32_t kMaxConfigBytes = 64 * 1024;  // a pack.cfg holds a line or two
constexpr int kMaxNamedKeys = 5;                 // unknown keys named in the log, then counted

void Log(const Norv::CString& line) { Norv::LogLine(line.View()); }

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    // Compares only the tail without regard to case, so "Level1.BZLEVEL" matches ".bzlevel"; a
    // name shorter than the suffix fails before any slicing.
    return name.size() >= suffix.size() && Norv::CString(name.substr(name.size() - suffix.size())).EqualsNoCase(suffix);
}

// Natural order (digit runs by value, case ignored); names equal that way by their bytes,
// so the order never depends on the drive's.
void SortNatural(std::vector<Norv::CString>& names) {
    std::sort(names.begin(), names.end(), [](const Norv::CString& a, const Norv::CString& b) {
        const int c = Norv::CompareNatural(a.View(), b.View());
        // The byte tie-break makes the order strict and total, so names that compare equal
        // naturally, such as ones differing only in case, always sort the same way.
        return c != 0 ? c < 0 : a.View() < b.View();
    });
}

// A pack's name is one folder at the top of the drive, never a path that leads elsewhere.
bool IsFolderName(std::string_view name) {
    // Rejecting separators, "." and ".." keeps the "/" + name path exactly one level below the
    // root.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

// The files of the drive's current folder that end in the suffix (in any case) and have
// at least minLength characters, in natural order.
std::vector<Norv::CString> FilesEndingIn(Norv::CDrive& drive, std::string_view suffix, size_t minLength) {
    std::vector<Norv::CString> out;
    Norv::CArray<Norv::SDriveEntry> entries;
    // A folder that cannot be listed gives no files rather than an error.
    if (!drive.List(entries, false, true)) return out;
    for (const Norv::SDriveEntry& e : entries)
        if (e.name.GetLength() >= minLength && EndsWithNoCase(e.name.View(), suffix)) out.push_back(e.name);
    SortNatural(out);
    return out;
}

Norv::CString CompletedKey(std::string_view pack) {
    Norv::CString key = ".levels.";
    key += Norv::CString(pack);
    key += ".completed";
    return key;
}

// Mini game n is stored under #n-1, so mini game 1 uses "#0".
Norv::CString UnlockKey(int number) { return Norv::CString::Formatted(".minigames.unlocked.#%d", number - 1); }

}  // namespace

Norv::CString CPack::StemOf(std::string_view fileName) {
    // find gives npos when there is no dot, and the min turns that into the whole name:
    // "level2.kid.bzlevel" gives "level2" and "readme" stays "readme".
    return Norv::CString(fileName.substr(0, std::min(fileName.find('.'), fileName.size())));
}

bool CPack::IsLevelFile(std::string_view fileName) {
    return fileName.size() >= 8 && EndsWithNoCase(fileName, kLevelSuffix);
}

bool CPack::Load(Norv::CDrive& levels, std::string_view name, const FLevelCheck& check) {
    *this = CPack();
    m_name = Norv::CString(name);
    if (!IsFolderName(name)) {
        Log(Norv::CString::Formatted("Pack \"%s\": not a name a pack folder can have; no levels", m_name.c_str()));
        return false;
    }
    // All file and folder lookups below are relative to the pack folder for as long as this scope
    // lives.
    Norv::CDirectoryScope folder(levels, "/" + m_name);
    if (!folder) {
        Log(Norv::CString::Formatted("Pack \"%s\": its folder cannot be entered; no levels", m_name.c_str()));
        return false;
    }

    // pack.cfg: only "tutorial" means anything; a pack without a readable one is ordinary.
    std::unique_ptr<Norv::CFile> cfgFile = levels.OpenFile(kConfigName, Norv::kModeRead);
    if (!cfgFile->IsOpen()) {
        Log(Norv::CString::Formatted("Pack \"%s\" has no pack.cfg; played as an ordinary pack", m_name.c_str()));
    } else if (cfgFile->GetSize() > kMaxConfigBytes) {
        Log(Norv::CString::Formatted("Pack \"%s\": pack.cfg is %u bytes, not a pack.cfg; played as an ordinary pack",
                                     m_name.c_str(), cfgFile->GetSize()));
    } else {
        Norv::CConfig cfg;
        if (!cfg.Read(*cfgFile))
            Log(Norv::CString::Formatted("Pack \"%s\": pack.cfg cannot be read to its end; what was read is used",
                                         m_name.c_str()));
        // The first five unknown keys are named and the rest only counted: eight unknown keys give
        // five lines and then "3 more keys".
        int odd = 0;
        for (const auto& [key, value] : cfg.GetKeys()) {
            if (key.EqualsNoCase("tutorial")) continue;
            if (++odd <= kMaxNamedKeys)
                Log(Norv::CString::Formatted(
                    "Pack \"%s\": pack.cfg has the key \"%s\", which packs do not use; ignored", m_name.c_str(),
                    key.c_str()));
        }
        if (odd > kMaxNamedKeys)
            Log(Norv::CString::Formatted("Pack \"%s\": %d more keys of pack.cfg ignored", m_name.c_str(),
                                         odd - kMaxNamedKeys));
        if (!cfg.Has("tutorial")) {
            Log(Norv::CString::Formatted("Pack \"%s\": pack.cfg has no key \"tutorial\"; an ordinary pack",
                                         m_name.c_str()));
        } else {
            const Norv::CString value = cfg.GetString("tutorial");
            // A value that reads as false but is neither "no" nor "false", such as a misspelt
            // "yes", is logged, because the pack is then played as ordinary.
            m_tutorial = value.ToBool();
            if (!m_tutorial && !value.EqualsNoCase("no") && !value.EqualsNoCase("false"))
                Log(Norv::CString::Formatted("Pack \"%s\": \"tutorial\" is \"%s\", which reads as no", m_name.c_str(),
                                             value.c_str()));
        }
    }

    // The levels: every file that can be read and passes the caller's check, up to ten.
    const std::vector<Norv::CString> files = FilesEndingIn(levels, kLevelSuffix, 8);
    int beyond = 0;
    for (const Norv::CString& file : files) {
        // Once ten levels are accepted, later files are only counted and never opened. Files
        // refused below do not count toward the ten, so a later file can take their place.
        if (GetLevelCount() == kMaxLevels) {
            ++beyond;
            continue;
        }
        std::unique_ptr<Norv::CFile> level = levels.OpenFile(file, Norv::kModeRead);
        const char* why = nullptr;
        if (!level->IsOpen())
            why = "cannot be read";
        else if (level->GetSize() > CLevel::kMaxFileBytes)
            why = "is larger than any level file";
        else if (check && !check(*level))
            why = "does not load";
        if (why) {
            Log(Norv::CString::Formatted("Pack \"%s\": the level \"%s\" %s; left out", m_name.c_str(), file.c_str(),
                                         why));
            continue;
        }
        m_levels.push_back(file);
    }
    if (beyond)
        Log(Norv::CString::Formatted(
            "Pack \"%s\" has %d more levels than the %d a pack plays; the last %d are left out", m_name.c_str(), beyond,
            kMaxLevels, beyond));
    if (m_levels.empty()) Log(Norv::CString::Formatted("Pack \"%s\" has no level it can play", m_name.c_str()));

    if (Norv::CDirectoryScope backgrounds(levels, "backgrounds"); backgrounds)
        m_backgrounds = FilesEndingIn(levels, ".png", 4);
    if (Norv::CDirectoryScope soundtracks(levels, "soundtracks"); soundtracks)
        m_soundtracks = FilesEndingIn(levels, ".mp3", 4);
    // Returns true even when no level is playable; GetLevelCount tells that case apart.
    return true;
}

Norv::CString CPack::FolderPath(std::string_view entry) const {
    // Built from the root, so the result does not depend on the drive's current folder after Load.
    Norv::CString path = "/";
    path += m_name;
    path += "/";
    path += Norv::CString(entry);
    return path;
}

Norv::CString CPack::GetLevelPath(int index) const {
    if (index < 0 || index >= GetLevelCount()) return Norv::CString();
    return FolderPath(m_levels[static_cast<size_t>(index)].View());
}

Norv::CString CPack::GetDemoPath(int index) const {
    if (index < 0 || index >= GetLevelCount()) return Norv::CString();
    // "level2.bzlevel" in pack "intro" gives "/intro/level2.bzdemo".
    return FolderPath((StemOf(m_levels[static_cast<size_t>(index)].View()) + kDemoSuffix).View());
}

Norv::CString CPack::GetProofPath(int index, bool kid) const {
    if (index < 0 || index >= GetLevelCount()) return Norv::CString();
    Norv::CString entry = "proofs/";
    entry += StemOf(m_levels[static_cast<size_t>(index)].View());
    // Kid mode inserts ".kid" before the suffix, giving "proofs/level2.kid.bzdemo".
    entry += kid ? ".kid" : "";
    entry += kDemoSuffix;
    return FolderPath(entry.View());
}

Norv::CString CPack::GetBackgroundPath(int levelIndex) const {
    if (m_backgrounds.empty() || levelIndex < 0) return Norv::CString();
    // Levels take the entries in turn: with three backgrounds, level index 4 takes the second one.
    return FolderPath(
        ("backgrounds/" + m_backgrounds[static_cast<size_t>(levelIndex) % m_backgrounds.size()]).View());
}

Norv::CString CPack::GetSoundtrackPath(int levelIndex) const {
    if (m_soundtracks.empty() || levelIndex < 0) return Norv::CString();
    return FolderPath(
        ("soundtracks/" + m_soundtracks[static_cast<size_t>(levelIndex) % m_soundtracks.size()]).View());
}

std::vector<Norv::CString> ListPacks(Norv::CDrive& levels, bool withTutorials) {
    std::vector<Norv::CString> out;
    Norv::CDirectoryScope root(levels, "/");
    Norv::CArray<Norv::SDriveEntry> entries;
    // A root that cannot be entered or listed gives no packs.
    if (!root || !levels.List(entries, true, false)) return out;
    for (const Norv::SDriveEntry& e : entries) {
        std::unique_ptr<Norv::CFile> cfg = levels.OpenFile(e.name + "/" + CPack::kConfigName, Norv::kModeRead);
        // Only folders holding a pack.cfg count as packs.
        if (!cfg->IsOpen()) continue;
        // An oversized pack.cfg is not read, so its pack is kept as not a tutorial. The result of
        // Read is not checked, so whatever was read decides.
        if (!withTutorials && cfg->GetSize() <= kMaxConfigBytes) {
            Norv::CConfig doc;
            doc.Read(*cfg);
            if (doc.GetBool("tutorial")) continue;
        }
        out.push_back(e.name);
    }
    SortNatural(out);
    return out;
}

int FindPackOrdinal(const std::vector<Norv::CString>& playList, std::string_view pack) {
    for (size_t i = 0; i < playList.size(); ++i)
        if (playList[i].EqualsNoCase(pack)) return static_cast<int>(i);
    // A pack not in the list gets the same answer as the first one.
    return 0;
}

Norv::CString NextPackName(const std::vector<Norv::CString>& playList, std::string_view pack) {
    if (playList.empty()) return Norv::CString();
    size_t at = 0;  // not in the list: as if it were the first
    for (size_t i = 0; i < playList.size(); ++i)
        if (playList[i].EqualsNoCase(pack)) {
            at = i;
            break;
        }
    // With the list a, b, c, "c" wraps to "a" and an unknown name gives "b".
    return playList[(at + 1) % playList.size()];
}

int GetCompletedLevels(const Norv::CConfig& user, std::string_view pack) {
    // A hand-edited document may hold anything; fewer than none is none.
    return std::max(0, user.GetInt(CompletedKey(pack), 0));
}

bool RecordLevelReached(Norv::CConfig& user, std::string_view pack, int levelIndex) {
    // With 3 stored, index 2 changes nothing and returns false; index 5 stores 5 and returns true.
    if (levelIndex <= GetCompletedLevels(user, pack)) return false;
    user.Set(CompletedKey(pack), levelIndex);
    return true;
}

bool UnlockMiniGame(Norv::CConfig& user, int number) {
    // Numbers below 1 and unlocks already set are refused, so true means the document changed.
    if (number < 1 || IsMiniGameUnlocked(user, number)) return false;
    user.Set(UnlockKey(number), true);
    return true;
}

bool IsMiniGameUnlocked(const Norv::CConfig& user, int number) {
    return number >= 1 && user.GetBool(UnlockKey(number), false);
}

}  // namespace Bounzel
