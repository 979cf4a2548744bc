/*
 * Reads, writes and checks demos: plain streams, the start-up archive, and the proof archive
 * beside a player's level. Reading from a file funnels into the in-memory Read, which refuses
 * short or oversized input and repairs damaged records in place. GetBytes is its exact inverse and
 * serves both Write and WriteDemoArchive. ReadAnyDemo chooses between stream and archive by the
 * archive trailer, and HasCurrentProof compares the level bytes held in a proof with the level
 * file as it is now.
 */
#include "puzzle/demo.h"

#include <algorithm>

#include "foundation/archive_drive.h"
#include "foundation/output_stream.h"
#include "puzzle/level.h"

namespace Bounzel {

namespace {

// p[3] is widened before its shift, so no int shift touches the sign bit; the bytes 01 02 03 04
// give 0x04030201.
uint32_t GetLE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t GetLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void Log(const Norv::CString& line) { Norv::LogLine(line.View()); }

// Unnamed sources still get a readable name in log lines.
Norv::CString NameOf(std::string_view name) { return name.empty() ? Norv::CString("(unnamed)") : Norv::CString(name); }

}  // namespace

// Rewinds playback along with dropping the records; the seed is left as it was.
void CDemo::Clear() {
    m_records.clear();
    m_next = 0;
}

bool CDemo::Read(Norv::CFile& file) {
    const Norv::CString name = NameOf(file.GetPath().View());
    if (!file.IsOpen()) {
        *this = CDemo();
        Log(Norv::CString::Formatted("Demo: \"%s\" cannot be read; no demo", name.c_str()));
        return false;
    }
    const uint32_t size = file.GetSize(), pos = file.Tell();
    // Measured from the current position, since the stream starts there; a position past the end
    // gives 0 rather than a wrapped unsigned size.
    const uint32_t left = size > pos ? size - pos : 0;
    // Refused before a byte is read: a stream this long would only eat memory.
    if (left > kMaxBytes) {
        *this = CDemo();
        Log(Norv::CString::Formatted("Demo: \"%s\" is %u bytes, more than any recorded game (at most %u); not read",
                                     name.c_str(), left, kMaxBytes));
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!file.ReadAll(bytes, kMaxBytes)) {
        *this = CDemo();
        Log(Norv::CString::Formatted("Demo: \"%s\" could not be read to its end; no demo", name.c_str()));
        return false;
    }
    return Read(bytes.data(), bytes.size(), name.View());
}

bool CDemo::Read(const void* data, size_t size, std::string_view givenName) {
    *this = CDemo();
    const Norv::CString name = NameOf(givenName);
    if (size > kMaxBytes) {
        Log(Norv::CString::Formatted("Demo: \"%s\" is %zu bytes, more than any recorded game (at most %u); not read",
                                     name.c_str(), size, kMaxBytes));
        return false;
    }
    if (size < kSeedBytes) {
        Log(Norv::CString::Formatted("Demo: \"%s\" is %zu bytes, shorter than its 4-byte seed; no demo", name.c_str(),
                                     size));
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_seed = GetLE32(bytes);
    const size_t body = size - kSeedBytes;
    // A 14-byte stream holds 2 records (10 body bytes). At 16 bytes it still holds 2, and the 2
    // trailing bytes are logged and dropped.
    const size_t count = body / kRecordBytes;
    if (body % kRecordBytes)
        Log(Norv::CString::Formatted("Demo: the last %zu bytes of \"%s\" are not a whole record; ignored",
                                     body % kRecordBytes, name.c_str()));

    // A recorded game only ever holds the four actions and pointers on the screen. Any
    // other record is damage: its pointer is held on the screen and it does nothing.
    size_t unknownActions = 0, offScreen = 0, firstUnknown = 0, firstOff = 0;
    m_records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + kSeedBytes + i * kRecordBytes;
        SDemoRecord r;
        r.action = p[0];
        r.x = GetLE16(p + 1);
        r.y = GetLE16(p + 3);
        if (r.action > SDemoRecord::kSwitch) {
            // Tick numbers in the log count from 1; the post-increment records only the first
            // damaged tick.
            if (unknownActions++ == 0) firstUnknown = i + 1;
            r.action = SDemoRecord::kNone;
        }
        if (r.x >= kScreenWidth || r.y >= kScreenHeight) {
            if (offScreen++ == 0) firstOff = i + 1;
            // Clamped to 639 and 479, and the action is dropped even when it was valid.
            r.x = std::min<uint16_t>(r.x, kScreenWidth - 1);
            r.y = std::min<uint16_t>(r.y, kScreenHeight - 1);
            r.action = SDemoRecord::kNone;
        }
        m_records.push_back(r);
    }
    if (unknownActions)
        Log(Norv::CString::Formatted(
            "Demo: %zu records of \"%s\" have an action above 3 (the first in tick %zu); played without an action",
            unknownActions, name.c_str(), firstUnknown));
    if (offScreen)
        Log(
            Norv::CString::Formatted("Demo: %zu records of \"%s\" point off the %dx%d screen (the first in tick %zu); "
                                     "held on the screen and played without an action",
                                     offScreen, name.c_str(), kScreenWidth, kScreenHeight, firstOff));
    // Damaged records still yield true. A stream of exactly 4 bytes gives a valid demo with no
    // records, already exhausted.
    return true;
}

std::vector<uint8_t> CDemo::GetBytes() const {
    std::vector<uint8_t> out;
    out.reserve(kSeedBytes + m_records.size() * kRecordBytes);
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // The seed goes out as two little-endian halves, the same byte order GetLE32 reads back.
    put16(static_cast<uint16_t>(m_seed));
    put16(static_cast<uint16_t>(m_seed >> 16));
    for (const SDemoRecord& r : m_records) {
        out.push_back(r.action);
        put16(r.x);
        put16(r.y);
    }
    return out;
}

bool CDemo::Write(Norv::CFile& file) const {
    const std::vector<uint8_t> bytes = GetBytes();
    // A short write counts as failure: the byte count actually written must match the whole
    // stream.
    return file.CanWrite() && file.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) &&
           file.GetLastWritten() == bytes.size();
}

bool CDemo::Next(SDemoRecord& out) {
    if (IsExhausted()) return false;
    // Each call hands out one record and advances the position; Rewind starts over.
    out = m_records[m_next++];
    return true;
}

// ---------------------------------------------------------------- the start-up archive

namespace {

// Reads one member whole, refusing it unread when it is larger than the cap.
bool ReadMember(Norv::CArchiveDrive& archive, const Norv::CString& archiveName, const char* member, uint32_t cap,
                std::vector<uint8_t>& out) {
    if (!archive.FileExists(member)) {
        Log(Norv::CString::Formatted("Demo: \"%s\" has no member \"%s\"; not played", archiveName.c_str(), member));
        return false;
    }
    std::unique_ptr<Norv::CFile> file = archive.OpenFile(member, Norv::kModeRead);
    if (!file->IsOpen()) {
        Log(Norv::CString::Formatted("Demo: the member \"%s\" of \"%s\" cannot be opened; not played", member,
                                     archiveName.c_str()));
        return false;
    }
    // Oversized members are refused before reading, with their size in the log.
    if (file->GetSize() > cap) {
        Log(Norv::CString::Formatted("Demo: the member \"%s\" of \"%s\" is %u bytes, more than %u; not played", member,
                                     archiveName.c_str(), file->GetSize(), cap));
        return false;
    }
    if (!file->ReadAll(out, cap)) {
        Log(Norv::CString::Formatted("Demo: the member \"%s\" of \"%s\" cannot be read; not played", member,
                                     archiveName.c_str()));
        return false;
    }
    return true;
}

}  // namespace

bool ReadDemoArchive(std::unique_ptr<Norv::CFile> file, SDemoArchive& out) {
    // Reset first, so every failure leaves an empty level and demo. A null file fails without a
    // log line.
    out = SDemoArchive();
    if (!file) return false;
    const Norv::CString name = NameOf(file->GetPath().View());
    Norv::CArchiveDrive archive;
    // The drive names what is wrong with the archive itself (no trailer, another type,
    // a damaged directory); this line says what it meant for the demo.
    if (!archive.Open(std::move(file), SDemoArchive::kType)) {
        Log(Norv::CString::Formatted("Demo: \"%s\" is not an archive of type \"%s\"; not played", name.c_str(),
                                     SDemoArchive::kType));
        return false;
    }
    std::vector<uint8_t> level, stream;
    // Each member has its own cap. The short-circuit skips the stream when the level member fails.
    if (!ReadMember(archive, name, SDemoArchive::kLevelMember, CLevel::kMaxFileBytes, level) ||
        !ReadMember(archive, name, SDemoArchive::kStreamMember, CDemo::kMaxBytes, stream))
        return false;
    // The log then names the stream as "archive/record.bz".
    const Norv::CString streamName = name + "/" + SDemoArchive::kStreamMember;
    if (!out.demo.Read(stream.data(), stream.size(), streamName.View())) return false;
    // The level text is built from pointer and length, so its bytes are taken as stored without
    // relying on a terminating zero.
    out.level = Norv::CString(std::string_view(reinterpret_cast<const char*>(level.data()), level.size()));
    return true;
}

bool ReadDemoArchive(const Norv::CString& hostPath, SDemoArchive& out) {
    // Opened here so the failure can be logged with the host path before ownership passes on.
    auto file = std::make_unique<Norv::CDiskFile>(hostPath, Norv::kModeRead);
    if (!file->IsOpen()) {
        out = SDemoArchive();
        Log(Norv::CString::Formatted("Demo: \"%s\" cannot be opened; not played", hostPath.c_str()));
        return false;
    }
    return ReadDemoArchive(std::move(file), out);
}

bool WriteDemoArchive(Norv::CFile& file, std::string_view level, const CDemo& demo) {
    Norv::CArchiveDrive archive;
    if (!archive.Create(&file, SDemoArchive::kType, false)) return false;
    Norv::CMemFile levelFile(SDemoArchive::kLevelMember, level.data(), level.size());
    const std::vector<uint8_t> bytes = demo.GetBytes();
    Norv::CMemFile streamFile(SDemoArchive::kStreamMember, bytes.data(), bytes.size());
    const bool added = archive.AddFile(levelFile, SDemoArchive::kLevelMember, true) &&
                       archive.AddFile(streamFile, SDemoArchive::kStreamMember, true);
    // Finish comes first in the test so the archive is always closed, even after a failed AddFile;
    // either failure makes the result false.
    return archive.Finish(false) && added;
}

bool ReadAnyDemo(std::unique_ptr<Norv::CFile> file, CDemo& demo, Norv::CString& level, bool& hasLevel) {
    // hasLevel is cleared before any check, so every failure path leaves it false.
    hasLevel = false;
    if (!file || !file->IsOpen()) {
        demo = CDemo();
        Log(Norv::CString::Formatted("Demo: \"%s\" cannot be read; no demo",
                                     file ? NameOf(file->GetPath().View()).c_str() : "(none)"));
        return false;
    }
    // A plain stream is read from the file's current position, and level stays untouched.
    if (!Norv::CArchiveDrive::HasTrailer(*file)) return demo.Read(*file);
    SDemoArchive archive;
    if (!ReadDemoArchive(std::move(file), archive)) {
        demo = CDemo();
        return false;
    }
    // The caller's level is overwritten only once the whole archive has read cleanly.
    demo = std::move(archive.demo);
    level = archive.level;
    hasLevel = true;
    return true;
}

Norv::CString ProofPathOf(std::string_view levelPath) {
    std::string_view stem = levelPath;
    constexpr std::string_view kSuffix = ".bzlevel";
    // "maps/foo.bzlevel" becomes "maps/foo.bzdemo"; a path without the suffix just gains
    // ".bzdemo".
    if (Norv::CString(stem).EndsWithNoCase(kSuffix)) stem.remove_suffix(kSuffix.size());
    return Norv::CString(stem) + ".bzdemo";
}

bool HasCurrentProof(const Norv::CString& levelPath) {
    auto proof = std::make_unique<Norv::CDiskFile>(ProofPathOf(levelPath.View()), Norv::kModeRead);
    // A missing proof returns before the level file is even opened, and nothing is logged.
    if (!proof->IsOpen()) return false;
    Norv::CDiskFile level(levelPath, Norv::kModeRead);
    const uint32_t size = level.IsOpen() ? level.GetSize() : 0;
    // A level file that is missing or over the level size cap has no current proof.
    if (!level.IsOpen() || size > CLevel::kMaxFileBytes) return false;
    std::string bytes(size, '\0');
    // An empty level file skips the read and matches only a proof whose level is empty.
    if (size && !level.Read(bytes.data(), size)) return false;
    SDemoArchive archive;
    // A proof that exists but cannot be read is logged by ReadDemoArchive.
    if (!ReadDemoArchive(std::move(proof), archive)) return false;
    // Byte-for-byte comparison: any change to the level file since it was won voids the proof.
    return archive.level.View() == std::string_view(bytes);
}

}  // namespace Bounzel
