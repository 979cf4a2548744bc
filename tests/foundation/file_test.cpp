/*
 * Tests the file layer: path normalising, CDiskDrive rooted in a scratch folder, CDiskFile open
 * modes, CDirectoryScope, the in-memory CMemFile, the buffered reader CBufferFile and the text
 * COutputStream. TempDir gives each test a fresh scratch folder, with helpers to put and read
 * files by relative path. Results from the drive or file are compared with what std::filesystem
 * sees on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/drive.h"
#include "foundation/file.h"
#include "support/scratch_folder.h"

using namespace Norv;
namespace fs = std::filesystem;

namespace {
// path is initialised from scratch, which works only because scratch is declared first and members
// are initialised in declaration order.
class TempDir {
public:
    void Put(const std::string& rel, const std::string& bytes) { BounzelTest::WriteTextFile(scratch / rel, bytes); }
    std::string Slurp(const std::string& rel) { return BounzelTest::ReadTextFile(scratch / rel); }
    BounzelTest::CScratchFolder scratch{"bounzel_file"};
    std::string path = scratch.Path().string();
};

std::string ReadAllText(CFile& f) {
    std::vector<uint8_t> bytes;
    // A failing ReadAll is recorded as a test failure; whatever bytes came are still returned as
    // text.
    EXPECT_TRUE(f.ReadAll(bytes));
    return std::string(bytes.begin(), bytes.end());
}
}  // namespace

// A path starting with a separator replaces current; otherwise it is joined onto current.
// Backslashes count as separators, . and empty segments vanish, and .. at the root is dropped, so
// the result never rises above /.
TEST(Paths, Normalise) {
    struct {
        const char* current;
        const char* path;
        const char* expect;
    } cases[] = {
        {"/", "a/b", "/a/b"},
        {"/system", "fonts/arial28.fnt", "/system/fonts/arial28.fnt"},
        {"/system", "/other", "/other"},
        {"/system", "\\sys\\x.png", "/sys/x.png"},
        {"/a/b", "../c", "/a/c"},
        {"/a/b", "./c/./d/", "/a/b/c/d"},
        {"/", "../../x", "/x"},             // ".." at the root is dropped
        {"/a", "../../../../etc/passwd", "/etc/passwd"},
        {"/a", "", "/a"},
        {"/", "", "/"},
        {"/a", "..", "/"},
        {"/a", "b//c", "/a/b/c"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalisePath(c.current, c.path), c.expect) << c.current << " + " << c.path;
}

TEST(DiskDrive, SamePathManyWays) {
    TempDir dir;
    dir.Put("system/fonts/arial28.fnt", "font bytes");
    // The drive is rooted at the scratch folder, and every drive path is resolved under that root.
    CDiskDrive drive(CString(dir.path.c_str()));
    ASSERT_TRUE(drive.IsValid());
    auto a = drive.OpenFile("/system/fonts/arial28.fnt", kModeRead);
    auto b = drive.OpenFile("\\system\\fonts\\arial28.fnt", kModeRead);
    ASSERT_TRUE(drive.ChangeDir("/system/"));
    auto c = drive.OpenFile("fonts/arial28.fnt", kModeRead);
    for (auto* f : {a.get(), b.get(), c.get()}) {
        ASSERT_TRUE(f->IsOpen());
        EXPECT_EQ(ReadAllText(*f), "font bytes");
    }
    EXPECT_EQ(drive.GetFileSize("fonts/arial28.fnt"), 10u);
    EXPECT_TRUE(drive.FileExists("fonts/arial28.fnt"));
    EXPECT_FALSE(drive.FileExists("fonts"));  // a folder is not a file
    EXPECT_FALSE(drive.ChangeDir("missing"));
    EXPECT_EQ(drive.GetCurrentDir(), "/system");
    CString full;
    // Maps a drive path to the host path under the root; GetFullDirPath also adds a trailing
    // slash.
    drive.GetFullPath(full, "fonts/x.fnt");
    EXPECT_EQ(full, CString((dir.path + "/system/fonts/x.fnt").c_str()));
    drive.GetFullDirPath(full, "fonts");
    EXPECT_EQ(full, CString((dir.path + "/system/fonts/").c_str()));
}

TEST(DiskDrive, CannotClimbAboveItsRoot) {
    TempDir outer;
    outer.Put("secret.txt", "secret");
    outer.Put("inner/ok.txt", "ok");
    // Rooted at inner, whose parent holds secret.txt. Every spelling of .. stops at the root, so
    // secret.txt is looked for inside inner, where it does not exist.
    CDiskDrive drive(CString((outer.path + "/inner").c_str()));
    for (const char* p : {"../secret.txt", "/../secret.txt", "..\\secret.txt", "a/../../secret.txt"}) {
        auto f = drive.OpenFile(p, kModeRead);
        EXPECT_FALSE(f->IsOpen()) << p;
        EXPECT_TRUE(f->IsNull()) << p;
    }
    EXPECT_TRUE(drive.OpenFile("../ok.txt", kModeRead)->IsOpen());  // ".." dropped at the root
    EXPECT_TRUE(drive.ChangeDir(".."));  // the root's parent is the root
    EXPECT_EQ(drive.GetCurrentDir(), "/");
    EXPECT_FALSE(drive.FileExists("../secret.txt"));
}

TEST(DiskDrive, MakeDirListAndWriteModes) {
    TempDir dir;
    CDiskDrive drive(CString(dir.path.c_str()));
    // Creates the missing folders along the path as well.
    EXPECT_TRUE(drive.MakeDir("a/b/c"));
    EXPECT_TRUE(drive.MakeDir("a/b"));  // existing is success
    {
        auto f = drive.OpenFile("a/empty.txt", kModeWriteNew);
        ASSERT_TRUE(f->IsOpen());
    }
    EXPECT_TRUE(fs::exists(dir.path + "/a/empty.txt"));
    EXPECT_EQ(fs::file_size(dir.path + "/a/empty.txt"), 0u);
    dir.Put("a/file10.txt", "x");
    dir.Put("a/file2.txt", "yy");
    ASSERT_TRUE(drive.ChangeDir("a"));
    CArray<SDriveEntry> entries;
    ASSERT_TRUE(drive.List(entries));
    std::vector<std::string> names;
    for (auto& e : entries) names.push_back(e.name.ToStdString() + (e.isFolder ? "/" : ""));
    // Digit runs compare as numbers, so file2 comes before file10.
    EXPECT_EQ(names, (std::vector<std::string>{"b/", "empty.txt", "file2.txt", "file10.txt"}));
    EXPECT_TRUE(drive.List(entries, false, true));
    EXPECT_EQ(entries.GetSize(), 3u);
    dir.Put("a/File2.txt", "z");  // differs only in case: byte order decides
    EXPECT_TRUE(drive.List(entries, false, true));
    ASSERT_EQ(entries.GetSize(), 4u);
    // Byte order puts 'F' before 'f', so File2 sorts first.
    EXPECT_EQ(entries[1].name, "File2.txt");
    EXPECT_EQ(entries[2].name, "file2.txt");

    // Without open-always/create bits a missing file stays missing.
    EXPECT_FALSE(drive.OpenFile("nothere.txt", kFileWrite)->IsOpen());
    EXPECT_FALSE(fs::exists(dir.path + "/a/nothere.txt"));
    EXPECT_TRUE(drive.OpenFile("new.txt", kFileWrite | kFileOpenAlways)->IsOpen());
    // Append keeps what is there and writes at the end.
    dir.Put("a/log.txt", "one");
    {
        auto f = drive.OpenFile("log.txt", kFileWrite | kFileAppend);
        ASSERT_TRUE(f->IsOpen());
        EXPECT_TRUE(f->WriteLine("two"));
    }
    // WriteLine ends the line with CR LF by default, after the bytes already there.
    EXPECT_EQ(dir.Slurp("a/log.txt"), "onetwo\r\n");
    EXPECT_TRUE(drive.CanWrite("log.txt"));
    // CanWrite on a missing file fails and does not create the file.
    EXPECT_FALSE(drive.CanWrite("missing.txt"));
    EXPECT_FALSE(fs::exists(dir.path + "/a/missing.txt"));
}

TEST(DiskFile, DeleteOnCloseAndClosedFileFails) {
    TempDir dir;
    std::string p = dir.path + "/t.bin";
    {
        // Delete-on-close removes the file when f is destroyed at the end of the block.
        CDiskFile f(CString(p.c_str()), kModeReadWriteNew | kFileDeleteOnClose);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_TRUE(fs::exists(p));
    }
    EXPECT_FALSE(fs::exists(p));
    // A default-constructed CDiskFile is closed, so every operation fails and the size is 0.
    CDiskFile closed;
    char buf[4];
    EXPECT_FALSE(closed.Read(buf, 4));
    EXPECT_FALSE(closed.Write(buf, 4));
    EXPECT_FALSE(closed.Seek(0, kSeekSet));
    EXPECT_EQ(closed.GetSize(), 0u);
    // Creates the empty file r, which is then opened read-only.
    CDiskFile readOnly(CString((dir.path + "/r").c_str()), kModeWriteNew);
    readOnly.Close();
    CDiskFile r(CString((dir.path + "/r").c_str()), kModeRead);
    EXPECT_FALSE(r.Write("x", 1));  // not opened for writing
    // 7 is not a known origin, so Seek fails.
    EXPECT_FALSE(r.Seek(0, 7));     // unknown origin
}

TEST(DirectoryScope, RestoresOnceAndReportsFailure) {
    TempDir dir;
    dir.Put("sub/x", "1");
    CDiskDrive drive(CString(dir.path.c_str()));
    {
        // The scope restores the folder on destruction, but only when its own change succeeded.
        CDirectoryScope scope(drive, "sub");
        EXPECT_TRUE(scope.Succeeded());
        EXPECT_EQ(drive.GetCurrentDir(), "/sub");
        {
            CDirectoryScope bad(drive, "missing");
            EXPECT_FALSE(bad.Succeeded());
            EXPECT_EQ(drive.GetCurrentDir(), "/sub");
        }
        EXPECT_EQ(drive.GetCurrentDir(), "/sub");  // the failed scope restored nothing twice
    }
    EXPECT_EQ(drive.GetCurrentDir(), "/");
}

TEST(MemFile, ReadWriteSeekAndStructs) {
    CMemFile f("mem", kModeReadWriteNew, 4);
    uint8_t fields[] = {1, 2, 3, 4, 5, 6, 0xFF, 0xFE};
    // The format gives field sizes 4, 2 and 2, which is 8 bytes in all.
    ASSERT_TRUE(f.WriteStruct(fields, "422"));
    EXPECT_EQ(f.GetSize(), 8u);
    ASSERT_TRUE(f.Seek(0, kSeekSet));
    uint8_t out[8] = {};
    // "44" with maxBytes 4: one field, position 4 bytes on.
    EXPECT_EQ(f.ReadStruct(out, "44", 4), 4u);
    EXPECT_EQ(f.Tell(), 4u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[4], 0);
    ASSERT_TRUE(f.Seek(0, kSeekSet));
    EXPECT_EQ(f.ReadStruct(out, "44"), 8u);
    EXPECT_EQ(std::memcmp(out, fields, 8), 0);
    EXPECT_EQ(f.ReadStruct(out, "4"), 0u);  // nothing left
    char c;
    EXPECT_FALSE(f.Read(&c, 1));
    EXPECT_EQ(f.GetLastRead(), 0u);
    // Seeking before the start fails.
    EXPECT_FALSE(f.Seek(-100, kSeekCur));
    ASSERT_TRUE(f.Seek(-2, kSeekEnd));
    uint16_t v;
    ASSERT_TRUE(f.ReadU16(v));
    // Bytes FF FE read as 0xFEFF, least significant byte first.
    EXPECT_EQ(v, 0xFEFF);
    CMemFile ro("ro", "abc", 3);
    EXPECT_FALSE(ro.Write("x", 1));
}

TEST(File, LinesStringsAndCopy) {
    CMemFile f("mem", kModeReadWriteNew);
    EXPECT_TRUE(f.WriteLine("first"));
    EXPECT_TRUE(f.WriteLine(""));
    f.SetLineBreak(kLineBreakLF);
    EXPECT_TRUE(f.WriteLine("third"));
    f.SetLineBreak(kLineBreakCR);
    EXPECT_TRUE(f.WriteLine("fourth"));
    EXPECT_TRUE(f.WriteString("z1", true));
    EXPECT_TRUE(f.WriteString("last", false));
    // The length is 7 + 2 + 6 + 7 + 3 + 4 = 29. WriteString with true adds a zero after z1, and
    // with false writes last without one.
    EXPECT_EQ(f.GetText(), std::string_view("first\r\n\r\nthird\nfourth\rz1\0last", 29));
    f.Seek(0, kSeekSet);
    CString line;
    std::vector<std::string> lines;
    while (f.ReadLine(line)) lines.push_back(line.ToStdString());
    // ReadLine splits on each of the three line breaks but not on a zero, so z1, the zero and last
    // form one line.
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "", "third", "fourth", std::string("z1\0last", 7)}));
    // 29 - 7 = 22 is where z1 starts.
    f.Seek(-7, kSeekEnd);
    CString s;
    EXPECT_TRUE(f.ReadString(s));
    EXPECT_EQ(s, "z1");
    EXPECT_TRUE(f.ReadString(s));
    EXPECT_EQ(s, "last");  // ends at the end of the file without a zero
    EXPECT_FALSE(f.ReadString(s));

    CMemFile copy("copy", kModeReadWriteNew);
    f.Seek(0, kSeekSet);
    // CopyFrom returns the number of bytes copied, here the whole source.
    EXPECT_EQ(copy.CopyFrom(f), f.GetSize());
    EXPECT_EQ(copy.GetData(), f.GetData());
}

TEST(BufferFile, SingleBytesAndSteppingBack) {
    std::string text(40000, 'a');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    CMemFile source("src", text.data(), text.size());
    CBufferFile in(source);
    std::string got;
    int c;
    size_t n = 0;
    // GetByte gives a negative value at the end, so each real byte, 0 to 255, stays
    // distinguishable.
    while ((c = in.GetByte()) >= 0) {
        got.push_back(static_cast<char>(c));
        // Step back across every refill boundary too.
        if (++n % 16384 == 0) {
            // Skip(-1) followed by GetByte must return the byte just read.
            ASSERT_TRUE(in.Skip(-1));
            ASSERT_EQ(in.GetByte(), c);
        }
    }
    EXPECT_EQ(got, text);
    EXPECT_EQ(in.Tell(), text.size());
    ASSERT_TRUE(in.Seek(5, kSeekSet));
    char buf[3];
    ASSERT_TRUE(in.Read(buf, 3));
    EXPECT_EQ(std::string(buf, 3), "fgh");
    EXPECT_FALSE(in.Write("x", 1));
}

// The buffer is no larger than the file; every size reads whole, and the step back over
// the last byte read works at the end.
TEST(BufferFile, FilesOfEverySizeReadWholeAndStepBackAtTheEnd) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{100}, size_t{16384}, size_t{16385}}) {
        std::string text(size, 'x');
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
        CMemFile source("src", text.data(), text.size());
        CBufferFile in(source);
        std::string got;
        int c;
        while ((c = in.GetByte()) >= 0) got.push_back(static_cast<char>(c));
        EXPECT_EQ(got, text) << size;
        // An empty file has no byte to step back over.
        if (size == 0) continue;
        ASSERT_TRUE(in.Skip(-1)) << size;
        EXPECT_EQ(in.GetByte(), static_cast<unsigned char>(text.back())) << size;
        // After stepping back over the last byte and reading it again, the file is at its end once
        // more.
        EXPECT_EQ(in.GetByte(), -1) << size;
    }
}

TEST(OutputStream, LineBreaksAndValues) {
    CMemFile f("m", kModeReadWriteNew);
    COutputStream& s = f.GetStream();
    // bools are written as yes and no.
    s << "n=" << 42 << " b=" << true << " " << false << " s=" << CString("str");
    s.NewLine(2).Tab(2) << -7;
    s.SetLineBreak(kLineBreakLF);
    s.NewLine();
    s.SetRaw(true);
    s.NewLine();
    CMemFile other("o", kModeReadWriteNew);
    other.GetStream() << "inner";
    s << other;
    // The length is 19 + 4 + 4 + 1 + 1 + 5 = 34. NewLine(2) wrote two CR LF pairs and the next
    // NewLine one LF. In raw mode NewLine wrote a single zero byte, and streaming other appended
    // its text.
    EXPECT_EQ(f.GetText(), std::string_view("n=42 b=yes no s=str\r\n\r\n\t\t-7\n\0inner", 34));
    CNullOutputStream null;
    // CNullOutputStream accepts writes of any value yet reports not open.
    null << "anything" << 1;
    EXPECT_FALSE(null.IsOpen());
}
