/*
 * Checks that the archive reader refuses damaged archives and stays usable when only a chunk is
 * damaged. SParts builds one small valid archive through the ArchiveBytes writers. Each case
 * builds a copy with one header field, directory block field or record list changed, and must fail
 * Open with a log line naming "bad.bz". In the chunk cases the archive does open, but reading the
 * damaged member fails while the position holds and the stored member still reads.
 */
#include <gtest/gtest.h>

#include <functional>

#include "archive_bytes.h"
#include "foundation/archive_drive.h"
#include "support/log_capture.h"

using namespace ArchiveBytes;
using Norv::CArchiveDrive;
using Norv::CMemFile;

namespace {

// A small valid archive of type "t" with a chunk size of 16:
//   "s"  stored,     "hello" at offset 2
//   "z"  compressed, 20 bytes at offset 7, two chunks
struct SParts {
    // Member data only, starting right after the type name "t" and its zero, so its first byte is
    // archive offset 2.
    Bytes data;
    Bytes records;
    SHeader header;
    // Twenty bytes with a chunk size of 16 give two chunks, of 16 and 4 bytes.
    Bytes zContent = Of("abcdefghijklmnopqrst");
    std::vector<uint32_t> chunks;

    // The order of the Appends fixes the offsets the records name: "hello" at 2 and the chunks of
    // "z" at 2 + 5 = 7.
    SParts() {
        header.chunkSize = 16;
        Append(data, Of("hello"));
        Append(data, Chunks(zContent, 16, chunks));
        U32(records, 2);
        StoredMember(records, "s", 5, 2);
        CompressedMember(records, "z", 20, 7, chunks);
    }
    // Builds from the fields each time, so a case can change records or header first and still get
    // a consistent archive around them.
    Bytes Build() const {
        Bytes out;
        Archive(out, "t", data, records, header);
        return out;
    }
};

// The drive takes the memory file over. The file name "bad.bz" is what the log check looks for.
bool Opens(const Bytes& bytes) {
    CArchiveDrive drive;
    return drive.Open(std::make_unique<CMemFile>("bad.bz", bytes.data(), bytes.size()), "t");
}

// The label is printed with each failed expectation. make builds the bytes for one case.
struct SCase {
    const char* what;
    std::function<Bytes()> make;
};

// Offsets of the header fields, counted from the end of the file.
constexpr size_t kRecordSizeFromEnd = 32, kChunkSizeFromEnd = 24, kArchiveLengthFromEnd = 20,
                 kBlockLengthFromEnd = 16, kHeaderLengthFromEnd = 12;

// Overwrites one u32 of the trailing header, counted from the end. For example, 12 is the header
// length just before the 8-byte trailer.
Bytes WithField(size_t fromEnd, uint32_t value) {
    Bytes b = SParts().Build();
    WriteU32At(b, b.size() - fromEnd, value);
    return b;
}

// Only the records change; data and header stay, so offsets 2 and 7 still point at real bytes.
Bytes WithRecords(const Bytes& records) {
    SParts p;
    p.records = records;
    return p.Build();
}

// The directory block of a valid archive with its L or U changed.
Bytes WithBlockField(size_t fieldOffset, uint32_t value) {
    // Reaches the directory block through the block length stored in the header.
    Bytes b = SParts().Build();
    size_t blockLength = ReadU32(b, b.size() - kBlockLengthFromEnd);
    // 32 is where the 20-byte header starts, counted from the end, behind the 4-byte header length
    // and the 8-byte trailer. The block length counts L, U and the stream, so block points at L:
    // offset 0 is L and offset 4 is U.
    size_t block = b.size() - 32 - blockLength;
    WriteU32At(b, block + fieldOffset, value);
    return b;
}

}  // namespace

TEST(ArchiveCorrupt, TheValidBaseOpensAndReads) {
    SParts parts;
    Bytes bytes = parts.Build();
    CArchiveDrive drive;
    ASSERT_TRUE(drive.Open(std::make_unique<CMemFile>("ok.bz", bytes.data(), bytes.size()), "t"));
    auto z = drive.OpenFile("z", Norv::kModeRead);
    Bytes out(20);
    ASSERT_TRUE(z->Read(out.data(), 20));
    EXPECT_EQ(out, parts.zContent);
}

// Every prefix, from zero bytes to one short of whole, must fail.
TEST(ArchiveCorrupt, EveryTruncationFailsToOpen) {
    Bytes bytes = SParts().Build();
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(Opens(Bytes(bytes.begin(), bytes.begin() + length))) << length;
    Bytes longer = bytes;
    longer.push_back(0);  // the trailer is no longer at the end
    EXPECT_FALSE(Opens(longer));
}

TEST(ArchiveCorrupt, DamagedStructureFailsToOpen) {
    // Each level is a count of 1 followed by one folder "d". The innermost folder has a count of
    // 0, so depth gives that many nested folders.
    auto nested = [](int depth) {
        Bytes r;
        for (int i = 0; i < depth; ++i) {
            U32(r, 1);
            Folder(r, "d");
        }
        U32(r, 0);
        return r;
    };
    // Header fields are changed one at a time.
    const std::vector<SCase> cases = {
        {"trailer changed", [] { Bytes b = SParts().Build(); b.back() = 'X'; return b; }},
        {"header length huge", [] { return WithField(kHeaderLengthFromEnd, 0xffffffffu); }},
        {"header length short", [] { return WithField(kHeaderLengthFromEnd, 19); }},
        {"header length past the start", [] { return WithField(kHeaderLengthFromEnd, 5000); }},
        {"archive length huge", [] { return WithField(kArchiveLengthFromEnd, 0xfffffff0u); }},
        {"archive length one too many", [] {
             // One more than the true length puts the archive start one byte before the file.
             Bytes b = SParts().Build();
             WriteU32At(b, b.size() - kArchiveLengthFromEnd, ReadU32(b, b.size() - kArchiveLengthFromEnd) + 1);
             return b;
         }},
        {"directory block longer than the archive", [] { return WithField(kBlockLengthFromEnd, 0x7fffffffu); }},
        {"directory block too short", [] { return WithField(kBlockLengthFromEnd, 4); }},
        {"chunk size zero", [] { return WithField(kChunkSizeFromEnd, 0); }},
        {"chunk size huge", [] { return WithField(kChunkSizeFromEnd, 0xffffffffu); }},
        {"chunk size disagreeing with the chunk counts", [] { return WithField(kChunkSizeFromEnd, 8); }},
        {"member record size huge", [] { return WithField(kRecordSizeFromEnd, 0xffffffffu); }},
        {"member record size without the offset", [] { return WithField(kRecordSizeFromEnd, 4); }},
        {"directory length past its block", [] { return WithBlockField(0, 0x10000); }},
        {"directory inflating to less than it claims", [] { return WithBlockField(4, 1000); }},
        {"directory inflating to more than it claims", [] { return WithBlockField(4, 10); }},
        {"directory claiming a huge size", [] { return WithBlockField(4, 0xffffffffu); }},
        {"directory stream damaged", [] {
             // Bytes 10 to 15 of the block lie past L, U and the two-byte zlib header, inside the
             // deflate data.
             Bytes b = SParts().Build();
             size_t block = b.size() - 32 - ReadU32(b, b.size() - kBlockLengthFromEnd);
             for (size_t i = block + 10; i < block + 16; ++i) b[i] ^= 0x5a;
             return b;
         }},
        {"entry count in the millions", [] { Bytes r; U32(r, 5000000); StoredMember(r, "s", 5, 2); return WithRecords(r); }},
        {"a million tiny folders", [] {
             Bytes r;
             // Each folder record with its empty count is 10 bytes, so this is about 10 MB of
             // records.
             U32(r, 1000000);
             for (int i = 0; i < 1000000; ++i) { Folder(r, "a"); U32(r, 0); }
             return WithRecords(r);
         }},
        {"empty directory records", [] { return WithRecords({}); }},
        {"name without its zero", [] { Bytes r; U32(r, 1); U32(r, 1); Text(r, "name", false); return WithRecords(r); }},
        {"member record cut short", [] { Bytes r; U32(r, 1); U32(r, 1); Text(r, "s"); U32(r, 5); return WithRecords(r); }},
        {"name with a separator", [] { Bytes r; U32(r, 1); StoredMember(r, "a/b", 5, 2); return WithRecords(r); }},
        {"empty name", [] { Bytes r; U32(r, 1); StoredMember(r, "", 5, 2); return WithRecords(r); }},
        {"name \"..\"", [] { Bytes r; U32(r, 1); Folder(r, ".."); U32(r, 0); return WithRecords(r); }},
        {"folders nested thousands deep", [nested] { return WithRecords(nested(5000)); }},
        {"folders nested one too deep", [nested] { return WithRecords(nested(CArchiveDrive::kMaxDepth + 1)); }},
        {"member offset past the end", [] { Bytes r; U32(r, 1); StoredMember(r, "s", 5, 0x7fffffff); return WithRecords(r); }},
        {"member offset inside the type name", [] { Bytes r; U32(r, 1); StoredMember(r, "s", 5, 0); return WithRecords(r); }},
        {"member size past the data", [] { Bytes r; U32(r, 1); StoredMember(r, "s", 0xffffffffu, 2); return WithRecords(r); }},
        {"chunk count below the size", [] {
             // One chunk offset for 20 bytes at a chunk size of 16, where two are needed.
             SParts p; Bytes r; U32(r, 1); CompressedMember(r, "z", 20, 7, {p.chunks[0]}); return WithRecords(r); }},
        {"chunk count above the size", [] {
             SParts p; Bytes r; U32(r, 1); CompressedMember(r, "z", 10, 7, p.chunks); return WithRecords(r); }},
        {"chunk count in the millions", [] {
             // Flags 5 mark a compressed member. The record claims four million chunk offsets but
             // holds none.
             Bytes r; U32(r, 1); U32(r, 5); Text(r, "z"); U32(r, 20); U32(r, 7); U32(r, 4000000); return WithRecords(r); }},
        {"compressed size beyond what its data can hold", [] {
             // 960 chunks of 4 MB: the count fits the size, but 40 bytes of data cannot.
             std::vector<uint32_t> offsets;
             for (uint32_t i = 0; i < 960; ++i) offsets.push_back(i * 4);
             Bytes r; U32(r, 1); CompressedMember(r, "z", 0xf0000000u, 7, offsets);
             // The chunk size is raised to 4 MB so that 960 chunks is the right count for the
             // size.
             SParts p; p.records = r; p.header.chunkSize = 4u << 20; return p.Build(); }},
        {"chunk offset past the end", [] {
             SParts p; Bytes r; U32(r, 1); CompressedMember(r, "z", 20, 7, {0, 0x10000000}); return WithRecords(r); }},
        {"chunk offsets out of order", [] {
             // The two valid offsets swapped, so the second is lower than the first.
             SParts p; Bytes r; U32(r, 1); CompressedMember(r, "z", 20, 7, {p.chunks[1], p.chunks[0]}); return WithRecords(r); }},
    };
    // Take empties the captured log, so each case sees only its own lines.
    BounzelTest::CLogCapture log;
    for (const SCase& c : cases) {
        EXPECT_FALSE(Opens(c.make())) << c.what;
        // Each failure says why in the log, naming the file.
        std::string said = log.Take();
        EXPECT_NE(said.find("Archive \"bad.bz\" "), std::string::npos) << c.what << ": " << said;
        // Setting ARCHIVE_SHOW_LOG prints each case's log line, to look them over by eye.
        if (getenv("ARCHIVE_SHOW_LOG")) printf("%-50s%s\n", c.what, said.c_str());
    }
    // The depth the reader does take.
    EXPECT_TRUE(Opens(WithRecords(nested(CArchiveDrive::kMaxDepth))));
}

// Damage inside a chunk is found when the chunk is read: the read fails with nothing read
// and the position kept, and other members read on.
TEST(ArchiveCorrupt, DamagedChunksFailTheirReads) {
    // Makes "z" a single chunk at data offset 7 from whatever bytes are given. A size of 16 equals
    // the chunk size, so one chunk is the right count and Open succeeds.
    auto withChunk = [](const Bytes& chunkBytes, uint32_t size) {
        SParts p;
        p.data = Of("hello");
        Append(p.data, chunkBytes);
        p.records.clear();
        U32(p.records, 2);
        StoredMember(p.records, "s", 5, 2);
        CompressedMember(p.records, "z", size, 7, {0});
        return p.Build();
    };
    // The length prefix is written separately from the stream, so it can disagree with the bytes
    // that follow.
    auto chunk = [](const Bytes& packed, uint32_t claimedLength) {
        Bytes b;
        U32(b, claimedLength);
        Append(b, packed);
        return b;
    };
    const Bytes sixteen = Of("0123456789abcdef");
    const Bytes good = Deflate(sixteen);
    // Flips two bytes just past the two-byte zlib header.
    Bytes garbled = good;
    garbled[4] ^= 0xff;
    garbled[5] ^= 0xff;
    const std::vector<SCase> cases = {
        {"compressed length past the end", [&] { return withChunk(chunk(good, 0xfffffff0u), 16); }},
        {"compressed length zero", [&] { return withChunk(chunk(good, 0), 16); }},
        {"compressed length cutting the stream", [&] { return withChunk(chunk(good, static_cast<uint32_t>(good.size() - 3)), 16); }},
        {"stream damaged", [&] { return withChunk(chunk(garbled, static_cast<uint32_t>(garbled.size())), 16); }},
        {"stream of more than a chunk", [&] {
             Bytes twice = sixteen;
             Append(twice, sixteen);
             Bytes packed = Deflate(twice);
             return withChunk(chunk(packed, static_cast<uint32_t>(packed.size())), 16);
         }},
        {"stream of less than the chunk", [&] {
             // Inflates to 4 bytes where the chunk must give 16.
             Bytes packed = Deflate(Of("0123"));
             return withChunk(chunk(packed, static_cast<uint32_t>(packed.size())), 16);
         }},
        {"not a zlib stream", [&] { return withChunk(chunk(sixteen, 16), 16); }},
    };
    BounzelTest::CLogCapture log;
    for (const SCase& c : cases) {
        Bytes bytes = c.make();
        CArchiveDrive drive;
        ASSERT_TRUE(drive.Open(std::make_unique<CMemFile>("bad.bz", bytes.data(), bytes.size()), "t")) << c.what;
        auto z = drive.OpenFile("z", Norv::kModeRead);
        ASSERT_TRUE(z->IsOpen()) << c.what;
        uint8_t buffer[32];
        // Starting at byte 2, inside the only chunk, makes the log name byte 2 and lets Tell show
        // that the position did not move.
        ASSERT_TRUE(z->Seek(2, Norv::kSeekSet));
        // The largest request, reading as far as the member goes.
        EXPECT_FALSE(z->Read(buffer, static_cast<uint32_t>(-1))) << c.what;
        EXPECT_EQ(z->GetLastRead(), 0u) << c.what;
        EXPECT_EQ(z->Tell(), 2u) << c.what;
        EXPECT_NE(log.Take().find("member \"/z\" is damaged at byte 2"), std::string::npos) << c.what;
        // A failed chunk read must leave the drive able to read other members.
        auto s = drive.OpenFile("s", Norv::kModeRead);
        ASSERT_TRUE(s->Read(buffer, 5)) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "hello");
    }
}
