// The high-score table: defaults, reading with the sort, writing and reading back,
// insertion rules and what a hostile "hiscores.cfg" does to it.
#include <gtest/gtest.h>

#include "app/hi_score_table.h"
#include "foundation/file.h"

using namespace Bounzel;

namespace {

// Parses the text through an in-memory file named hiscores.cfg. The length comes from string_view,
// so the terminating zero is not read.
Norv::CConfig Document(const char* text) {
    Norv::CConfig document;
    Norv::CMemFile file("hiscores.cfg", text, std::string_view(text).size());
    document.Read(file);
    return document;
}

// Lists only the scores, in table order, for comparing whole tables at once.
std::vector<int32_t> Scores(const CHiScoreTable& table) {
    std::vector<int32_t> out;
    for (const auto& e : table.GetEntries()) out.push_back(e.score);
    return out;
}

}  // namespace

TEST(HiScoreTable, NewTableHoldsTenDefaults) {
    CHiScoreTable table;
    ASSERT_EQ(table.GetEntries().size(), 10u);
    for (const auto& e : table.GetEntries()) {
        EXPECT_EQ(e.name, "Quimble");
        EXPECT_EQ(e.score, 10);
    }
}

// The three loaded entries sort in among seven defaults of 10. Bob's 500 and Cy's 20 go above them
// and Ann's 5 goes below, filling exactly ten places.
TEST(HiScoreTable, ThreeLoadedEntriesSortAmongTheSevenDefaults) {
    const auto document = Document("bznormal={ scores={ ={ name= Ann | score= 5 } | ={ name= Bob | score= 500 } |"
                                   " ={ name= Cy | score= 20 } } }\n");
    CHiScoreTable table;
    ASSERT_TRUE(table.Load(document, "bznormal"));
    EXPECT_EQ(Scores(table), (std::vector<int32_t>{500, 20, 10, 10, 10, 10, 10, 10, 10, 5}));
    EXPECT_EQ(table.GetEntries()[0].name, "Bob");
    EXPECT_EQ(table.GetEntries()[9].name, "Ann");
    // Another table name finds nothing and leaves the table alone.
    CHiScoreTable other;
    // Without that table name Load answers false and the ten defaults stay as they were.
    EXPECT_FALSE(other.Load(document, "bzkid"));
    EXPECT_EQ(Scores(other), std::vector<int32_t>(10, 10));
}

// The sort is stable: the two 50s stay in document order behind the 60.
TEST(HiScoreTable, EqualScoresKeepTheirOrderOnLoad) {
    const auto document = Document("t={ scores={ ={ name= First | score= 50 } | ={ name= Second | score= 50 } |"
                                   " ={ name= Third | score= 60 } } }\n");
    CHiScoreTable table;
    ASSERT_TRUE(table.Load(document, "t"));
    EXPECT_EQ(table.GetEntries()[0].name, "Third");
    EXPECT_EQ(table.GetEntries()[1].name, "First");
    EXPECT_EQ(table.GetEntries()[2].name, "Second");
}

TEST(HiScoreTable, SavedTableReadsBackTheSame) {
    CHiScoreTable table;
    ASSERT_TRUE(table.Add("Zed", 300));
    ASSERT_TRUE(table.Add("Amy", 42));
    Norv::CConfig document;
    table.Save(document, "bzkid");
    EXPECT_EQ(document.GetString("bzkid.scores.#0.name"), "Zed");
    // Zed and Amy push two defaults out, so places 2 to 9 still hold the eight remaining defaults
    // of 10.
    EXPECT_EQ(document.GetString("bzkid.scores.#9.score"), "10");
    CHiScoreTable back;
    ASSERT_TRUE(back.Load(document, "bzkid"));
    EXPECT_EQ(Scores(back), Scores(table));
    EXPECT_EQ(back.GetEntries()[1].name, "Amy");
}

TEST(HiScoreTable, InsertionRules) {
    struct SCase {
        int32_t score;
        bool enters;
        int rank;  // where it lands when it enters
    };
    // A table of 100, 90, ..., 10.
    const SCase cases[] = {{10, false, -1}, {11, true, 9}, {100, true, 1}, {101, true, 0}, {55, true, 5}, {-5, false, -1}};
    for (const auto& c : cases) {
        CHiScoreTable table;
        Norv::CConfig document;
        for (int i = 0; i < 10; ++i) {
            document.Set(Norv::CString::Formatted("t.scores.#%d.name", i), "P");
            document.Set(Norv::CString::Formatted("t.scores.#%d.score", i), 100 - 10 * i);
        }
        ASSERT_TRUE(table.Load(document, "t"));
        EXPECT_EQ(table.IsHighScore(c.score), c.enters) << c.score;
        EXPECT_EQ(table.Add("New", c.score), c.enters) << c.score;
        ASSERT_EQ(table.GetEntries().size(), 10u);
        if (c.enters) {
            EXPECT_EQ(table.GetEntries()[static_cast<size_t>(c.rank)].name, "New") << c.score;
            // An entering score drops the old 10 off the end, leaving 20 last, unless the new
            // score is itself last.
            EXPECT_EQ(table.GetEntries()[9].score, c.rank == 9 ? c.score : 20) << c.score;
        } else {
            for (const auto& e : table.GetEntries()) EXPECT_NE(e.name, "New");
        }
    }
}

// Only entries 0 to 9 are read. Out-of-range scores clamp to the 32-bit limits and then sort to
// the two ends.
TEST(HiScoreTable, HostileDocumentsStayWithinTenEntries) {
    // Words for scores, a negative score, numbers beyond 32 bits and a hundred entries.
    Norv::CConfig document;
    for (int i = 0; i < 100; ++i) {
        document.Set(Norv::CString::Formatted("t.scores.#%d.name", i), Norv::CString::Repeat("x", 300));
        document.Set(Norv::CString::Formatted("t.scores.#%d.score", i), 1000 + i);
    }
    document.Set("t.scores.#0.score", "lots");
    document.Set("t.scores.#1.score", "-7");
    document.Set("t.scores.#2.score", "99999999999999");
    document.Set("t.scores.#3.score", "-99999999999999");
    CHiScoreTable table;
    ASSERT_TRUE(table.Load(document, "t"));
    ASSERT_EQ(table.GetEntries().size(), 10u);
    EXPECT_EQ(table.GetEntries()[0].score, 2147483647);
    EXPECT_EQ(table.GetEntries()[9].score, -2147483647 - 1);
    // Entries 4..9 were read; 10 and beyond were not.
    EXPECT_EQ(table.GetEntries()[1].score, 1009);
    // ParseScore keeps the leading digits, "12abc" giving 12, and an empty text gives 0.
    EXPECT_EQ(ParseScore("12abc"), 12);
    EXPECT_EQ(ParseScore(""), 0);
}
