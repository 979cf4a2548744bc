/*
 * Tests CConfig, a key/value store read from and written to a text format. The format has name=
 * value entries, {} blocks that become dotted key paths, and anonymous entries numbered #0, #1 and
 * so on. Documents go through CMemFile via the helpers below, and keys are compared in the order
 * GetKeys gives them. The tests cover parsing rules, errors that stop a read, lookups relative to
 * a stack of frames pushed and popped by name, typed defaults, writing and round trips, merging,
 * oversized input and files on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/config.h"
#include "foundation/file.h"
#include "support/scratch_folder.h"

using namespace Norv;

namespace {
// Reads a document from text; returns Read's result.
bool ReadText(CConfig& cfg, std::string_view text) {
    CMemFile f("doc", text.data(), text.size());
    return cfg.Read(f);
}

// A failing Write is recorded as a test failure, but whatever text was written is still returned.
std::string WriteText(const CConfig& cfg, bool header = true, bool sorted = false) {
    CMemFile f("out", kModeReadWriteNew);
    EXPECT_TRUE(cfg.Write(f, header, sorted));
    return std::string(f.GetText());
}

// Keeps GetKeys' own order, so comparisons check order as well. The cases show keys in first-seen
// order.
std::vector<std::pair<std::string, std::string>> Keys(const CConfig& cfg) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [k, v] : cfg.GetKeys()) out.emplace_back(k.ToStdString(), v.ToStdString());
    return out;
}

using KV = std::vector<std::pair<std::string, std::string>>;
}  // namespace

// Each case reads one text and checks the keys in order. An entry ends at a line break or |, and ;
// is a comment only at the start of an entry. Quotes and <> group text, with <> nesting, and
// backslash escapes the next character. The first = splits name from value, and trailing spaces
// are trimmed. Names differing only in case are one key that keeps its first spelling, so
// "x=1\nX=2" gives x = 2. Text cut off by the end is dropped without an error.
TEST(Config, ReadsTheTextSyntax) {
    struct {
        const char* text;
        KV keys;
    } cases[] = {
        {"depth= 32", {{"depth", "32"}}},
        {"depth=32\n", {{"depth", "32"}}},
        {"\"depth\" = \"32\"\r\n", {{"depth", "32"}}},
        {"sound=\n{\nvolume= 0.5\n}\n", {{"sound.volume", "0.5"}}},
        {"sound = { volume = 0.5 }", {{"sound.volume", "0.5"}}},
        {"a= 1 | b= 2", {{"a", "1"}, {"b", "2"}}},
        {"a= hello world", {{"a", "hello world"}}},
        {"a= hello world   \r\nb=x", {{"a", "hello world"}, {"b", "x"}}},
        {"; comment\na=1 ; not a comment in a value\n", {{"a", "1 ; not a comment in a value"}}},
        {"a= \"quoted \\\"x\\\" \\\\ |\"", {{"a", "quoted \"x\" \\ |"}}},
        {"a= \"two\nlines\"", {{"a", "two\nlines"}}},
        {"a= <outer <inner> text>", {{"a", "outer <inner> text"}}},
        {"a= esc\\|aped\\}", {{"a", "esc|aped}"}}},
        {"a=b=c d", {{"a", "b=c d"}}},
        {"f={ x=1}", {{"f.x", "1"}}},
        {"list={ =a\n=b\n=\n{\nz=1\n}\n}", {{"list.#0", "a"}, {"list.#1", "b"}, {"list.#2.z", "1"}}},
        {"  spaced name  = v", {{"spaced name", "v"}}},
        {"a=\nb=2", {{"a", ""}, {"b", "2"}}},
        {"x=1\nX=2", {{"x", "2"}}},
        {"last= no line break", {{"last", "no line break"}}},
        {"a= 1\nb= \"cut off", {{"a", "1"}}},  // an entry cut off by the end is dropped
        {"a= 1\nname without equals", {{"a", "1"}}},
        {"a= 1\nb= <never closed", {{"a", "1"}}},
        {"a= x\\", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        CConfig cfg;
        // Even the cases that drop text return true; only syntax errors make Read fail.
        EXPECT_TRUE(ReadText(cfg, c.text)) << c.text;
        EXPECT_EQ(Keys(cfg), c.keys) << c.text;
        // Reading leaves the frame stack back at the top level.
        EXPECT_EQ(cfg.GetCurrentFrame(), "");
    }
}

TEST(Config, SyntaxErrorsStopReadingButKeepEarlierKeys) {
    // A } with no open block, an anonymous entry at the top level and an empty quoted name each
    // stop the read with false. Keys read before the error stay.
    for (const char* text : {"a=1\n}\nb=2", "a=1\n= anonymous at top\nb=2", "a=1\n\"\"= x\nb=2"}) {
        CConfig cfg;
        EXPECT_FALSE(ReadText(cfg, text)) << text;
        EXPECT_EQ(Keys(cfg), (KV{{"a", "1"}})) << text;
    }
    CConfig cfg;
    CNullFile closed;
    // A CNullFile cannot be read, so Read fails and adds no keys.
    EXPECT_FALSE(cfg.Read(closed));
    EXPECT_EQ(cfg.GetKeyCount(), 0u);
}

TEST(Config, KeysResolveAgainstTheCurrentFrame) {
    CConfig cfg;
    ASSERT_TRUE(ReadText(cfg, "Sound={ Volume=0.5 | music={ volume=0.25 } }\nkeys={ =x | =y }"));
    EXPECT_TRUE(cfg.Has("sound.volume"));  // the same key in any case
    // Lookups ignore case, but GetKeys keeps the spelling as written.
    EXPECT_EQ(cfg.GetKeys().begin()->first, "Sound.Volume");
    cfg.PushFrame("sound");
    EXPECT_EQ(cfg.Get("volume"), "0.5");
    EXPECT_TRUE(cfg.HasFrame("music"));
    cfg.PushFrame("music");
    EXPECT_EQ(cfg.GetString("volume"), "0.25");
    EXPECT_EQ(cfg.GetString(".sound.volume"), "0.5");  // a leading dot is absolute
    // Two leading dots resolve to the same top-level key as one leading dot.
    EXPECT_EQ(cfg.GetString("..sound.volume"), "0.5");
    cfg.PopFrame();
    CArray<CString> names;
    CArray<int> counts;
    // GetNames lists only the direct names of the current frame, in order. counts gives 1 for the
    // value Volume and 0 for the frame music.
    EXPECT_EQ(cfg.GetNames(names, &counts), 2);
    EXPECT_EQ(names[0], "Volume");
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(names[1], "music");
    EXPECT_EQ(counts[1], 0);
    cfg.PopFrame();
    cfg.PushFrame("keys");
    // An index reads the anonymous entries #0 and #1 of the current frame.
    EXPECT_EQ(cfg.Get(0), "x");
    EXPECT_EQ(cfg.Get(1), "y");
    cfg.PopFrame();
    EXPECT_EQ(cfg.GetCurrentFrame(), "");
    cfg.PopFrame();  // unbalanced: stays at the top level
    EXPECT_EQ(cfg.GetCurrentFrame(), "");
}

TEST(Config, DotsInANameMakeFramesInsideTheOpenBlock) {
    // The reader enters frames for the dots in a key's own name, not only for blocks.
    CConfig cfg;
    ASSERT_TRUE(ReadText(cfg, "sound={ music.volume=0.25 }"));
    cfg.PushFrame("sound");
    // music here is a frame made from a dotted name, found exactly as a nested block would be.
    EXPECT_TRUE(cfg.HasFrame("music"));
    cfg.PushFrame("music");
    CArray<CString> names;
    EXPECT_EQ(cfg.GetNames(names), 1);
    EXPECT_EQ(names[0], "volume");
    EXPECT_EQ(cfg.Get("volume"), "0.25");
}

TEST(Config, TypedDefaultsAndCreation) {
    CConfig cfg;
    // Defaults of any type come back as text: 7, 0.25, and yes for true.
    EXPECT_EQ(cfg.GetString("missing", 7), "7");
    EXPECT_EQ(cfg.GetString("missing", 0.25), "0.25");
    EXPECT_EQ(cfg.GetString("missing", true), "yes");
    EXPECT_EQ(cfg.GetString("missing", "dflt"), "dflt");
    EXPECT_FALSE(cfg.Has("missing"));  // defaults never create keys
    // SetDefault only fills a missing key, so the second call leaves 5. A false default is stored
    // as "no".
    cfg.SetDefault("n", 5);
    cfg.SetDefault("n", 6);
    cfg.SetDefault("flag", false);
    EXPECT_EQ(cfg.GetInt("n"), 5);
    EXPECT_EQ(cfg.GetString("flag"), "no");
    EXPECT_EQ(cfg.Get("a.b.c"), "");  // Get creates the key...
    EXPECT_TRUE(cfg.Has("a.b.c"));
    EXPECT_TRUE(cfg.HasFrame("a.b"));  // ...and enters its segments in their frames
    EXPECT_TRUE(cfg.HasFrame("a"));
    cfg.PushFrame("a");
    CArray<CString> names;
    EXPECT_EQ(cfg.GetNames(names), 1);
    EXPECT_EQ(names[0], "b");
    cfg.PopFrame();
    std::string text = WriteText(cfg);
    // c is written two tabs deep, inside a and b, with its empty value quoted.
    EXPECT_NE(text.find("\t\tc= \"\"\r\n"), std::string::npos) << text;
}

TEST(Config, WritesTheDocumentFormat) {
    CConfig cfg;
    cfg.Get("depth") = "32";
    cfg.Get("sound.volume") = "0.5";
    cfg.Get("list.#0") = "first";
    cfg.Get("list.#1") = " lead";
    cfg.Get("odd=name") = "<bracket";
    // The header counts the keys. A block opens on its own line, anonymous entries are written as
    // = value, and a leading space, a name containing =, or a value starting with < forces quotes.
    // Every line ends in CR LF.
    EXPECT_EQ(WriteText(cfg),
              "; auto-generated\r\n"
              "; 5 keys\r\n"
              "depth= 32\r\n"
              "sound=\r\n{\r\n\tvolume= 0.5\r\n}\r\n"
              "list=\r\n{\r\n\t= first\r\n\t= \" lead\"\r\n}\r\n"
              "\"odd=name\"= \"<bracket\"\r\n");
    // A memory file over constant bytes is read-only, so Write fails, as it does on a closed
    // CNullFile.
    CMemFile readOnly("ro", "", 0);
    EXPECT_FALSE(cfg.Write(readOnly, true, false));
    CNullFile closed;
    EXPECT_FALSE(cfg.Write(closed, true, false));
}

// Values and names are built from characters the syntax treats specially. Writing, unsorted and
// then sorted, and reading back must give the same set of keys.
TEST(Config, EveryWrittenDocumentReadsBack) {
    CConfig cfg;
    const char* awkward[] = {"", " leading", "trailing ", "<angle>", "a|b", "quote\"d", "back\\slash",
                             "{brace}", "tab\there", "line\nbreak", "cr\r", ";semi", "=eq", "hash#",
                             "x= y", "\x01\x7f\xff", "  ", "plain words here"};
    int i = 0;
    for (const char* v : awkward) {
        cfg.Get(CString::Formatted("values.k%d", i++)) = v;
        CString name = CString::Formatted("names.%s", v);
        // A dot would split the name into frames, and an empty name is a syntax error, so those
        // values are not used as names.
        if (!CString(v).IsEmpty() && CString(v).Find('.') == CString::npos) cfg.Get(name) = "v";
    }
    // An index out of sequence, a top-level name shaped like an index, and a key that is both a
    // value and a frame are cases the writer must keep apart.
    cfg.Get("frames.#0.inner") = "anon frame";
    cfg.Get("frames.#1") = "anon value";
    cfg.Get("frames.#7") = "not in order";
    cfg.Get("#0") = "a top-level name that looks anonymous";
    cfg.Get("both") = "value";
    cfg.Get("both.child") = "child";
    for (bool sorted : {false, true}) {
        CConfig back;
        ASSERT_TRUE(ReadText(back, WriteText(cfg, true, sorted))) << WriteText(cfg, true, sorted);
        // Keys of one frame come out together, so compare the sets.
        auto expect = Keys(cfg), got = Keys(back);
        std::sort(expect.begin(), expect.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expect) << WriteText(cfg, true, sorted);
    }
}

TEST(Config, SortedWritingOrdersNamesNaturally) {
    CConfig cfg;
    for (const char* k : {"b10", "B2", "a"}) cfg.Get(k) = "1";
    // The order ignores case and compares digit runs as numbers, so B2 comes before b10 because 2
    // < 10.
    EXPECT_EQ(WriteText(cfg, false, true), "a= 1\r\nB2= 1\r\nb10= 1\r\n");
}

TEST(Config, MergeCopiesTheCurrentFrame) {
    CConfig brand, startup;
    ASSERT_TRUE(ReadText(brand, "title= Bounzel\nbrand={ name= Varnhold | Splash= s.png }"));
    ASSERT_TRUE(ReadText(startup, "brand={ name= old }\ndepth= 16"));
    brand.PushFrame("BRAND");
    startup.PushFrame("brand");
    // Copies the source's current frame into this one's current frame. Names match regardless of
    // case, so name replaces old while Splash is added after the existing keys.
    startup.Merge(brand);
    startup.PopFrame();
    EXPECT_EQ(Keys(startup), (KV{{"brand.name", "Varnhold"}, {"depth", "16"}, {"brand.Splash", "s.png"}}));
    brand.PopFrame();
    CConfig all;
    all.Merge(brand);  // from the top level: every key
    EXPECT_EQ(Keys(all), Keys(brand));
}

TEST(Config, BadInputEndsWithTheDocumentedResult) {
    {
        CConfig cfg;  // NUL bytes: control characters between entries, bytes inside a value
        // The 12 bytes hold three NULs. The one after the line break is skipped between entries,
        // and the other two stay in b's value.
        EXPECT_TRUE(ReadText(cfg, std::string_view("a=1\n\0b=2 \0c\0", 12)));
        EXPECT_EQ(Keys(cfg), (KV{{"a", "1"}, {"b", std::string("2 \0c\0", 5)}}));
    }
    {
        CConfig cfg;  // a million "{" at the top level: an anonymous frame there is an error
        EXPECT_FALSE(ReadText(cfg, "a=1\n" + std::string(1000000, '{')));
        EXPECT_EQ(Keys(cfg), (KV{{"a", "1"}}));
    }
    {
        CConfig cfg;  // inside a frame they nest: refused past the depth limit, no recursion
        EXPECT_FALSE(ReadText(cfg, "f=\n{\nk=v\n" + std::string(1000000, '{')));
        EXPECT_EQ(Keys(cfg), (KV{{"f.k", "v"}}));
    }
    {
        CConfig cfg;  // a key path of a million segments is refused the same way
        EXPECT_FALSE(ReadText(cfg, std::string(1000000, '.') + "= x"));
        EXPECT_EQ(cfg.GetKeyCount(), 0u);
    }
    {
        CConfig cfg;  // one 50 MB line
        std::string line = "big= " + std::string(50 << 20, 'x') + "\nafter= 1";
        EXPECT_TRUE(ReadText(cfg, line));
        // One 50 MB value is kept whole, and the line after it still reads.
        EXPECT_EQ(cfg.Get("big").GetLength(), size_t(50) << 20);
        EXPECT_EQ(cfg.Get("after"), "1");
    }
}

TEST(Config, FilesOnDisk) {
    namespace fs = std::filesystem;
    BounzelTest::CScratchFolder scratch("bounzel_config");
    const fs::path dir = scratch.Path();
    CString path((dir / "user.cfg").string().c_str());
    CConfig cfg;
    cfg.Get("options.speed") = "1.5";
    // Leaves no user.cfg.tmp beside the file, replaces an existing file, and fails when the folder
    // does not exist.
    ASSERT_TRUE(cfg.WriteFileSafely(path));
    EXPECT_FALSE(fs::exists((dir / "user.cfg.tmp")));
    cfg.Get("options.speed") = "2";
    ASSERT_TRUE(cfg.WriteFileSafely(path));  // replaces the old file
    // Constructing from a path reads that file; a missing path gives an empty config.
    CConfig back(path);
    EXPECT_EQ(back.GetString("options.speed"), "2");
    EXPECT_FALSE(cfg.WriteFileSafely(CString((dir / "missing" / "x.cfg").string().c_str())));
    CConfig none(CString((dir / "nothing.cfg").string().c_str()));
    EXPECT_EQ(none.GetKeyCount(), 0u);
}
