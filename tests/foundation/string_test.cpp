/*
 * Tests for CString's copy-on-write sharing, appends, formatting, conversions, searching, trimming
 * and replacing, for the natural compare and the case-insensitive hash, and for the CFlexArray,
 * CAssocArray and CList containers.
 */
#include <gtest/gtest.h>

#include "foundation/containers.h"
#include "foundation/string.h"

using Norv::CString;

// A copy shares one buffer until either side writes. Each writing member (+=, SetAt, MakeUpper)
// gives the writer a buffer of its own, so the other copy keeps its text.
TEST(String, CopiesShareUntilWritten) {
    CString a = "hello";
    CString b = a;
    EXPECT_TRUE(a.IsShared());
    EXPECT_EQ(a.GetText(), b.GetText());  // one buffer
    b += " world";
    EXPECT_EQ(a, "hello");
    EXPECT_EQ(b, "hello world");
    // Once b has its own buffer, a is the only owner left.
    EXPECT_FALSE(a.IsShared());
    CString c = a;
    c.SetAt(0, 'j');
    EXPECT_EQ(a, "hello");
    EXPECT_EQ(c, "jello");
    c.MakeUpper();
    EXPECT_EQ(c, "JELLO");
    EXPECT_EQ(a, "hello");
}

TEST(String, EmptyIsValid) {
    CString e;
    EXPECT_STREQ(e.GetText(), "");
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e.Mid(3), "");
    EXPECT_EQ(e.Find('x'), CString::npos);
    EXPECT_EQ(e.ToInt(), 0);
    EXPECT_FALSE(e.ToBool());
}

TEST(String, AppendsEveryKind) {
    CString s;
    s += "a";
    s += CString("b");
    s += 'c';
    s += -12;
    s += ' ';
    s += 0.1f;
    s += ' ';
    s += 0.1;
    // The float 0.1f appends as 0.1000000015, while the double 0.1 appends as 0.1.
    EXPECT_EQ(s, "abc-12 0.1000000015 0.1");
    CString self = "ab";
    self += self;  // appending to itself must not read freed memory
    EXPECT_EQ(self, "abab");
    // The pointer points into the string's own text: two characters from offset 1 of "abab" append
    // "ba".
    self.Append(self.GetText() + 1, 2);
    EXPECT_EQ(self, "abab" "ba");
}

TEST(String, FormatAndConversions) {
    CString s;
    s.Format("%s-%03d", "x", 7);
    EXPECT_EQ(s, "x-007");
    std::string big(1000, 'q');
    // A formatted result of 1001 characters comes back whole.
    EXPECT_EQ(CString::Formatted("%s!", big.c_str()).GetLength(), 1001u);
    struct {
        const char* text;
        bool b;
        int i;
        double d;
    } cases[] = {
        {"true", true, 0, 0.0}, {"YES", true, 0, 0.0}, {"Yes", true, 0, 0.0}, {"no", false, 0, 0.0},
        {"1", false, 1, 1.0},   {"-42abc", false, -42, -42.0}, {"2.5", false, 2, 2.5}, {" 7", false, 7, 7.0},
    };
    // ToBool accepts "true" and "yes" in any case, and "1" is false. ToInt stops at the first
    // non-digit, so "-42abc" gives -42 and "2.5" gives 2. A leading space is skipped.
    for (const auto& c : cases) {
        CString t = c.text;
        EXPECT_EQ(t.ToBool(), c.b) << c.text;
        EXPECT_EQ(t.ToInt(), c.i) << c.text;
        EXPECT_DOUBLE_EQ(t.ToDouble(), c.d) << c.text;
    }
}

TEST(String, CompareFindAndPieces) {
    CString s = "Hello World";
    EXPECT_EQ(s.CompareNoCase("hello world"), 0);
    EXPECT_NE(s.Compare("hello world"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_EQ(s.Find('o'), 4u);
    // ReverseFind returns the last match, at index 7 in "World".
    EXPECT_EQ(s.ReverseFind('o'), 7u);
    EXPECT_EQ(s.Find("World"), 6u);
    EXPECT_EQ(s.Mid(6), "World");
    EXPECT_EQ(s.Mid(6, 2), "Wo");
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Right(5), "World");
    // Asking for more characters than there are returns the whole string.
    EXPECT_EQ(s.Right(50), s);
    EXPECT_TRUE(CString("font.PNG").EndsWithNoCase(".png"));
    EXPECT_FALSE(CString("font.PNG").EndsWith(".png"));
    EXPECT_FALSE(CString("g").EndsWith(".png"));
}

TEST(String, TrimReplaceRepeat) {
    CString s = "  \tpad  ";
    EXPECT_EQ(CString(s).TrimRight(), "  \tpad");
    // TrimLeft removes the spaces but stops at the tab.
    EXPECT_EQ(CString(s).TrimLeft(), "\tpad  ");  // tabs are not trimmed
    EXPECT_EQ(CString("a\\b\\c").Replace('\\', '/'), "a/b/c");
    EXPECT_EQ(CString("one two one").Replace("one", "three"), "three two three");
    // The scan continues past each inserted "aa", so three "a" become six instead of growing
    // forever.
    EXPECT_EQ(CString("aaa").Replace("a", "aa"), "aaaaaa");
    EXPECT_EQ(CString::Repeat("ab", 3), "ababab");
    EXPECT_EQ(CString::Repeat("ab", 0), "");
    CString shared = "x.y";
    CString copy = shared;
    // Replacing in a copy leaves the shared original untouched.
    copy.Replace('.', '/');
    EXPECT_EQ(shared, "x.y");
}

TEST(String, NaturalOrderAndHash) {
    EXPECT_LT(Norv::CompareNatural("frame2", "frame10"), 0);
    EXPECT_GT(Norv::CompareNatural("Frame10", "frame9"), 0);
    // Runs of digits compare by value and letters compare without case, so "A01" equals "a1" and
    // "frame2" comes before "frame10".
    EXPECT_EQ(Norv::CompareNatural("A01", "a1"), 0);
    // h = 5381, h = h * 33 + lower(b)
    EXPECT_EQ(Norv::HashNoCase("Ab"), (5381u * 33 + 'a') * 33 + 'b');
    EXPECT_EQ(Norv::HashNoCase("SOUND"), Norv::HashNoCase("sound"));
}

TEST(Containers, FlexArrayElementsNeverMove) {
    Norv::CFlexArray<int> a;
    a.Add(1);
    int* first = &a[0];
    for (int i = 0; i < 100000; ++i) a.Add(i);
    // After 100000 more adds, element 0 keeps its address and its value.
    EXPECT_EQ(first, &a[0]);
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(a.GetSize(), 100001u);
}

TEST(Containers, AssocArrayKeepsInsertionOrderAndCase) {
    Norv::CAssocArray<int, true> m;
    m["Zeta"] = 1;
    m["alpha"] = 2;
    // With true as the second template argument, keys match without case.
    m["ZETA"] = 3;  // same key: value replaced, position and spelling kept
    m["mid"] = 4;
    std::vector<std::pair<std::string, int>> seen;
    for (const auto& [k, v] : m) seen.emplace_back(k.ToStdString(), v);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"Zeta", 3}, {"alpha", 2}, {"mid", 4}}));
    EXPECT_TRUE(m.Remove("ALPHA"));
    EXPECT_FALSE(m.Has("alpha"));
    m["alpha"] = 5;  // re-added at the end
    EXPECT_EQ(std::prev(m.end())->first, "alpha");

    Norv::CAssocArray<int> exact;
    exact["a"] = 1;
    exact["A"] = 2;
    EXPECT_EQ(exact.GetSize(), 2u);
    // Writing to the copy changes neither the original's value nor its order.
    Norv::CAssocArray<int> copy = exact;  // copies keep order and index independently
    copy["a"] = 9;
    EXPECT_EQ(*exact.Find("a"), 1);
    EXPECT_EQ(copy.begin()->second, 9);
}

TEST(Containers, ListOrderAndRemoval) {
    Norv::CList<int> l;
    for (int i = 0; i < 5; ++i) l.AddTail(i);
    l.AddHead(-1);
    // RemoveItem removes by value and returns false when the value is not in the list.
    EXPECT_TRUE(l.RemoveItem(2));
    EXPECT_FALSE(l.RemoveItem(42));
    std::vector<int> v(l.begin(), l.end());
    EXPECT_EQ(v, (std::vector<int>{-1, 0, 1, 3, 4}));
}
