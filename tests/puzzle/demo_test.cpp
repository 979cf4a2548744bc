// Demo streams and the start-up demo archive: the exact bytes, and what damaged or
// hostile files are turned into.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/archive_drive.h"
#include "puzzle/demo.h"
#include "puzzle_test_util.h"

using namespace Bounzel;
using namespace BounzelTest;

namespace {

// Checks that CDemo writes a four-byte little-endian seed and then five bytes per tick, plays its
// records back once each until rewound, and turns short, cut, out-of-range or oversized streams
// into either a refusal or a cleaned record list plus a log line. The archive tests pack a level
// text and a stream with WriteDemoArchive, then read them back through ReadDemoArchive and
// ReadAnyDemo. They also feed in hand-built archives with the wrong type or missing members.
// Bytes, Archive and MemFile build every input in memory, and CHugeFile reports a size without
// holding any data.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// A file that claims a size and counts what is asked of it, for streams too large to make.
class CHugeFile : public Norv::CFile {
public:
    explicit CHugeFile(uint32_t size) : m_size(size) { m_path = "huge.bzdemo"; }
    uint32_t GetSize() override { return m_size; }
    // Read always fails and only adds the count to requested. A nonzero requested therefore means
    // the reader tried to pull bytes from a file it should have refused by size alone.
    bool Read(void*, uint32_t count) override {
        requested += count;
        m_lastRead = 0;
        return false;
    }
    bool Write(const void*, uint32_t) override { return false; }
    bool Seek(int64_t, int) override { return true; }
    uint32_t Tell() override { return 0; }
    bool IsOpen() const override { return true; }
    uint64_t requested = 0;

private:
    uint32_t m_size;
};

// A small level with a ball, a pill and a title; the archive tests expect this exact text back
// after a round trip.
const std::string kLevel = LevelText({{3, "_,ball,_,pill"}}, {{"title", "Demo level"}});

// The seed has four distinct bytes so the expected stream shows their order, D4 C3 B2 A1. The
// second record sits at 639 by 479, the largest point the damaged-stream cases let stand.
CDemo SmallDemo() {
    CDemo demo(0xA1B2C3D4u);
    demo.Add({SDemoRecord::kPlace, 130, 70});
    demo.Add({SDemoRecord::kNone, 639, 479});
    demo.Add({SDemoRecord::kSwitch, 0, 0});
    return demo;
}

// An archive of the given type holding the named members.
std::vector<uint8_t> Archive(const char* type,
                             const std::vector<std::pair<const char*, std::vector<uint8_t>>>& members) {
    // The archive is built into a growing memory file and its bytes are returned, so no case
    // touches the disk. The EXPECTs mark a builder failure in the calling test without aborting
    // it.
    Norv::CMemFile out("test.bzdemo", Norv::kModeReadWriteNew);
    Norv::CArchiveDrive builder;
    EXPECT_TRUE(builder.Create(&out, type, false));
    for (const auto& [name, bytes] : members) {
        Norv::CMemFile member(name, bytes.data(), bytes.size());
        EXPECT_TRUE(builder.AddFile(member, name, true));
    }
    EXPECT_TRUE(builder.Finish(false));
    return out.GetData();
}

// The default name is the one quoted in the damaged-stream log lines, so those expected messages
// depend on it.
std::unique_ptr<Norv::CFile> MemFile(const std::vector<uint8_t>& bytes, const char* name = "test.bzdemo") {
    return std::make_unique<Norv::CMemFile>(name, bytes.data(), bytes.size());
}

}  // namespace

TEST(Demo, StreamIsTheSeedThenFiveLittleEndianBytesPerTick) {
    const CDemo demo = SmallDemo();
    // The action byte comes first, then each coordinate as two bytes, low byte first: 639 is
    // 0x027F and 479 is 0x01DF.
    EXPECT_EQ(demo.GetBytes(), Bytes({0xD4, 0xC3, 0xB2, 0xA1,     // seed
                                      2, 130, 0, 70, 0,           // place at (130, 70)
                                      0, 0x7F, 0x02, 0xDF, 0x01,  // nothing at (639, 479)
                                      3, 0, 0, 0, 0}));           // switch
    Norv::CMemFile file("demo.bzdemo", Norv::kModeReadWriteNew);
    ASSERT_TRUE(demo.Write(file));
    file.Seek(0, Norv::kSeekSet);
    CDemo back;
    ASSERT_TRUE(back.Read(file));
    EXPECT_EQ(back.GetSeed(), 0xA1B2C3D4u);
    EXPECT_EQ(back.GetRecords(), demo.GetRecords());

    CDemo hundred(7);
    for (int i = 0; i < 100; ++i) hundred.Add({});
    // 4 seed bytes plus 100 records of 5 bytes gives 504; default records still take their full
    // five bytes.
    EXPECT_EQ(hundred.GetBytes().size(), 504u);
}

TEST(Demo, PlaybackHandsOutEachRecordOnceUntilRewound) {
    CDemo demo = SmallDemo();
    SDemoRecord r;
    // Next returns records in the order they were added. After the third, IsExhausted holds and
    // Next fails until Rewind starts again at the first.
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(demo.Next(r));
        EXPECT_EQ(r, demo.GetRecords()[i]);
    }
    EXPECT_TRUE(demo.IsExhausted());
    EXPECT_FALSE(demo.Next(r));
    demo.Rewind();
    ASSERT_TRUE(demo.Next(r));
    EXPECT_EQ(r.action, SDemoRecord::kPlace);
}

TEST(Demo, DamagedStreamsAreRefusedOrCleanedWithALogLine) {
    // ok is what Read must return and records what the demo must hold afterwards. log is a
    // fragment expected in the captured log, or nullptr when the log must stay empty.
    struct SCase {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        std::vector<SDemoRecord> records;
        const char* log;
    } cases[] = {
        {"empty", {}, false, {}, "is 0 bytes, shorter than its 4-byte seed"},
        {"three bytes", Bytes({1, 2, 3}), false, {}, "is 3 bytes, shorter than its 4-byte seed"},
        {"only a seed", Bytes({1, 2, 3, 4}), true, {}, nullptr},
        {"a cut record",
         Bytes({1, 2, 3, 4, 2, 10, 0, 20, 0, 1, 5, 0}),
         true,
         {{2, 10, 20}},
         "the last 3 bytes of \"test.bzdemo\" are not a whole record"},
        {"unknown action",
         Bytes({0, 0, 0, 0, 1, 10, 0, 10, 0, 7, 30, 0, 40, 0, 255, 1, 0, 1, 0}),
         true,
         {{1, 10, 10}, {0, 30, 40}, {0, 1, 1}},
         "2 records of \"test.bzdemo\" have an action above 3 (the first in tick 2)"},
        {"off the screen",
         Bytes({0, 0, 0, 0, 2, 0x80, 0x02, 10, 0, 2, 5, 0, 0xFF, 0xFF, 2, 5, 0, 5, 0}),
         true,
         {{0, 639, 10}, {0, 5, 479}, {2, 5, 5}},
         "2 records of \"test.bzdemo\" point off the 640x480 screen (the first in tick 1)"},
    };
    // In the cut case, 12 bytes are 4 of seed, one whole record and 3 leftover bytes, which are
    // dropped. Actions 7 and 255 become 0 and keep their coordinates. Off the screen, x 0x0280 =
    // 640 clamps to 639 and y 0xFFFF clamps to 479, and both records lose their action. Ticks in
    // the log count from 1.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CLogCapture log;
        // The demo already holds SmallDemo, so a refused read must clear the old seed and records
        // rather than leave them behind.
        CDemo demo = SmallDemo();
        auto file = MemFile(c.bytes);
        EXPECT_EQ(demo.Read(*file), c.ok);
        EXPECT_EQ(demo.GetRecords(), c.records);
        if (!c.ok) {
            EXPECT_EQ(demo.GetSeed(), 0u);  // nothing of the old demo is left
        }
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << log.Text();
        } else {
            EXPECT_EQ(log.Text(), "");
        }
    }
}

TEST(Demo, AHundredMegabyteStreamIsRefusedUnread) {
    CLogCapture log;
    CHugeFile huge(100u * 1024u * 1024u);
    CDemo demo = SmallDemo();
    EXPECT_FALSE(demo.Read(huge));
    // 100 MiB is 104857600 bytes. Read must refuse on GetSize alone, so requested stays 0, and the
    // SmallDemo it held is emptied.
    EXPECT_EQ(huge.requested, 0u);
    EXPECT_EQ(demo.GetCount(), 0u);
    EXPECT_TRUE(log.Contains("\"huge.bzdemo\" is 104857600 bytes, more than any recorded game")) << log.Text();
}

TEST(DemoArchive, CarriesTheLevelAndTheStream) {
    Norv::CMemFile out("play.bzdemo", Norv::kModeReadWriteNew);
    ASSERT_TRUE(WriteDemoArchive(out, kLevel, SmallDemo()));
    SDemoArchive archive;
    ASSERT_TRUE(ReadDemoArchive(MemFile(out.GetData()), archive));
    EXPECT_EQ(archive.level, kLevel.c_str());
    EXPECT_EQ(archive.demo.GetSeed(), 0xA1B2C3D4u);
    EXPECT_EQ(archive.demo.GetRecords(), SmallDemo().GetRecords());

    // Either form reads through the one entry the verifier and the command line use.
    CDemo demo;
    Norv::CString level = "untouched";
    bool hasLevel = false;
    // ReadAnyDemo sets hasLevel and fills level only for an archive. A bare stream leaves level as
    // it was, which the untouched marker checks.
    ASSERT_TRUE(ReadAnyDemo(MemFile(out.GetData()), demo, level, hasLevel));
    EXPECT_TRUE(hasLevel);
    EXPECT_EQ(level, kLevel.c_str());
    level = "untouched";
    ASSERT_TRUE(ReadAnyDemo(MemFile(SmallDemo().GetBytes()), demo, level, hasLevel));
    EXPECT_FALSE(hasLevel);
    EXPECT_EQ(level, "untouched");
    EXPECT_EQ(demo.GetCount(), 3u);
}

TEST(DemoArchive, WrongTypeMissingMembersAndBadStreamsAreRefused) {
    // A real level and a real stream are reused so that each case fails for the one thing it
    // changes: the type, a member, the stream length, or a bare stream that is not an archive at
    // all.
    const std::vector<uint8_t> level(kLevel.begin(), kLevel.end());
    const std::vector<uint8_t> stream = SmallDemo().GetBytes();
    struct SCase {
        const char* what;
        std::vector<uint8_t> file;
        const char* log;
    } cases[] = {
        {"another type", Archive("levels", {{"level.bzlevel", level}, {"record.bz", stream}}),
         "is not an archive of type \"demo\""},
        {"no stream", Archive("demo", {{"level.bzlevel", level}}), "has no member \"record.bz\""},
        {"no level", Archive("demo", {{"record.bz", stream}}), "has no member \"level.bzlevel\""},
        {"a three-byte stream", Archive("demo", {{"level.bzlevel", level}, {"record.bz", Bytes({1, 2, 3})}}),
         "record.bz\" is 3 bytes, shorter than its 4-byte seed"},
        {"no archive at all", stream, "is not an archive of type \"demo\""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CLogCapture log;
        SDemoArchive archive;
        // The level is preset so the test can see that every refused read empties it.
        archive.level = "stale";
        EXPECT_FALSE(ReadDemoArchive(MemFile(c.file), archive));
        EXPECT_TRUE(archive.level.IsEmpty());
        EXPECT_EQ(archive.demo.GetCount(), 0u);
        EXPECT_TRUE(log.Contains(c.log)) << log.Text();
    }
    CLogCapture log;
    SDemoArchive archive;
    // The path overload logs a file that cannot be opened and returns false.
    EXPECT_FALSE(ReadDemoArchive(Norv::CString("/no/such/file.bzdemo"), archive));
    EXPECT_TRUE(log.Contains("\"/no/such/file.bzdemo\" cannot be opened")) << log.Text();
}
