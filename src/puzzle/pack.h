#pragma once
// Level packs and the player's progress through them. A pack is a folder at the top of
// the levels drive, named after the pack: "pack.cfg" (its key "tutorial" makes a tutorial
// pack), the level files (names of at least 8 characters ending in ".bzlevel", played in
// natural name order, so "level2" comes before "level10"), beside each tutorial level
// its demonstration ("<stem>.bzdemo", the stem being the level file's name up to its
// first "."), the folders "backgrounds" (".png") and "soundtracks" (".mp3") whose entries
// the levels take in turn, and "proofs" with the demos that prove each level solvable.
// A pack is played as at most ten levels.
//
// Packs are made by hand and may be wrong in any way. Whatever is wrong is logged and
// worked around, so a pack plays as far as it can: a missing or unreadable pack.cfg makes
// an ordinary pack, keys it does not know are named and ignored, level files that cannot
// be read (or that a caller's check refuses) are left out, and beyond ten levels the rest
// are left out. Only a folder that cannot be entered leaves the pack without levels.
//
// Progress lives in the user document: "levels.<pack>.completed" counts the levels of a
// pack finished so far and never goes down; "minigames.unlocked.#<n - 1>" is "yes" once
// mini game n is unlocked.

#include <functional>
#include <string_view>
#include <vector>

#include "foundation/config.h"
#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/string.h"

namespace Bounzel {

class CPack {
public:
    static constexpr int kMaxLevels = 10;
    static constexpr const char* kConfigName = "pack.cfg";
    static constexpr const char* kLevelSuffix = ".bzlevel";
    static constexpr const char* kDemoSuffix = ".bzdemo";

    // Asked of each level file (open, at its start) while the pack loads; false leaves
    // the level out. The game mode checks that the level loads with its tile sprites.
    using FLevelCheck = std::function<bool(Norv::CFile& level)>;

    // Reads the pack of that name from the levels drive (whose current folder is left as
    // it was). False when the name cannot be a pack's or its folder cannot be entered:
    // the pack then has no levels.
    bool Load(Norv::CDrive& levels, std::string_view name, const FLevelCheck& check = nullptr);

    const Norv::CString& GetName() const { return m_name; }
    bool IsTutorial() const { return m_tutorial; }
    int GetLevelCount() const { return static_cast<int>(m_levels.size()); }
    // The level files' names inside the pack folder, in play order.
    const std::vector<Norv::CString>& GetLevelFiles() const { return m_levels; }
    const std::vector<Norv::CString>& GetBackgrounds() const { return m_backgrounds; }
    const std::vector<Norv::CString>& GetSoundtracks() const { return m_soundtracks; }

    // Paths on the levels drive; empty for an index outside the pack.
    Norv::CString GetLevelPath(int index) const;
    // A tutorial level's demonstration, beside the level.
    Norv::CString GetDemoPath(int index) const;
    // The proof of a level: "proofs/<stem>.bzdemo", or "proofs/<stem>.kid.bzdemo" in kid
    // mode.
    Norv::CString GetProofPath(int index, bool kid) const;
    // The background and the soundtrack of the level of that index (levels take the
    // entries in turn); empty when the pack has none.
    Norv::CString GetBackgroundPath(int levelIndex) const;
    Norv::CString GetSoundtrackPath(int levelIndex) const;

    // A file name up to its first ".".
    static Norv::CString StemOf(std::string_view fileName);
    // A level file's name: at least 8 characters ending in ".bzlevel", in any case.
    static bool IsLevelFile(std::string_view fileName);

private:
    Norv::CString FolderPath(std::string_view entry) const;

    Norv::CString m_name;
    bool m_tutorial = false;
    std::vector<Norv::CString> m_levels;
    std::vector<Norv::CString> m_backgrounds;
    std::vector<Norv::CString> m_soundtracks;
};

// The packs the level select offers: every top folder of the levels drive holding a
// pack.cfg, in natural name order, the tutorial packs left out unless asked for.
std::vector<Norv::CString> ListPacks(Norv::CDrive& levels, bool withTutorials = false);

// ---- the play list: the packs played one after another
// The pack's place in the list (names compared without regard to case), or 0 when it
// is not there.
int FindPackOrdinal(const std::vector<Norv::CString>& playList, std::string_view pack);
// The pack after this one, the first after the last; when the pack is not in the list,
// the one after the first. Empty only for an empty list.
Norv::CString NextPackName(const std::vector<Norv::CString>& playList, std::string_view pack);

// ---- progress in the user document
int GetCompletedLevels(const Norv::CConfig& user, std::string_view pack);
// Starting the level of that index means as many levels of the pack are done. The count
// never goes down; true when it went up (the document then wants saving).
bool RecordLevelReached(Norv::CConfig& user, std::string_view pack, int levelIndex);
// Mini games are numbered from 1; true when the unlock is new.
bool UnlockMiniGame(Norv::CConfig& user, int number);
bool IsMiniGameUnlocked(const Norv::CConfig& user, int number);

}  // namespace Bounzel
