/*
 * Keeps a fixed ten-entry, best-first score list. The constructor fills every rank with the
 * default entry. Load lays the ranks read from a config document over it and sorts again, and Save
 * writes every rank back. IsHighScore and Add keep the size at kSize by inserting a score and
 * dropping the last entry. ParseScore turns the document's text into a 32-bit value held within
 * range.
 */
#include "app/hi_score_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace Bounzel {

CHiScoreTable::CHiScoreTable() : m_entries(kSize, CScore{kDefaultName, kDefaultScore}) {}

int32_t ParseScore(const Norv::CString& text) {
    const char* begin = text.GetText();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // No digits at all (an empty or non-numeric text) leaves end at begin and gives 0; text after
    // the digits is ignored, so "12abc" reads as 12.
    if (end == begin) return 0;
    // Example: "5000000000" parses as a long long and comes back as 2147483647.
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

bool CHiScoreTable::Load(const Norv::CConfig& document, std::string_view tableName) {
    const Norv::CString frame(tableName);
    const Norv::CString scores = frame + ".scores";
    if (!document.HasFrame(frame) || !document.HasFrame(scores)) return false;
    // Only the ranks the table holds: a document with a hundred entries still fills ten.
    for (int i = 0; i < kSize; ++i) {
        const Norv::CString entry = scores + Norv::CString::Formatted(".#%d", i);
        // Reading stops at the first missing rank: with #0, #1 and #3 present only two are read,
        // and ranks from two up keep what they held, the defaults on a fresh table.
        if (!document.HasFrame(entry)) break;
        m_entries[static_cast<size_t>(i)].name = document.GetString(entry + ".name");
        m_entries[static_cast<size_t>(i)].score = ParseScore(document.GetString(entry + ".score"));
    }
    // Best first, equal scores in the order the file gives them (a table the game wrote
    // reads back unchanged; an edited one does not shuffle its ties).
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const CScore& a, const CScore& b) { return a.score > b.score; });
    return true;
}

void CHiScoreTable::Save(Norv::CConfig& document, std::string_view tableName) const {
    const Norv::CString scores = Norv::CString(tableName) + ".scores";
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Norv::CString entry = scores + Norv::CString::Formatted(".#%zu", i);
        document.Set(entry + ".name", m_entries[i].name);
        document.Set(entry + ".score", static_cast<int>(m_entries[i].score));
    }
}

// Strict, so a score equal to the tenth entry is not a high score, matching Add, which only places
// a score above one it beats.
bool CHiScoreTable::IsHighScore(int32_t score) const { return score > m_entries.back().score; }

bool CHiScoreTable::Add(const Norv::CString& name, int32_t score) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Strictly less, so a tie goes after the equal scores already there: adding 40 to 50, 40,
        // 40, 30 lands between the second 40 and the 30.
        if (m_entries[i].score < score) {
            m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(i), CScore{name, score});
            // The insert made eleven entries; dropping the last keeps the table at kSize.
            m_entries.pop_back();
            return true;
        }
    }
    return false;
}

}  // namespace Bounzel
