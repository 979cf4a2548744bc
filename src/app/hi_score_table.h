#pragma once
// CHiScoreTable: one table of the ten best scores (normal play "bznormal", kid play
// "bzkid"), best first. CGame keeps both for the run, filled from "hiscores.cfg" at start;
// the title's name entry adds to them and has them written at once, so a score survives
// a crash or a killed process as well as a normal end.
//
// In the document a table is the frame of its name holding a frame "scores" with the
// numbered frames "#0" to "#9", each with "name" and "score". The document comes from
// disk: a score that is not a number reads as 0, numbers beyond 32 bits are held at the
// nearest end, and only the first ten frames are read however many there are.

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/config.h"
#include "foundation/string.h"

namespace Bounzel {

class CHiScoreTable {
public:
    static constexpr int kSize = 10;
    // What a fresh table holds at every rank.
    static constexpr const char* kDefaultName = "Quimble";
    static constexpr int32_t kDefaultScore = 10;

    struct CScore {
        Norv::CString name;
        int32_t score = 0;
    };

    CHiScoreTable();

    // False when the document has no such table (the entries stay as they were).
    // Otherwise the numbered entries present replace the ones of their rank, the table is
    // sorted best first and true is returned.
    bool Load(const Norv::CConfig& document, std::string_view tableName);
    // Writes all ten entries under the table's frame (replacing what was there).
    void Save(Norv::CConfig& document, std::string_view tableName) const;

    // Whether the score would enter the table: better than the tenth entry.
    bool IsHighScore(int32_t score) const;
    // Puts the score in above the first entry it beats; the last entry drops out. Equal
    // scores go below the ones already there. False, changing nothing, when it beats none.
    bool Add(const Norv::CString& name, int32_t score);

    const std::vector<CScore>& GetEntries() const { return m_entries; }

private:
    std::vector<CScore> m_entries;
};

// A score read from a document: decimal digits with an optional sign, anything else 0,
// held within 32 bits.
int32_t ParseScore(const Norv::CString& text);

}  // namespace Bounzel
