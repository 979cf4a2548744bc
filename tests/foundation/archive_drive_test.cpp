/*
 * Tests CArchiveDrive, which mounts an archive held in a CFile as a read-only drive and serves its
 * members as files. Each test builds archive bytes in one of three ways: written out literally,
 * taken from the HandBuilt fixture, or assembled with the archive_bytes.h helpers. It mounts them
 * with Open or OpenPath under a type name, then checks listing, lookups, reads and seeks on the
 * member files it gets back. Chunked members are checked against GetCacheStats. The cache budget
 * is set through static functions, so the test that changes it saves and restores it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "archive_bytes.h"
#include "foundation/archive_drive.h"
#include "support/scratch_folder.h"

using namespace ArchiveBytes;
using ArchiveFixture::HandBuilt;
using ArchiveFixture::SFixture;
using Norv::CArchiveDrive;
using Norv::CArray;
using Norv::CFile;
using Norv::CMemFile;
using Norv::CString;
using Norv::SDriveEntry;

namespace {

// Gives an owning pointer so the result can be handed straight to Open, which takes the file by
// unique_ptr.
std::unique_ptr<CMemFile> MemoryFile(const Bytes& bytes, const char* name = "test.bz") {
    return std::make_unique<CMemFile>(name, bytes.data(), bytes.size());
}

// Reads everything in one call. The buffer is sized from GetSize and the length asked is all ones,
// so Read must stop at the end and report the true count through GetLastRead. An empty file skips
// the read, because Read on an empty member returns false (see the empty member in
// ReadsAHandBuiltArchive).
Bytes ReadAllOf(CFile& file) {
    Bytes out(file.GetSize());
    if (!out.empty()) {
        EXPECT_TRUE(file.Read(out.data(), static_cast<uint32_t>(-1)));
        EXPECT_EQ(file.GetLastRead(), out.size());
    }
    return out;
}

// Deterministic for a given seed, so a test can rebuild the same content to compare against.
Bytes Pattern(size_t size, uint32_t seed) {
    // Compressible but not trivial: runs of words with noise, like game data.
    std::mt19937 random(seed);
    Bytes out(size);
    // A noise byte calls random() twice, once for the one-in-eight test and once for the value.
    // Otherwise the byte repeats "archive " by position: for i = 10 it is "archive "[2], which is
    // 'c'.
    for (size_t i = 0; i < size; ++i) out[i] = (random() % 8 == 0) ? static_cast<uint8_t>(random()) : "archive "[i % 8];
    return out;
}

// Joins the names of the current folder with single spaces and marks folders with a trailing
// slash, e.g. "hello.txt numbers sub/". A failing List gives "<fails>", so an assertion shows the
// failure instead of an empty string. Names keep the order List returns.
CString Names(CArchiveDrive& drive, bool folders = true, bool files = true) {
    CArray<SDriveEntry> entries;
    if (!drive.List(entries, folders, files)) return "<fails>";
    CString out;
    for (const SDriveEntry& e : entries) {
        if (!out.IsEmpty()) out += " ";
        out += e.name;
        if (e.isFolder) out += "/";
    }
    return out;
}

}  // namespace

// The smallest real archive, written out byte for byte: one stored member "a" holding "hi".
TEST(ArchiveDrive, ReadsALiteralArchive) {
    // The lengths agree with each other. L = 25 is U's four bytes plus the 21-byte stream. The
    // directory block length 29 adds L's own four bytes. The archive length 36 matches 5 + 2 + 29,
    // which is everything before the member record size.
    const uint8_t bytes[] = {
        'd', 'e', 'm', 'o', 0,                            // type name
        'h', 'i',                                         // member data of "a" (offset 5)
        25, 0, 0, 0,                                      // L: U and the stream
        18, 0, 0, 0,                                      // U: 18 bytes of records
        0x78, 0x9c, 0x63, 0x64, 0x60, 0x60, 0x60, 0x04,   // zlib stream of the records
        0xe2, 0x44, 0x06, 0x26, 0x20, 0xc9, 0x0a, 0xc4,   //   1 entry; flags 1, "a", 0;
        0x00, 0x04, 0x20, 0x00, 0x6b,                     //   size 2; offset 5
        8, 0, 0, 0,                                       // member record size
        1, 0, 0, 0,                                       // version 1, reserved
        0x00, 0x20, 0, 0,                                 // chunk size 8192
        36, 0, 0, 0,                                      // archive length
        29, 0, 0, 0,                                      // directory block length
        20, 0, 0, 0,                                      // header length
        0x00, 'N', 'R', 'V', 'A', 'R', 'C', 'H'};         // trailer
    CArchiveDrive drive;
    // Open takes ownership of the memory file, and the type asked must match the zero-terminated
    // name at the start.
    ASSERT_TRUE(drive.Open(std::make_unique<CMemFile>("tiny.bzdemo", bytes, sizeof(bytes)), "demo"));
    EXPECT_EQ(Names(drive), "a");
    EXPECT_EQ(ReadAllOf(*drive.OpenFile("a", Norv::kModeRead)), Of("hi"));
}

TEST(ArchiveDrive, ReadsAHandBuiltArchive) {
    SFixture f = HandBuilt();
    CArchiveDrive drive;
    ASSERT_TRUE(drive.Open(MemoryFile(f.bytes), "LEVELS"));  // the type ignores case
    // GetType gives "levels" even though "LEVELS" was asked.
    EXPECT_EQ(drive.GetType(), "levels");
    // With 4-byte chunks, the 10-byte numbers member spans three chunks holding 4, 4 and 2 bytes.
    EXPECT_EQ(drive.GetChunkSize(), 4u);
    EXPECT_EQ(drive.GetCurrentDir(), "/");
    EXPECT_EQ(Names(drive), "hello.txt numbers sub/");
    EXPECT_EQ(Names(drive, true, false), "sub/");
    EXPECT_EQ(Names(drive, false, true), "hello.txt numbers");

    auto hello = drive.OpenFile("/hello.txt", Norv::kModeRead);
    ASSERT_TRUE(hello->IsOpen());
    EXPECT_FALSE(hello->IsNull());
    EXPECT_EQ(hello->GetPath(), "/hello.txt");
    EXPECT_EQ(ReadAllOf(*hello), Of("Hello, world"));

    auto numbers = drive.OpenFile("numbers", Norv::kModeRead);
    ASSERT_TRUE(numbers->IsOpen());
    EXPECT_EQ(numbers->GetSize(), 10u);
    EXPECT_EQ(ReadAllOf(*numbers), f.numbers);
    // Pieces across chunk boundaries, with seeks from every origin.
    char piece[8] = {};
    // Bytes 3 to 8 come from all three chunks: byte 3 from the first, 4 to 7 from the second, 8
    // from the third. Tell then stands at 9.
    ASSERT_TRUE(numbers->Seek(3, Norv::kSeekSet));
    ASSERT_TRUE(numbers->Read(piece, 6));
    EXPECT_EQ(std::string(piece, 6), "345678");
    EXPECT_EQ(numbers->Tell(), 9u);
    // From 9, two back is 7. Asking for 8 bytes gets only the 3 that are left, and Read still
    // returns true because some bytes came.
    ASSERT_TRUE(numbers->Seek(-2, Norv::kSeekCur));
    ASSERT_TRUE(numbers->Read(piece, 8));
    EXPECT_EQ(numbers->GetLastRead(), 3u);
    EXPECT_EQ(std::string(piece, 3), "789");
    // Ten back from the end of a 10-byte member is 0. A position before the start, or the unknown
    // origin 3, is refused.
    ASSERT_TRUE(numbers->Seek(-10, Norv::kSeekEnd));
    EXPECT_EQ(numbers->Tell(), 0u);
    EXPECT_FALSE(numbers->Seek(-1, Norv::kSeekSet));
    EXPECT_FALSE(numbers->Seek(0, 3));
    // Past the end: reading gives nothing.
    ASSERT_TRUE(numbers->Seek(20, Norv::kSeekSet));
    EXPECT_FALSE(numbers->Read(piece, 1));
    EXPECT_EQ(numbers->GetLastRead(), 0u);
    // Members are read-only, so Write fails.
    EXPECT_FALSE(numbers->Write("x", 1));

    // ChangeDir accepts a trailing slash, and GetCurrentDir reports the folder without it.
    ASSERT_TRUE(drive.ChangeDir("sub/"));
    EXPECT_EQ(drive.GetCurrentDir(), "/sub");
    EXPECT_EQ(Names(drive), "c.txt empty");
    EXPECT_EQ(ReadAllOf(*drive.OpenFile("c.txt", Norv::kModeRead)), Of("xyz"));
    auto empty = drive.OpenFile("empty", Norv::kModeRead);
    ASSERT_TRUE(empty->IsOpen());
    EXPECT_EQ(empty->GetSize(), 0u);
    // A zero-size member opens, but any Read of it returns false.
    EXPECT_FALSE(empty->Read(piece, static_cast<uint32_t>(-1)));
    // The path is resolved against the current folder /sub, so .. reaches the root.
    EXPECT_TRUE(drive.FileExists("../hello.txt"));
    EXPECT_TRUE(drive.ChangeDir("../"));
    EXPECT_EQ(drive.GetCurrentDir(), "/");
}

TEST(ArchiveDrive, FoldersExistenceAndLookups) {
    SFixture f = HandBuilt();
    CArchiveDrive drive;
    ASSERT_TRUE(drive.Open(MemoryFile(f.bytes), ""));  // no type asked: the last archive
    EXPECT_TRUE(drive.FileExists("/sub/c.txt"));
    // Backslashes work as separators as well as slashes.
    EXPECT_TRUE(drive.FileExists("\\sub\\c.txt"));
    EXPECT_TRUE(drive.FileExists("SUB/C.TXT"));  // names written on a case-blind host
    EXPECT_FALSE(drive.FileExists("/sub"));      // a folder is not a file
    EXPECT_FALSE(drive.FileExists("/missing"));
    // A file in the middle of a path does not act as a folder.
    EXPECT_FALSE(drive.FileExists("/hello.txt/x"));
    EXPECT_EQ(drive.GetFileSize("/sub/c.txt"), 3u);
    // A missing member and an empty one both give size 0; only FileExists tells them apart.
    EXPECT_EQ(drive.GetFileSize("/nothing"), 0u);
    // ChangeDir to a file or to a missing path fails and leaves the current folder as it was.
    EXPECT_FALSE(drive.ChangeDir("/hello.txt"));
    EXPECT_FALSE(drive.ChangeDir("/nowhere"));
    EXPECT_EQ(drive.GetCurrentDir(), "/");
    // The drive is read-only, so CanWrite and MakeDir fail even for members that exist.
    EXPECT_FALSE(drive.CanWrite("/hello.txt"));
    EXPECT_FALSE(drive.MakeDir("/new"));
    {
        // The scope changes folder for its lifetime and converts to bool for success. A failed
        // scope leaves the folder alone, and when the block ends the successful one restores /.
        Norv::CDirectoryScope scope(drive, "/sub");
        ASSERT_TRUE(scope);
        EXPECT_EQ(drive.GetCurrentDir(), "/sub");
        Norv::CDirectoryScope missing(drive, "nope");
        EXPECT_FALSE(missing);
        EXPECT_EQ(drive.GetCurrentDir(), "/sub");
    }
    EXPECT_EQ(drive.GetCurrentDir(), "/");
    // Depth 0 shows no operation left the lock held.
    EXPECT_EQ(drive.GetLock().GetDepth(), 0);
}

TEST(ArchiveDrive, OnlyReadOnlyOpensOfExistingMembersGiveFiles) {
    SFixture f = HandBuilt();
    CArchiveDrive drive;
    EXPECT_TRUE(drive.OpenFile("/hello.txt", Norv::kModeRead)->IsNull());  // not mounted yet
    // List fails while nothing is mounted; the array passed to it is a throwaway temporary.
    EXPECT_FALSE(drive.List(*std::make_unique<CArray<SDriveEntry>>()));
    ASSERT_TRUE(drive.Open(MemoryFile(f.bytes), "levels"));
    // Writing modes, the raw values 0, 2, 3, 5 and 9, and read combined with delete-on-close all
    // give a null file, never an open one.
    for (uint32_t mode : {Norv::kModeWriteNew, Norv::kModeReadWriteNew, Norv::kModeWriteNewThrough, 2u, 3u, 5u, 9u,
                          0u, Norv::kFileRead | Norv::kFileDeleteOnClose}) {
        auto file = drive.OpenFile("/hello.txt", mode);
        EXPECT_FALSE(file->IsOpen()) << mode;
        EXPECT_TRUE(file->IsNull()) << mode;
    }
    // Folders and missing names give a null file too.
    EXPECT_TRUE(drive.OpenFile("/sub", Norv::kModeRead)->IsNull());
    EXPECT_TRUE(drive.OpenFile("/missing.txt", Norv::kModeRead)->IsNull());
    // Hints do not make a read-only open a writing one.
    EXPECT_TRUE(drive.OpenFile("/hello.txt", Norv::kModeRead | Norv::kFileSequential)->IsOpen());
}

TEST(ArchiveDrive, MembersOutlivingTheirDriveReportClosed) {
    SFixture f = HandBuilt();
    std::unique_ptr<CFile> file;
    {
        CArchiveDrive drive;
        ASSERT_TRUE(drive.Open(MemoryFile(f.bytes), "levels"));
        // file is declared outside the block, so it outlives the drive that made it.
        file = drive.OpenFile("/numbers", Norv::kModeRead);
        auto other = drive.OpenFile("/hello.txt", Norv::kModeRead);
        other.reset();  // closes and leaves the table of open members
        ASSERT_TRUE(file->IsOpen());
    }
    char c;
    // Once the drive is destroyed, its member reports closed and every call fails or returns 0.
    EXPECT_FALSE(file->IsOpen());
    EXPECT_FALSE(file->Read(&c, 1));
    EXPECT_EQ(file->GetSize(), 0u);
    EXPECT_FALSE(file->Seek(0, Norv::kSeekSet));
}

// Two archives are appended one after the other into one buffer. Open with a type picks the
// archive of that name, and an empty type takes the last one.
TEST(ArchiveDrive, FindsEitherOfTwoArchivesInOneFile) {
    Bytes file;
    Bytes levelsRecords, assetsRecords;
    U32(levelsRecords, 1);
    // The arguments are size then offset: 5 bytes of "LEVEL" placed at 7, just past the six-letter
    // type name and its zero.
    StoredMember(levelsRecords, "one.bzlevel", 5, 7);
    Archive(file, "levels", Of("LEVEL"), levelsRecords);
    U32(assetsRecords, 1);
    StoredMember(assetsRecords, "font.fnt", 4, 7);
    Archive(file, "assets", Of("FONT"), assetsRecords);

    CArchiveDrive drive;
    ASSERT_TRUE(drive.Open(MemoryFile(file), "levels"));
    EXPECT_EQ(ReadAllOf(*drive.OpenFile("one.bzlevel", Norv::kModeRead)), Of("LEVEL"));
    // Only the chosen archive is mounted, so the other archive's member is not visible.
    EXPECT_FALSE(drive.FileExists("font.fnt"));
    ASSERT_TRUE(drive.Open(MemoryFile(file), "Assets"));
    EXPECT_EQ(ReadAllOf(*drive.OpenFile("font.fnt", Norv::kModeRead)), Of("FONT"));
    ASSERT_TRUE(drive.Open(MemoryFile(file), ""));
    EXPECT_EQ(drive.GetType(), "assets");
    // A failed Open leaves nothing mounted: the archive mounted before is gone too.
    EXPECT_FALSE(drive.Open(MemoryFile(file), "demo"));
    EXPECT_FALSE(drive.IsOpen());
    EXPECT_TRUE(drive.OpenFile("font.fnt", Norv::kModeRead)->IsNull());
}

TEST(ArchiveDrive, OpensFromDiskAndRefusesWhatIsNotAnArchive) {
    SFixture f = HandBuilt();
    BounzelTest::CScratchFolder scratch("bounzel_archive_open");
    CString path(scratch.File("open_test.bz").c_str());
    {
        Norv::CDiskFile out(path, Norv::kModeWriteNew);
        ASSERT_TRUE(out.Write(f.bytes.data(), static_cast<uint32_t>(f.bytes.size())));
    }
    CArchiveDrive drive;
    ASSERT_TRUE(drive.OpenPath(path, "levels"));
    EXPECT_EQ(ReadAllOf(*drive.OpenFile("/sub/c.txt", Norv::kModeRead)), Of("xyz"));
    // A failed OpenPath also unmounts what was open.
    EXPECT_FALSE(drive.OpenPath(path + ".missing", "levels"));
    EXPECT_FALSE(drive.IsOpen());

    // A null pointer, a CNullFile, a write-only memory file and plain text are each refused.
    EXPECT_FALSE(drive.Open(nullptr, "levels", false));
    EXPECT_FALSE(drive.Open(std::make_unique<Norv::CNullFile>(), "levels"));
    EXPECT_FALSE(drive.Open(std::make_unique<CMemFile>("write-only", Norv::kFileWrite), "levels"));
    EXPECT_FALSE(drive.Open(MemoryFile(Of("just some text that is long enough to be looked at")), ""));
}

// Members of exactly one chunk and of one byte more, read whole and from the middle, and
// what the cache does while reading them.
TEST(ArchiveDrive, ChunkBoundaries) {
    // Sizes one under, at and one over the 8192 chunk size, plus three chunks and a byte, so the
    // last chunk holds 8191, 8192, 1 and 1 bytes.
    for (uint32_t size : {8191u, 8192u, 8193u, 3 * 8192u + 1}) {
        Bytes content = Pattern(size, size);
        std::vector<uint32_t> chunks;
        Bytes data = Chunks(content, 8192, chunks);
        Bytes records, file;
        U32(records, 1);
        // Offset 5 again puts the data just past "demo" and its zero.
        CompressedMember(records, "m", size, 5, chunks);
        Archive(file, "demo", data, records);

        CArchiveDrive drive;
        ASSERT_TRUE(drive.Open(MemoryFile(file), "demo"));
        auto member = drive.OpenFile("m", Norv::kModeRead);
        EXPECT_EQ(ReadAllOf(*member), content) << size;
        // loads counts inflated chunks, and (size + 8191) / 8192 rounds up: 8193 gives 2 and 24577
        // gives 4.
        EXPECT_EQ(drive.GetCacheStats().loads, (size + 8191) / 8192) << size;
        // The last byte comes from the last chunk, which holds size % 8192 bytes (or all).
        uint8_t last = 0;
        ASSERT_TRUE(member->Seek(size - 1, Norv::kSeekSet));
        ASSERT_TRUE(member->Read(&last, 1));
        EXPECT_EQ(last, content.back());
        EXPECT_EQ(drive.GetCacheStats().loads, (size + 8191) / 8192) << "read again from the cache";
    }
}

// 1000 random 100-byte pieces of a 4 MB member inflate only the chunks they touch, and
// once those are cached none is inflated twice.
TEST(ArchiveDrive, RandomPiecesInflateOnlyTheChunksTouched) {
    // 4 MB in 8192-byte chunks is 512 chunks.
    const uint32_t size = 4u << 20;
    Bytes content = Pattern(size, 7);
    std::vector<uint32_t> chunks;
    Bytes data = Chunks(content, 8192, chunks);
    Bytes records, file;
    U32(records, 1);
    CompressedMember(records, "music.raw", size, 7, chunks);
    Archive(file, "assets", data, records);

    const uint32_t savedBudget = CArchiveDrive::GetCacheBudget();
    // 64 MB holds all 512 chunks, so nothing is evicted and the second pass must load nothing new.
    CArchiveDrive::SetCacheBudget(64u << 20);
    CArchiveDrive drive;
    ASSERT_TRUE(drive.Open(MemoryFile(file), "assets"));
    auto member = drive.OpenFile("music.raw", Norv::kModeRead);
    std::mt19937 random(99);
    std::vector<uint32_t> starts(1000);
    std::set<uint32_t> touched;
    uint64_t lookups = 0;  // chunks spanned by the reads of one pass
    for (uint32_t& s : starts) {
        // Starts stay below size - 100 so each piece fits. A piece starting at 8150 ends at 8249,
        // spans chunks 0 and 1, and counts as two lookups.
        s = random() % (size - 100);
        touched.insert(s / 8192);
        touched.insert((s + 99) / 8192);
        lookups += s / 8192 == (s + 99) / 8192 ? 1 : 2;
    }
    uint8_t piece[100];
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t s : starts) {
            ASSERT_TRUE(member->Seek(s, Norv::kSeekSet));
            ASSERT_TRUE(member->Read(piece, 100));
            ASSERT_EQ(0, std::memcmp(piece, content.data() + s, 100));
        }
        EXPECT_EQ(drive.GetCacheStats().loads, touched.size()) << "pass " << pass;
    }
    // Over two passes there are 2 * lookups chunk lookups. The test expects each lookup to be
    // either a load or a hit, and loads stayed at touched.size().
    EXPECT_EQ(drive.GetCacheStats().hits, 2 * lookups - touched.size());

    // Under the game's budget the cache stays within it (plus the chunk being loaded).
    CArchiveDrive::SetCacheBudget(262144);
    // Emptying the cache lets the small budget start from nothing. 262144 bytes is 32 chunks, and
    // one chunk over is allowed while it loads.
    drive.ClearCache();
    for (uint32_t s : starts) {
        member->Seek(s, Norv::kSeekSet);
        ASSERT_TRUE(member->Read(piece, 100));
        ASSERT_LE(drive.GetCacheStats().bytes, 262144u + 8192u);
    }
    // A budget of nothing still keeps the chunk being read (room is made before a load,
    // so the one before it stays too).
    CArchiveDrive::SetCacheBudget(0);
    member->Seek(0, Norv::kSeekSet);
    EXPECT_EQ(ReadAllOf(*member), content);
    EXPECT_EQ(drive.GetCacheStats().chunks, 2u);
    // Restores the budget so later tests see the value they started with.
    CArchiveDrive::SetCacheBudget(savedBudget);
}

// A Lock subclass counts calls. Five operations after the open must take the lock at least five
// times, and depth 0 afterwards shows each lock was released.
TEST(ArchiveDrive, EveryOperationHoldsTheDrivesLock) {
    struct CWatchedLock : Norv::CLock {
        int* calls;
        explicit CWatchedLock(int* c) : calls(c) {}
        void Lock() override {
            ++*calls;
            CLock::Lock();
        }
    };
    SFixture f = HandBuilt();
    int calls = 0;
    CArchiveDrive drive;
    drive.SetLock(std::make_unique<CWatchedLock>(&calls));
    ASSERT_TRUE(drive.Open(MemoryFile(f.bytes), "levels"));
    auto file = drive.OpenFile("numbers", Norv::kModeRead);
    // Counting from here leaves out the locks taken by Open and OpenFile.
    int before = calls;
    char c;
    file->Read(&c, 1);
    file->Seek(0, Norv::kSeekSet);
    file->GetSize();
    drive.FileExists("numbers");
    drive.ChangeDir("sub");
    EXPECT_GE(calls, before + 5);
    EXPECT_EQ(drive.GetLock().GetDepth(), 0);
}

// Mounting again from the file the drive already owns must not lose the file.
TEST(ArchiveDrive, ReopensFromTheFileItOwns) {
    SFixture f = HandBuilt();
    CArchiveDrive drive;
    CMemFile* file = new CMemFile("owned.bz", f.bytes.data(), f.bytes.size());
    // The same raw pointer is passed twice, first with true and then with false. The read below
    // shows the file still works after the remount.
    ASSERT_TRUE(drive.Open(file, "levels", true));
    ASSERT_TRUE(drive.Open(file, "levels", false));
    EXPECT_EQ(ReadAllOf(*drive.OpenFile("/sub/c.txt", Norv::kModeRead)), Of("xyz"));
}
