#pragma once
// Demos: the input of one attempt at a level, one record per game tick, so that the
// attempt plays again exactly (the level's file and seed plus the same input in the same
// ticks give the same game). The stream is little-endian: the level seed (4 bytes), then
// per tick the action (1 byte: 0 none, 1 remove, 2 place, 3 switch) and the pointer's
// x and y in screen pixels (2 bytes each). It holds no level: a tutorial level keeps its
// demonstration as a plain stream beside the level file, while a demo handed to the game
// at start-up is an archive of type "demo" holding the stream ("record.bz") and the level
// ("level.bzlevel").
//
// Streams come from disk and are not trusted: a stream shorter than its seed is refused,
// only whole records are read, a record with an unknown action or a pointer off the
// 640x480 screen is kept as a record without an action (its pointer held on the screen),
// and a stream larger than any real game is refused unread. Each of these says so in
// the log.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/file.h"
#include "foundation/string.h"

namespace Bounzel {

struct SDemoRecord {
    enum EAction : uint8_t { kNone = 0, kRemove = 1, kPlace = 2, kSwitch = 3 };
    uint8_t action = kNone;
    uint16_t x = 0, y = 0;  // the pointer in screen pixels
    bool operator==(const SDemoRecord& o) const { return action == o.action && x == o.x && y == o.y; }
};

class CDemo {
public:
    static constexpr uint32_t kSeedBytes = 4;
    static constexpr uint32_t kRecordBytes = 5;
    // About nine hours of play at 100 ticks a second; nothing longer is ever recorded.
    static constexpr uint32_t kMaxBytes = 16u * 1024u * 1024u;
    static constexpr int kScreenWidth = 640, kScreenHeight = 480;

    CDemo() = default;
    explicit CDemo(uint32_t seed) : m_seed(seed) {}

    // Reads a whole stream from the file's position to its end, replacing what was held.
    // False, with the reason in the log and the demo left empty, when the file is not
    // open, shorter than the seed, or larger than kMaxBytes.
    bool Read(Norv::CFile& file);
    // The same over bytes in memory; name is what the log calls them.
    bool Read(const void* data, size_t size, std::string_view name);
    // Writes the seed and every record; false when a byte did not go out.
    bool Write(Norv::CFile& file) const;
    std::vector<uint8_t> GetBytes() const;

    uint32_t GetSeed() const { return m_seed; }
    void SetSeed(uint32_t seed) { m_seed = seed; }
    const std::vector<SDemoRecord>& GetRecords() const { return m_records; }
    size_t GetCount() const { return m_records.size(); }
    // Recording: appends the sample of the next tick.
    void Add(const SDemoRecord& record) { m_records.push_back(record); }
    // Forgets every record and starts again from the first (the seed stays).
    void Clear();

    // Playback: the record of the next tick; false once every record was played.
    bool Next(SDemoRecord& out);
    bool IsExhausted() const { return m_next >= m_records.size(); }
    size_t GetPosition() const { return m_next; }
    void Rewind() { m_next = 0; }

private:
    uint32_t m_seed = 0;
    std::vector<SDemoRecord> m_records;
    size_t m_next = 0;
};

// A demo as the game is handed it at start-up: the level it was recorded on and its
// stream, both from one archive of type "demo".
struct SDemoArchive {
    static constexpr const char* kType = "demo";
    static constexpr const char* kLevelMember = "level.bzlevel";
    static constexpr const char* kStreamMember = "record.bz";

    Norv::CString level;  // the level file's bytes
    CDemo demo;
};

// Opens the archive in an open file (or at a host path) and reads both members. False,
// with a log line naming the file and the reason, when it is no archive, an archive of
// another type, lacks a member, or a member is unreadable or too large.
bool ReadDemoArchive(std::unique_ptr<Norv::CFile> file, SDemoArchive& out);
bool ReadDemoArchive(const Norv::CString& hostPath, SDemoArchive& out);
// Writes an archive of type "demo" holding the level and the stream.
bool WriteDemoArchive(Norv::CFile& file, std::string_view level, const CDemo& demo);

// Reads a demo given either way: the start-up archive (level is then filled in and
// hasLevel set) or a plain stream (level left alone, hasLevel cleared). A file ending in
// an archive trailer is taken for an archive: a stream never ends that way, since its
// last bytes would be a pointer far off the screen.
bool ReadAnyDemo(std::unique_ptr<Norv::CFile> file, CDemo& demo, Norv::CString& level, bool& hasLevel);

// A player's own level file ("NAME.bzlevel") is proven by the demo archive beside it,
// "NAME.bzdemo", which holds the level as it was won and the winning attempt. A proof
// counts only while it holds the very bytes of the level file: a level changed after it
// was won must be won again.
Norv::CString ProofPathOf(std::string_view levelPath);
// Whether the proof beside the level file holds the level's current bytes. A missing
// proof is no news and is not logged.
bool HasCurrentProof(const Norv::CString& levelPath);

}  // namespace Bounzel
