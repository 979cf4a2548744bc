/*
 * Mounts read-only archives stored inside a host file and builds new ones. An archive is a
 * zero-ended type name, member data, a deflated directory block, a fixed header, that header's
 * length and a trailer. Open therefore reads from the end of the file backwards and can step over
 * later archives to reach one of a wanted type. The directory becomes a tree of SDirEntry folders
 * and members. A CArchiveFile reads a member through its drive, which inflates fixed-size chunks
 * and keeps recent ones in an LRU cache under the drive's lock. Building runs Create, then
 * AddFile, AddFolder, EnterNewFolder and LeaveFolder, then Finish, which writes the directory and
 * header last.
 */
#include "foundation/archive_drive.h"

#include <zlib.h>
#if BOUNZEL_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>

#include "foundation/output_stream.h"
#include "platform/host_folders.h"

namespace Norv {

namespace {

// The trailer that ends every archive: a zero byte, "NRV", then "ARCH".
constexpr uint8_t kTrailer[8] = {0x00, 'N', 'R', 'V', 'A', 'R', 'C', 'H'};
// Sanity limits for values read from a file. An archive that passes them still has every
// offset checked against the file; these only keep a hostile file from making us
// allocate or loop absurdly before that.
constexpr uint32_t kMaxChunkSize = 4u << 20;
// Bounds the per-member record length read from the header. Records may be longer than this build
// writes, but not without limit.
constexpr uint32_t kMaxRecordSize = 1024;
// Also sets the size of Open's type-name buffer (one more for the zero), and Create refuses longer
// types.
constexpr uint32_t kMaxTypeLength = 255;
// Finish refuses to write a directory whose records exceed this, matching what LoadDirectory
// accepts.
constexpr uint32_t kMaxDirectorySize = 16u << 20;
// Far more than the game ships, and few enough that a directory of tiny repeated entries
// (which deflate packs into almost nothing) cannot make the tree take gigabytes.
constexpr uint32_t kMaxEntries = 1u << 18;
constexpr uint32_t kMinEntryBytes = 5;  // flags and a one-byte name's zero

// One budget for every drive in the process. SetCacheBudget changes it for all of them, and
// GetChunk reads it each time it makes room. The value is atomic, so it can be read and written
// without any drive's lock.
std::atomic<uint32_t> g_cacheBudget{262144};

uint32_t GetLE32(const uint8_t* p) {
    // Lowest byte first: bytes 01 02 00 00 give 513. The top byte is widened before shifting so
    // the shift never lands in an int's sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Appends the value in the same byte order that GetLE32 reads and WriteU32 writes.
void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 24));
}

void Report(const CFile* file, std::string_view text) {
    CString line = "Archive ";
    // The file may be null (Open reports a null file), and a path is quoted only when there is
    // one.
    if (file && !file->GetPath().IsEmpty()) {
        line += "\"";
        line += file->GetPath();
        line += "\" ";
    }
    line += text;
    LogLine(line);
}

// A name that can live in a folder of the tree: something, without separators or
// zero bytes, and not one of the names paths use for moving between folders.
bool IsStorableName(std::string_view name) {
    // The string_view is given length 3 so that the zero byte is one of the characters searched
    // for; a plain literal would end before it.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The biggest zlib stream one chunk can need, with room for streams written by other
// deflaters than ours.
uint32_t MaxCompressedChunk(uint32_t chunkSize) {
    // compressBound is zlib's worst case for its own deflate output.
    return static_cast<uint32_t>(compressBound(chunkSize)) + 1024;
}

}  // namespace

#if BOUNZEL_HAVE_LIBDEFLATE
// One decompressor reused for every chunk. Chunks are small whole buffers, which is
// what libdeflate is made for: it inflates them about twice as fast as zlib's streaming
// inflate, and the bytes on disk are the same zlib streams either way.
struct CArchiveDrive::SInflater {
    // Allocation may fail and leave this null; Inflate then returns false for every chunk.
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    ~SInflater() {
        if (decompressor) libdeflate_free_decompressor(decompressor);
    }
    // Inflates exactly length bytes; false for damaged streams, short ones and ones that
    // would yield more.
    bool Inflate(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t length) {
        size_t produced = 0;
        // Checking produced == length rejects a stream that ends early, so each chunk is either
        // whole or refused.
        return decompressor &&
               libdeflate_zlib_decompress(decompressor, in, inLength, out, length, &produced) == LIBDEFLATE_SUCCESS &&
               produced == length;
    }
};
#else
// Without libdeflate: one zlib inflate state reused for every chunk, since setting one up
// afresh per chunk costs a sizeable share of the inflating itself.
struct CArchiveDrive::SInflater {
    z_stream stream{};
    bool ready = false;
    ~SInflater() {
        if (ready) inflateEnd(&stream);
    }
    bool Inflate(const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t length) {
        // The first call initialises the state and later calls reset it. If initialising fails,
        // ready stays false and the next call tries again.
        if (ready ? inflateReset(&stream) != Z_OK : !(ready = inflateInit(&stream) == Z_OK)) return false;
        stream.next_in = const_cast<uint8_t*>(in);
        stream.avail_in = inLength;
        stream.next_out = out;
        stream.avail_out = length;
        // Z_STREAM_END together with an empty output buffer means the stream ended exactly at the
        // chunk's end. A stream with more to give stops with the output full but not at its end,
        // and is refused.
        return inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 0;
    }
};
#endif

// The same for deflating while building. A reset stream at the default level writes the
// very bytes compress2 would.
struct CArchiveDrive::SDeflater {
    z_stream stream{};
    bool ready = false;
    ~SDeflater() {
        if (ready) deflateEnd(&stream);
    }
    // Sizing the output to deflateBound lets a single Z_FINISH call take the whole input. The
    // vector is then trimmed to what deflate really wrote.
    bool Compress(const uint8_t* data, uint32_t size, std::vector<uint8_t>& out) {
        if (ready) {
            if (deflateReset(&stream) != Z_OK) return false;
        } else {
            // If initialising fails, ready stays false and the next call tries again, as in the
            // zlib inflater.
            ready = deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK;
            if (!ready) return false;
        }
        out.resize(deflateBound(&stream, size));
        stream.next_in = const_cast<uint8_t*>(data);
        stream.avail_in = size;
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END) return false;
        out.resize(out.size() - stream.avail_out);
        return true;
    }
};

// Reads the inflated directory with every count checked against what is left.
struct CArchiveDrive::SCursor {
    // p moves forward as fields are taken and end never changes, so Left() is always the unread
    // part of the inflated records.
    const uint8_t* p;
    const uint8_t* end;
    size_t Left() const { return static_cast<size_t>(end - p); }
    bool U32(uint32_t& v) {
        if (Left() < 4) return false;
        v = GetLE32(p);
        p += 4;
        return true;
    }
    bool Name(CString& out) {
        // The zero must lie inside the unread bytes; a name that runs to the end without one fails
        // rather than reading past the buffer.
        const void* zero = std::memchr(p, 0, Left());
        if (!zero) return false;
        const uint8_t* z = static_cast<const uint8_t*>(zero);
        out = CString(reinterpret_cast<const char*>(p), static_cast<size_t>(z - p));
        p = z + 1;
        return true;
    }
};

// ---------------------------------------------------------------------------- CArchiveDrive

CArchiveDrive::CArchiveDrive()
    : m_storedExtensions(GameStoredExtensions()), m_lock(std::make_unique<CLock>()) {}

CArchiveDrive::~CArchiveDrive() {
    // Close also detaches every file still open on this drive and deletes the host file if the
    // drive owns it.
    Close();
}

// The entries are the suffixes of formats that are compressed already; IsStoredExtension matches
// them without regard to case, and AddFile then stores those members as they are.
CArray<CString> CArchiveDrive::GameStoredExtensions() { return {".mp3", ".ogg", ".png", ".jpg"}; }

void CArchiveDrive::SetCacheBudget(uint32_t bytes) { g_cacheBudget.store(bytes, std::memory_order_relaxed); }
uint32_t CArchiveDrive::GetCacheBudget() { return g_cacheBudget.load(std::memory_order_relaxed); }

void CArchiveDrive::SetLock(std::unique_ptr<CLock> lock) {
    // A null lock is ignored so that m_lock is never null, since every locking method dereferences
    // it.
    if (lock) m_lock = std::move(lock);
}

void CArchiveDrive::ReleaseFile() {
    // The file is deleted only when owned, but the pointer is cleared either way, so the drive
    // never touches a caller's file after this.
    if (m_ownsFile) delete m_file;
    m_file = nullptr;
    m_ownsFile = false;
}

void CArchiveDrive::DetachFiles() {
    // Files handed out by OpenFile point into the directory tree. Clearing their drive, entry and
    // state makes them behave as closed, so they never use the tree after it is freed or replaced.
    for (auto& [id, file] : m_active) {
        file->m_drive = nullptr;
        file->m_entry = nullptr;
        file->m_state = 0;
    }
    m_active.clear();
}

void CArchiveDrive::Close() {
    CLockScope lock(*m_lock);
    DetachFiles();
    ClearCache();
    // The cache counters restart with each archive.
    m_stats = SCacheStats();
    m_rootEntry.reset();
    m_buildStack.clear();
    m_open = false;
    m_building = false;
    m_type.Empty();
    // The current folder goes back to the root, and the tracked file position becomes unknown
    // because a new file may follow.
    m_current = "/";
    m_dirStack.Clear();
    m_filePos = kUnknownPos;
    ReleaseFile();
}

bool CArchiveDrive::ReadAt(uint64_t position, void* buffer, uint32_t count) {
    // A zero count succeeds without seeking or touching the file.
    if (count == 0) return true;
    // Chunks read in order follow each other in the file, so the seek can often be
    // skipped; only when nobody else holds the file can we trust where it is.
    if (!(m_ownsFile && position == m_filePos) && !m_file->Seek(static_cast<int64_t>(position), kSeekSet)) {
        m_filePos = kUnknownPos;
        return false;
    }
    // A read shorter than asked counts as a failure, and the tracked position is then unknown.
    const bool ok = m_file->Read(buffer, count) && m_file->GetLastRead() == count;
    // Remembering where the read stopped lets the next sequential ReadAt skip its seek.
    m_filePos = ok ? position + count : kUnknownPos;
    return ok;
}

bool CArchiveDrive::HasTrailer(CFile& file) {
    if (!file.IsOpen() || file.GetSize() < sizeof(kTrailer)) return false;
    // The caller's read position is saved and put back whether or not the trailer could be read.
    const uint32_t pos = file.Tell();
    uint8_t tail[sizeof(kTrailer)];
    const bool read = file.Seek(static_cast<int64_t>(file.GetSize() - sizeof(kTrailer)), kSeekSet) &&
                      file.Read(tail, sizeof(tail)) && file.GetLastRead() == sizeof(tail);
    file.Seek(pos, kSeekSet);
    return read && std::memcmp(tail, kTrailer, sizeof(kTrailer)) == 0;
}

bool CArchiveDrive::OpenPath(const CString& hostPath, const CString& type) {
    auto file = std::make_unique<CDiskFile>(hostPath, kModeRead);
    // Failing to open the host path still runs Close, so the previous archive is unmounted.
    if (!file->IsOpen()) {
        Close();
        return false;
    }
    return Open(std::move(file), type);
}

bool CArchiveDrive::Open(CFile* file, const CString& type, bool ownsFile) {
    CLockScope lock(*m_lock);
    // Without this, the Close below would delete the very file about to be mounted.
    if (file == m_file) {  // handed the file we hold already: keep it alive, and ours if it was
        ownsFile = ownsFile || m_ownsFile;
        m_ownsFile = false;
    }
    Close();
    m_file = file;
    m_ownsFile = ownsFile;
    // On this and every later failure the file stays attached to the drive, but m_open remains
    // false, so lookups find nothing.
    if (!file || !file->IsOpen() || !(file->GetState() & CFile::kStateReadable)) {
        Report(file, "cannot be read");
        return false;
    }
    const uint64_t fileSize = file->GetSize();
    uint64_t end = fileSize;
    bool first = true;
    // Each pass looks at the archive ending at end. A type mismatch moves end back to that
    // archive's start, and first is true only on the pass for the last archive in the file.
    for (;; first = false) {
        // The smallest archive: trailer, header length, header and an empty type name.
        if (end < sizeof(kTrailer) + 4 + kHeaderSize + 1) {
            Report(file, first ? "is too short to be an archive"
                               : CString::Formatted("holds no archive of type \"%s\"", type.GetText()).View());
            return false;
        }
        uint8_t tail[12];
        // The last 12 bytes are the header's length (4 bytes) followed by the 8-byte trailer.
        if (!ReadAt(end - 12, tail, 12)) {
            Report(file, "cannot be read");
            return false;
        }
        if (std::memcmp(tail + 4, kTrailer, sizeof(kTrailer)) != 0) {
            Report(file, first ? "has no archive trailer"
                               : "has a damaged archive before the last one (no trailer)");
            return false;
        }
        const uint32_t headerLength = GetLE32(tail);
        // A length over end - 12 would make headerStart below underflow, so it is rejected here.
        if (headerLength < kHeaderSize || headerLength > end - 12) {
            Report(file, CString::Formatted("has a bad header length %u", headerLength).View());
            return false;
        }
        // Example: with end 1000 and a header length of 20, the header occupies bytes 968 to 987.
        const uint64_t headerStart = end - 12 - headerLength;
        uint8_t header[kHeaderSize];
        if (!ReadAt(headerStart, header, kHeaderSize)) {
            Report(file, "has a short header");
            return false;
        }
        const uint32_t archiveLength = GetLE32(header + 12);
        // archiveLength counts everything before the header: the type name, the member data and
        // the directory block.
        if (archiveLength > headerStart) {
            Report(file, CString::Formatted("claims an archive length of %u bytes, more than the file holds",
                                            archiveLength).View());
            return false;
        }
        const uint64_t start = headerStart - archiveLength;
        // The type name: zero-ended, before the header.
        uint8_t name[kMaxTypeLength + 1];
        // At most 256 bytes are read. A type name of 256 or more bytes, or an archive too short to
        // hold its zero, leaves zero null.
        uint32_t span = static_cast<uint32_t>(std::min<uint64_t>(archiveLength, sizeof(name)));
        const uint8_t* zero = nullptr;
        if (span > 0 && ReadAt(start, name, span)) zero = static_cast<const uint8_t*>(std::memchr(name, 0, span));
        if (!zero) {
            Report(file, "has no readable archive type name");
            return false;
        }
        CString found(reinterpret_cast<const char*>(name), static_cast<size_t>(zero - name));
        // An empty wanted type takes whatever archive comes last in the file.
        if (!type.IsEmpty() && !found.EqualsNoCase(type)) {
            end = start;  // the archive before this one in the same file
            continue;
        }

        m_type = found;
        m_archiveStart = start;
        // Member data begins right after the type name's zero byte.
        m_dataStart = start + found.GetLength() + 1;
        m_recordSize = GetLE32(header);
        // Only two of the header's four version bytes are used.
        m_version = static_cast<uint16_t>(header[4] | (header[5] << 8));
        m_chunkSize = GetLE32(header + 8);
        m_archiveLength = archiveLength;
        m_directoryLength = GetLE32(header + 16);
        if (m_chunkSize == 0 || m_chunkSize > kMaxChunkSize) {
            Report(file, CString::Formatted("has a bad chunk size %u", m_chunkSize).View());
            return false;
        }
        if (m_recordSize > kMaxRecordSize) {
            Report(file, CString::Formatted("has a bad member record size %u", m_recordSize).View());
            return false;
        }
        // The block must hold at least its two lengths and must fit between the data start and the
        // header.
        if (m_directoryLength < 8 || m_directoryLength > headerStart - m_dataStart) {
            Report(file, CString::Formatted("has a directory block length %u that does not fit the archive",
                                            m_directoryLength).View());
            return false;
        }
        // Member data ends where the directory block begins; CheckMember and LoadChunk bound every
        // read by this.
        m_dataEnd = headerStart - m_directoryLength;
        if (!LoadDirectory(m_dataEnd, m_directoryLength)) {
            // Any partly built tree is dropped, so FindEntry sees no root.
            m_rootEntry.reset();
            return false;
        }
        m_current = "/";
        m_open = true;
        VerboseLogLine(CString::Formatted("Archive \"%s\" mounted as type \"%s\" with %u members",
                                          file->GetPath().GetText(), m_type.GetText(), m_memberCount).View());
        return true;
    }
}

bool CArchiveDrive::LoadDirectory(uint64_t blockStart, uint32_t blockLength) {
    uint8_t lengths[8];
    // The block holds the length of what follows it (the size field plus the stream), then the
    // inflated size, then the zlib stream.
    if (!ReadAt(blockStart, lengths, 8)) {
        Report(m_file, "has an unreadable directory");
        return false;
    }
    const uint32_t length = GetLE32(lengths);
    const uint32_t inflated = GetLE32(lengths + 4);
    // Finish writes length as exactly blockLength - 4; the stream is then length - 4 bytes long.
    if (length < 4 || length > blockLength - 4) {
        Report(m_file, CString::Formatted("has a directory length %u that does not fit its block", length).View());
        return false;
    }
    if (inflated < 4 || inflated > kMaxDirectorySize) {
        Report(m_file, CString::Formatted("has a bad directory size %u", inflated).View());
        return false;
    }
    std::vector<uint8_t> packed(length - 4);
    if (!ReadAt(blockStart + 8, packed.data(), static_cast<uint32_t>(packed.size()))) {
        Report(m_file, "has an unreadable directory");
        return false;
    }
    // Inflate into a buffer that grows with what the stream really yields, so a directory
    // claiming a huge size costs nothing unless its stream delivers it.
    std::vector<uint8_t> records;
    z_stream zs{};
    // A failed initialisation returns false without a report.
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = packed.data();
    zs.avail_in = static_cast<uInt>(packed.size());
    int result = Z_OK;
    size_t produced = 0;
    while (result == Z_OK) {
        // The buffer grows only when inflate has filled it, by at least 64 KiB or doubling, but
        // never past inflated + 1 bytes. Example: a claim of 100 bytes gives a 101-byte buffer,
        // and a stream that fills all 101 shows it is larger than claimed.
        if (produced == records.size()) {
            if (records.size() > inflated) break;  // more than claimed
            size_t grow = std::max<size_t>(65536, records.size());
            records.resize(std::min<size_t>(static_cast<size_t>(inflated) + 1, records.size() + grow));
        }
        zs.next_out = records.data() + produced;
        zs.avail_out = static_cast<uInt>(records.size() - produced);
        result = inflate(&zs, Z_NO_FLUSH);
        produced = records.size() - zs.avail_out;
        // Without this break, a stream that stops short with no input left would return
        // Z_BUF_ERROR here.
        if (result == Z_BUF_ERROR && zs.avail_in == 0) break;  // the stream stops short
    }
    inflateEnd(&zs);
    if (produced > inflated) {
        Report(m_file, CString::Formatted("has a directory larger than the %u bytes it claims", inflated).View());
        return false;
    }
    // The stream must end exactly at the claimed size; a shorter yield is damage.
    if (result != Z_STREAM_END || produced != inflated) {
        Report(m_file, CString::Formatted("has a damaged directory (%zu of %u bytes inflated)", produced,
                                          inflated).View());
        return false;
    }
    SCursor cursor{records.data(), records.data() + produced};
    m_rootEntry = std::make_unique<SDirEntry>();
    m_memberCount = 0;
    m_entryCount = 0;
    // The counters start at zero here because ParseFolder adds to them as it reads.
    return ParseFolder(*m_rootEntry, cursor, 0);
}

bool CArchiveDrive::ParseFolder(SDirEntry& folder, SCursor& cursor, int depth) {
    // Depth bounds the recursion, so a hostile directory cannot nest folders until the stack runs
    // out.
    if (depth > kMaxDepth) {
        Report(m_file, "has folders nested too deep");
        return false;
    }
    uint32_t count;
    // Each entry takes at least kMinEntryBytes, so with 20 bytes left at most 4 entries can be
    // honest. The check also bounds the reserve call below.
    if (!cursor.U32(count) || count > cursor.Left() / kMinEntryBytes) {
        Report(m_file, "has a directory entry count larger than its directory");
        return false;
    }
    // Written as a subtraction so that m_entryCount + count cannot overflow; the limit holds over
    // the whole tree, not per folder.
    if (count > kMaxEntries - m_entryCount) {
        Report(m_file, "has more entries than an archive may hold");
        return false;
    }
    m_entryCount += count;
    folder.children.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<SDirEntry>();
        if (!cursor.U32(entry->flags) || !cursor.Name(entry->name)) {
            Report(m_file, "has a truncated directory entry");
            return false;
        }
        if (!IsStorableName(entry->name)) {
            Report(m_file, CString::Formatted("has a bad entry name \"%s\"", entry->name.GetText()).View());
            return false;
        }
        if (entry->IsMember()) {
            // A record shorter than 8 bytes leaves size or offset as SDirEntry sets them by
            // default.
            if (cursor.Left() < m_recordSize) {
                Report(m_file, "has a truncated member record");
                return false;
            }
            // As much of the fixed part as the archive says it wrote; the rest of a longer
            // record belongs to a later version and is skipped.
            if (m_recordSize >= 4) entry->size = GetLE32(cursor.p);
            if (m_recordSize >= 8) entry->offset = GetLE32(cursor.p + 4);
            cursor.p += m_recordSize;
            if (entry->IsCompressed()) {
                uint32_t chunks;
                // Bounding the chunk count by the bytes left keeps the resize small, and it also
                // guarantees that every U32 call in the loop below succeeds.
                if (!cursor.U32(chunks) || chunks > cursor.Left() / 4) {
                    Report(m_file, "has a chunk count larger than its directory");
                    return false;
                }
                entry->chunks.resize(chunks);
                for (uint32_t& offset : entry->chunks) cursor.U32(offset);
            }
            // Ids follow parse order and are unique within the archive, which GetChunk relies on
            // for its cache keys.
            entry->id = m_memberCount++;
            // The member is checked against the data bounds as soon as it is read, before it joins
            // the tree.
            if (!CheckMember(*entry)) return false;
        } else if (!ParseFolder(*entry, cursor, depth + 1)) {
            return false;
        }
        folder.children.push_back(std::move(entry));
    }
    return true;
}

// Every member must lie within the member data, and a compressed one must have exactly
// the chunks its size needs, in order.
bool CArchiveDrive::CheckMember(const SDirEntry& entry) const {
    // Both bounds are taken relative to the archive's start, the base that member offsets use.
    const uint64_t first = m_dataStart - m_archiveStart, last = m_dataEnd - m_archiveStart;
    const uint64_t offset = entry.offset;
    // An offset equal to last is allowed, which lets an empty member sit at the very end of the
    // data.
    bool ok = offset >= first && offset <= last;
    if (ok && !entry.IsCompressed()) {
        ok = offset + entry.size <= last;
    } else if (ok) {
        // Rounding up: 150000 bytes in 65536-byte chunks need 3 chunks, and an empty member needs
        // none.
        const uint64_t needed = (static_cast<uint64_t>(entry.size) + m_chunkSize - 1) / m_chunkSize;
        if (entry.chunks.size() != needed) {
            Report(m_file, CString::Formatted("member \"%s\" has a chunk count of %zu for %u bytes",
                                              entry.name.GetText(), entry.chunks.size(), entry.size).View());
            return false;
        }
        // Deflate cannot squeeze more than 1032 bytes into one, so a size beyond that share
        // of the data left is a lie that would only make callers allocate for nothing.
        if (entry.size > (last - offset) * 1032 + m_chunkSize) {
            Report(m_file, CString::Formatted("member \"%s\" claims %u bytes, more than its data can hold",
                                              entry.name.GetText(), entry.size).View());
            return false;
        }
        uint64_t previous = 0;
        for (size_t i = 0; ok && i < entry.chunks.size(); ++i) {
            const uint64_t chunk = entry.chunks[i];
            // Each chunk offset is relative to the member's offset. A chunk must start at least 4
            // bytes after the previous one (room for that chunk's length prefix), and its own
            // prefix must end by the data end. The stream lengths themselves are checked only in
            // LoadChunk.
            ok = (i == 0 || chunk >= previous + 4) && offset + chunk + 4 <= last;
            previous = chunk;
        }
    }
    if (!ok) {
        Report(m_file, CString::Formatted(entry.IsCompressed() ? "member \"%s\" has chunks outside the archive or out of order"
                                                               : "member \"%s\" lies outside the archive",
                                          entry.name.GetText()).View());
    }
    return ok;
}

CArchiveDrive::SDirEntry* CArchiveDrive::FindChild(const SDirEntry& folder, std::string_view name) {
    // An exact match is tried first over all children before falling back to one that ignores
    // case.
    for (const auto& child : folder.children)
        if (child->name.View() == name) return child.get();
    // Paths in the game's data were written on a host that ignores case; an exact match
    // still wins when two names differ only by case.
    for (const auto& child : folder.children)
        if (child->name.EqualsNoCase(name)) return child.get();
    return nullptr;
}

CArchiveDrive::SDirEntry* CArchiveDrive::FindEntry(const CString& path) const {
    if (!m_rootEntry) return nullptr;
    CString full = Resolve(path);
    std::string_view rest = full.View();
    // Each pass takes the "/" and the next name of the resolved path, walking down from the root.
    SDirEntry* entry = m_rootEntry.get();
    while (!rest.empty()) {
        rest.remove_prefix(1);  // the "/" before each name
        size_t slash = rest.find('/');
        std::string_view name = rest.substr(0, slash);
        // An empty name from a trailing or doubled slash ends the walk at the entry reached so
        // far, so "/a/" finds folder a.
        if (name.empty()) break;
        // A name after a member (a path through a file) finds nothing.
        if (entry->IsMember()) return nullptr;
        entry = FindChild(*entry, name);
        if (!entry) return nullptr;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    return entry;
}

std::unique_ptr<CFile> CArchiveDrive::OpenFile(const CString& path, uint32_t mode) {
    CLockScope lock(*m_lock);
    // Archives are read-only: anything that would write, truncate or delete is refused.
    const bool readOnly = (mode & kFileRead) && !(mode & (kFileWrite | kFileAppend | kFileCreateAlways |
                                                          kFileDeleteOnClose));
    // Lookups happen only when an archive is mounted and the mode only reads.
    SDirEntry* entry = m_open && readOnly ? FindEntry(path) : nullptr;
    // Refusals return a null-file object rather than a null pointer.
    if (!entry || !entry->IsMember()) return std::make_unique<CNullFile>();
    // Ids skip 0 and any id still held by an open file, so they stay unique after the counter
    // wraps.
    uint32_t id = m_nextFileId++;
    while (id == 0 || m_active.count(id)) id = m_nextFileId++;
    std::unique_ptr<CArchiveFile> file(new CArchiveFile(*this, id, *entry, Resolve(path), mode));
    // Registering the file lets Close and reopening detach it; CArchiveFile::Close unregisters it.
    m_active[id] = file.get();
    return file;
}

bool CArchiveDrive::FileExists(const CString& path) {
    CLockScope lock(*m_lock);
    const SDirEntry* entry = m_open ? FindEntry(path) : nullptr;
    return entry && entry->IsMember();
}

bool CArchiveDrive::ChangeDir(const CString& path) {
    CLockScope lock(*m_lock);
    const SDirEntry* entry = m_open ? FindEntry(path) : nullptr;
    if (!entry || entry->IsMember()) return false;
    // The stored path is resolved, so later relative paths build on an absolute one.
    m_current = Resolve(path);
    return true;
}

bool CArchiveDrive::List(CArray<SDriveEntry>& entries, bool folders, bool files) {
    CLockScope lock(*m_lock);
    entries.Clear();
    const SDirEntry* folder = m_open ? FindEntry(m_current) : nullptr;
    // The current folder can vanish only when the archive is not open, and then listing fails.
    if (!folder || folder->IsMember()) return false;
    for (const auto& child : folder->children) {
        const bool isFolder = !child->IsMember();
        if ((isFolder && !folders) || (!isFolder && !files)) continue;
        SDriveEntry& out = entries.Emplace();
        out.name = child->name;
        out.isFolder = isFolder;
        out.size = isFolder ? 0 : child->size;
    }
    return true;
}

// ---------------------------------------------------------------------------- reading members

void CArchiveDrive::Unregister(uint32_t id) { m_active.erase(id); }

bool CArchiveDrive::ReadMember(CArchiveFile& file, void* buffer, uint32_t count) {
    SDirEntry& entry = *file.m_entry;
    file.m_lastRead = 0;
    // A zero count or a position at or past the end fails with m_lastRead at 0.
    if (count == 0 || file.m_pos >= entry.size) return false;
    // Example: size 1000, position 900 and count 500 read 100 bytes.
    const uint32_t total = std::min(count, entry.size - file.m_pos);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < total) {
        const uint32_t position = file.m_pos + done;
        // A position's chunk is found by dividing, which is why AddFile writes every chunk but the
        // last whole.
        const uint32_t inChunk = position % m_chunkSize;
        const SChunk* chunk = GetChunk(entry, position / m_chunkSize);
        // inChunk past the chunk's length can happen only when the loaded chunk is shorter than
        // the position needs. The report is made once per member through reportedBad.
        if (!chunk || inChunk >= chunk->length) {
            // A damaged member reads as nothing at all rather than as a shorter file.
            if (!entry.reportedBad) {
                entry.reportedBad = true;
                Report(m_file, CString::Formatted("member \"%s\" is damaged at byte %u", file.GetPath().GetText(),
                                                  position).View());
            }
            return false;
        }
        const uint32_t take = std::min(total - done, chunk->length - inChunk);
        std::memcpy(out + done, chunk->data.data() + inChunk, take);
        done += take;
    }
    // The position moves only after everything asked for was copied, so a failed read leaves it
    // where it was.
    file.m_pos += total;
    file.m_lastRead = total;
    return true;
}

const CArchiveDrive::SChunk* CArchiveDrive::GetChunk(SDirEntry& entry, uint32_t index) {
    // The member id fills the upper 32 bits and the chunk index the lower: member 3, chunk 2 gives
    // 0x300000002.
    const uint64_t key = (static_cast<uint64_t>(entry.id) << 32) | index;
    auto found = m_chunkIndex.find(key);
    if (found != m_chunkIndex.end()) {
        // A hit moves the chunk to the front of the list, the most recently used end, without
        // copying it.
        m_chunks.splice(m_chunks.begin(), m_chunks, found->second);
        ++m_stats.hits;
        return &m_chunks.front();
    }
    // Make room first, but never drop the last chunk: a budget smaller than one chunk
    // still keeps the chunk being read.
    const uint32_t budget = GetCacheBudget();
    // Eviction takes chunks from the back, the least recently used end, until the bytes held fit
    // the budget.
    while (m_chunks.size() > 1 && m_cacheBytes > budget) {
        SChunk& old = m_chunks.back();
        m_cacheBytes -= old.length;
        m_chunkIndex.erase(old.key);
        // Up to two evicted buffers are kept for reuse, so a steady stream of misses does not
        // allocate every time.
        if (m_spareBuffers.size() < 2) m_spareBuffers.push_back(std::move(old.data));
        m_chunks.pop_back();
    }
    SChunk chunk;
    chunk.key = key;
    if (!m_spareBuffers.empty()) {
        chunk.data = std::move(m_spareBuffers.back());
        m_spareBuffers.pop_back();
    }
    // A recycled buffer is resized only when its size differs from the chunk size.
    if (chunk.data.size() != m_chunkSize) chunk.data.resize(m_chunkSize);
    if (!LoadChunk(entry, index, chunk)) {
        // The buffer goes back to the spares on failure, and nothing is cached.
        m_spareBuffers.push_back(std::move(chunk.data));
        return nullptr;
    }
    ++m_stats.loads;
    m_cacheBytes += chunk.length;
    m_chunks.push_front(std::move(chunk));
    // std::list iterators stay valid through splices and other chunks' removal, so the index can
    // hold them.
    m_chunkIndex[key] = m_chunks.begin();
    return &m_chunks.front();
}

bool CArchiveDrive::LoadChunk(const SDirEntry& entry, uint32_t index, SChunk& out) {
    const uint64_t first = static_cast<uint64_t>(index) * m_chunkSize;
    if (first >= entry.size) return false;
    // The last chunk can be shorter: a 150000-byte member in 65536-byte chunks has a chunk 2 that
    // starts at 131072 and holds 18928 bytes.
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(m_chunkSize, entry.size - first));
    const uint64_t memberStart = m_archiveStart + entry.offset;
    if (!entry.IsCompressed()) {
        // A stored member is read straight from its offset, with no length prefix.
        if (!ReadAt(memberStart + first, out.data.data(), length)) return false;
        out.length = length;
        return true;
    }
    if (index >= entry.chunks.size()) return false;
    const uint64_t at = memberStart + entry.chunks[index];
    // One read for the length and the stream: up to the next chunk, or for the last one
    // as much as the biggest stream could need.
    const uint32_t most = 4 + MaxCompressedChunk(m_chunkSize);
    // For a chunk with a successor, the gap between the two offsets is exactly its prefix plus its
    // stream.
    uint64_t span = index + 1 < entry.chunks.size() ? entry.chunks[index + 1] - entry.chunks[index] : most;
    // The span is clamped to the data end, so a read never strays into the directory.
    span = std::min<uint64_t>({span, most, m_dataEnd - at});
    if (span < 4) return false;
    // The scratch buffer only grows and is reused for every compressed chunk.
    if (m_compressed.size() < span) m_compressed.resize(span);
    if (!ReadAt(at, m_compressed.data(), static_cast<uint32_t>(span))) return false;
    const uint32_t packed = GetLE32(m_compressed.data());
    // The stream must be non-empty and must fit within what was read after its prefix.
    if (packed == 0 || packed > span - 4) return false;
    if (!m_inflater) m_inflater = std::make_unique<SInflater>();
    // The chunk must inflate to exactly its share of the member.
    if (!m_inflater->Inflate(m_compressed.data() + 4, packed, out.data.data(), length)) return false;
    out.length = length;
    return true;
}

CArchiveDrive::SCacheStats CArchiveDrive::GetCacheStats() const {
    // The stats are a copy, with the chunk count and bytes filled in from the cache as it is now.
    SCacheStats stats = m_stats;
    stats.chunks = static_cast<uint32_t>(m_chunks.size());
    stats.bytes = m_cacheBytes;
    return stats;
}

void CArchiveDrive::ClearCache() {
    CLockScope lock(*m_lock);
    // Spare buffers are freed too, so a cleared cache holds no chunk memory.
    m_chunks.clear();
    m_chunkIndex.clear();
    m_cacheBytes = 0;
    m_spareBuffers.clear();
}

// ---------------------------------------------------------------------------- building

bool CArchiveDrive::IsStoredExtension(const CString& name) const {
    for (const CString& ext : m_storedExtensions)
        if (!ext.IsEmpty() && name.EndsWithNoCase(ext)) return true;
    return false;
}

bool CArchiveDrive::WriteBytes(const void* data, uint32_t count) {
    // A failure sticks: once m_buildFailed is set, every later write refuses until the next
    // Create.
    if (m_buildFailed) return false;
    // Every offset in an archive is 32-bit from its start.
    if (m_writePos + count > 0xffffffffull) {
        Report(m_file, "would grow past 4 GB");
        m_buildFailed = true;
        return false;
    }
    if (count && (!m_file->Write(data, count) || m_file->GetLastWritten() != count)) {
        Report(m_file, "could not be written");
        m_buildFailed = true;
        return false;
    }
    m_writePos += count;
    return true;
}

bool CArchiveDrive::WriteU32(uint32_t value) {
    uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                    static_cast<uint8_t>(value >> 24)};
    return WriteBytes(b, 4);
}

bool CArchiveDrive::Create(CFile* file, const CString& type, bool ownsFile, uint32_t chunkSize) {
    CLockScope lock(*m_lock);
    // As in Open, this keeps Close from deleting the file being handed in.
    if (file == m_file) {  // handed the file we hold already: keep it alive, and ours if it was
        ownsFile = ownsFile || m_ownsFile;
        m_ownsFile = false;
    }
    Close();
    m_file = file;
    m_ownsFile = ownsFile;
    if (!file || !file->CanWrite()) {
        Report(file, "cannot be written");
        return false;
    }
    // The type must be readable back by Open: not empty, no more than 255 bytes, and with no zero
    // byte, since a zero ends it in the file.
    if (type.IsEmpty() || type.GetLength() > kMaxTypeLength || type.Find('\0') != CString::npos) {
        Report(file, CString::Formatted("cannot take the type \"%s\"", type.GetText()).View());
        return false;
    }
    if (chunkSize == 0 || chunkSize > kMaxChunkSize) {
        Report(file, CString::Formatted("cannot use the chunk size %u", chunkSize).View());
        return false;
    }
    m_type = type;
    m_chunkSize = chunkSize;
    // The archive begins at the file's current position, so it can follow earlier data, such as
    // other archives, in the same file; Open finds archives from the end.
    m_archiveStart = file->Tell();
    m_writePos = 0;
    m_bytesAdded = 0;
    m_memberCount = 0;
    m_buildFailed = false;
    m_rootEntry = std::make_unique<SDirEntry>();
    m_buildStack.assign(1, m_rootEntry.get());
    // m_building is set only after the type name and its zero are written, so a failed write
    // leaves the drive not building.
    if (!WriteBytes(type.GetText(), static_cast<uint32_t>(type.GetLength())) || !WriteBytes("", 1)) return false;
    m_building = true;
    return true;
}

bool CArchiveDrive::EnterNewFolder(const CString& name) {
    CLockScope lock(*m_lock);
    if (!m_building) return false;
    // Both a bad name and a name already in the current folder are refused.
    if (!IsStorableName(name) || FindChild(*m_buildStack.back(), name)) {
        Report(m_file, CString::Formatted("cannot hold a folder named \"%s\" here", name.GetText()).View());
        return false;
    }
    if (m_buildStack.size() > static_cast<size_t>(kMaxDepth)) {
        Report(m_file, CString::Formatted("cannot nest the folder \"%s\" so deep", name.GetText()).View());
        return false;
    }
    auto entry = std::make_unique<SDirEntry>();
    entry->name = name;
    SDirEntry* folder = entry.get();
    // The new folder becomes the current build folder; later members and folders go into
    // m_buildStack.back().
    m_buildStack.back()->children.push_back(std::move(entry));
    m_buildStack.push_back(folder);
    return true;
}

bool CArchiveDrive::LeaveFolder() {
    CLockScope lock(*m_lock);
    // The root is never popped, so at least one folder is always current.
    if (!m_building || m_buildStack.size() < 2) return false;
    m_buildStack.pop_back();
    return true;
}

bool CArchiveDrive::AddFile(CFile& source, const CString& givenName, bool compress) {
    CLockScope lock(*m_lock);
    if (!m_building || m_buildFailed) return false;
    CString name = givenName;
    if (name.IsEmpty()) {
        // With no name given, the last part of the source path is used, with backslashes treated
        // as separators.
        CString path = CString(source.GetPath()).Replace('\\', '/');
        size_t slash = path.ReverseFind('/');
        name = slash == CString::npos ? path : path.Mid(slash + 1);
    }
    // A name the tree cannot hold, or one already there, would be a member nobody can
    // open; refuse it before writing anything.
    if (!IsStorableName(name) || FindChild(*m_buildStack.back(), name)) {
        Report(m_file, CString::Formatted("cannot hold a member named \"%s\" here", name.GetText()).View());
        return false;
    }
    if (!source.CanRead()) {
        Report(m_file, CString::Formatted("cannot read the source of \"%s\"", name.GetText()).View());
        return false;
    }
    auto entry = std::make_unique<SDirEntry>();
    entry->name = name;
    entry->flags = kFlagMember;
    // A stored extension overrides the request to compress.
    const bool compressed = compress && !IsStoredExtension(name);
    if (compressed) entry->flags |= kFlagCompressed;
    // The offset is taken before any data is written and is relative to the archive's start.
    entry->offset = static_cast<uint32_t>(m_writePos);

    // Only used for progress, so a source whose size is unknown or behind its position gives 0,
    // and no fractions are reported.
    const uint32_t expected = source.GetSize() > source.Tell() ? source.GetSize() - source.Tell() : 0;
    if (m_progress) m_progress(name, 0.0f);
    std::vector<uint8_t> piece(m_chunkSize);
    std::vector<uint8_t> packed;
    uint64_t size = 0;
    for (;;) {
        // Every piece but the last must be a whole chunk, whatever sizes the source's
        // reads come back in: readers find a position's chunk by dividing.
        uint32_t filled = 0;
        // The inner loop keeps reading until the chunk is full or the source stops. Example: a
        // source that returns 4096 bytes at a time takes 16 reads to fill a 65536-byte chunk.
        while (filled < m_chunkSize && source.Read(piece.data() + filled, m_chunkSize - filled))
            filled += source.GetLastRead();
        // A source that ends on a chunk boundary gives a final pass with nothing read; an empty
        // source gives a member with no chunks.
        if (filled == 0) break;
        if (size + filled > 0xffffffffull) {
            Report(m_file, CString::Formatted("cannot hold \"%s\": it passes 4 GB", name.GetText()).View());
            m_buildFailed = true;
            return false;
        }
        if (compressed) {
            // Chunk offsets are relative to the member's offset, which is how CheckMember and
            // LoadChunk read them.
            entry->chunks.push_back(static_cast<uint32_t>(m_writePos - entry->offset));
            if (!m_deflater) m_deflater = std::make_unique<SDeflater>();
            if (!m_deflater->Compress(piece.data(), filled, packed)) {
                Report(m_file, CString::Formatted("could not compress \"%s\"", name.GetText()).View());
                m_buildFailed = true;
                return false;
            }
            // Each compressed chunk is its stream's length as four bytes, then the stream.
            if (!WriteU32(static_cast<uint32_t>(packed.size())) ||
                !WriteBytes(packed.data(), static_cast<uint32_t>(packed.size())))
                return false;
        } else if (!WriteBytes(piece.data(), filled)) {
            return false;
        }
        size += filled;
        m_bytesAdded += filled;
        if (m_progress && expected > 0)
            m_progress(name, static_cast<float>(std::min(1.0, static_cast<double>(size) / expected)));
        // A short chunk means the source ended, so there is no need for another read.
        if (filled < m_chunkSize) break;
    }
    entry->size = static_cast<uint32_t>(size);
    entry->id = m_memberCount++;
    // The entry joins the tree only after all its data is written. On failure the written bytes
    // stay in the file, but no entry points at them.
    m_buildStack.back()->children.push_back(std::move(entry));
    if (m_progress) m_progress(name, 1.0f);
    return true;
}

bool CArchiveDrive::AddFolder(CDrive& source, bool recurse, bool compress) {
    CLockScope lock(*m_lock);
    if (!m_building || m_buildFailed) return false;
    CArray<SDriveEntry> listing;
    // Listing covers the source's current folder; recursion enters each subfolder before calling
    // itself.
    if (!source.List(listing)) {
        Report(m_file, CString::Formatted("cannot list the folder \"%s\"", source.GetCurrentDir().GetText()).View());
        return false;
    }
    for (const SDriveEntry& item : listing) {
        if (!IsStorableName(item.name)) {
            // A host name with a backslash cannot be reached through a drive path.
            Report(m_file, CString::Formatted("skips \"%s\": the name cannot be stored", item.name.GetText()).View());
            // Skipped names are reported but do not fail the build.
            continue;
        }
        if (item.isFolder) {
            if (!recurse) continue;
            CDirectoryScope scope(source, item.name);
            // Failing to enter a folder fails the whole build, unlike an unstorable name.
            if (!scope) {
                Report(m_file, CString::Formatted("cannot enter the folder \"%s\"", item.name.GetText()).View());
                return false;
            }
            // The folder entry is made before its contents are added, so they land inside it.
            if (!EnterNewFolder(item.name)) return false;
            const bool ok = AddFolder(source, recurse, compress);
            // LeaveFolder runs even when the recursion failed, so the build stack stays matched to
            // the source's folders.
            LeaveFolder();
            if (!ok) return false;
        } else {
            auto file = source.OpenFile(item.name, kModeRead | kFileSequential);
            if (!file->IsOpen()) {
                Report(m_file, CString::Formatted("cannot open the source file \"%s\"", item.name.GetText()).View());
                return false;
            }
            // Passing the listed name avoids deriving it from the opened file's path.
            if (!AddFile(*file, item.name, compress)) return false;
        }
    }
    return true;
}

// The layout is the one ParseFolder reads: a count, then for each child its flags and zero-ended
// name. A member follows with size and offset and, when compressed, its chunk count and offsets; a
// folder follows with its own listing, depth first.
void CArchiveDrive::Serialise(const SDirEntry& folder, std::vector<uint8_t>& out) {
    PutLE32(out, static_cast<uint32_t>(folder.children.size()));
    for (const auto& child : folder.children) {
        PutLE32(out, child->flags);
        out.insert(out.end(), child->name.View().begin(), child->name.View().end());
        out.push_back(0);
        if (child->IsMember()) {
            // Exactly 8 bytes of record are written, size then offset, in the order ParseFolder
            // reads them.
            PutLE32(out, child->size);
            PutLE32(out, child->offset);
            if (child->IsCompressed()) {
                PutLE32(out, static_cast<uint32_t>(child->chunks.size()));
                for (uint32_t offset : child->chunks) PutLE32(out, offset);
            }
        } else {
            Serialise(*child, out);
        }
    }
}

bool CArchiveDrive::Finish(bool closeFile) {
    CLockScope lock(*m_lock);
    if (!m_building) return false;
    // Building ends here whatever happens next, so a second Finish returns false.
    m_building = false;
    bool ok = !m_buildFailed;
    if (ok) {
        std::vector<uint8_t> records;
        Serialise(*m_rootEntry, records);
        std::vector<uint8_t> packed;
        if (!m_deflater) m_deflater = std::make_unique<SDeflater>();
        // Directory records over the limit are refused here, because Open would refuse them when
        // mounting.
        if (records.size() > kMaxDirectorySize ||
            !m_deflater->Compress(records.data(), static_cast<uint32_t>(records.size()), packed)) {
            Report(m_file, "could not compress its directory");
            ok = false;
        }
        // blockLength counts the inflated-size field plus the stream, matching the length that
        // LoadDirectory reads first.
        const uint32_t blockLength = static_cast<uint32_t>(4 + packed.size());  // U and the stream
        ok = ok && WriteU32(blockLength) && WriteU32(static_cast<uint32_t>(records.size())) &&
             WriteBytes(packed.data(), static_cast<uint32_t>(packed.size()));
        // archiveLength is taken after the directory and before the header, as Open expects it to
        // cover everything ahead of the header.
        const uint32_t archiveLength = static_cast<uint32_t>(m_writePos);
        ok = ok && WriteU32(kMemberRecordSize);
        uint8_t version[4] = {static_cast<uint8_t>(kVersion), static_cast<uint8_t>(kVersion >> 8), 0, 0};
        // After archiveLength comes the directory length, which is the 8 bytes of the two block
        // fields plus the stream (4 + blockLength). Then come the header's length and the trailer,
        // which Open reads first.
        ok = ok && WriteBytes(version, 4) && WriteU32(m_chunkSize) && WriteU32(archiveLength) &&
             WriteU32(4 + blockLength) && WriteU32(kHeaderSize) && WriteBytes(kTrailer, sizeof(kTrailer));
    }
    // The tree is dropped even after success; the drive is neither building nor open until Open or
    // Create is called.
    m_buildStack.clear();
    m_rootEntry.reset();
    if (closeFile) {
        // With closeFile false, the caller keeps the file open and, if the drive owned it, the
        // drive still holds it.
        if (m_file) m_file->Close();
        ReleaseFile();
    }
    return ok;
}

// ---------------------------------------------------------------------------- CArchiveFile

CArchiveFile::CArchiveFile(CArchiveDrive& drive, uint32_t id, CArchiveDrive::SDirEntry& entry, const CString& path,
                           uint32_t mode)
    : m_drive(&drive), m_id(id), m_entry(&entry) {
    m_path = path;
    m_mode = mode;
    // A member file reads and seeks but never writes.
    m_state = kStateReadable | kStateSeekable;
}

CArchiveFile::~CArchiveFile() { Close(); }

void CArchiveFile::Close() {
    // A file that is already closed, or detached by its drive, has nothing to unregister.
    if (!m_drive) return;
    CLockScope lock(m_drive->GetLock());
    m_drive->Unregister(m_id);
    m_drive = nullptr;
    m_entry = nullptr;
    m_state = 0;
}

uint32_t CArchiveFile::GetSize() {
    if (!m_drive) return 0;
    CLockScope lock(m_drive->GetLock());
    // The entry is read under the drive's lock because a detached file has already returned above.
    return m_entry->size;
}

bool CArchiveFile::Read(void* buffer, uint32_t count) {
    m_lastRead = 0;
    if (!m_drive) return false;
    CLockScope lock(m_drive->GetLock());
    return m_drive->ReadMember(*this, buffer, count);
}

bool CArchiveFile::Seek(int64_t offset, int origin) {
    if (!m_drive) return false;
    CLockScope lock(m_drive->GetLock());
    // An unknown origin gives -1, which is refused below.
    int64_t base = origin == kSeekSet ? 0 : origin == kSeekCur ? static_cast<int64_t>(m_pos)
                 : origin == kSeekEnd ? static_cast<int64_t>(m_entry->size) : -1;
    if (base < 0) return false;
    // As on disk, a position past the end is allowed; reading there yields nothing.
    const int64_t target = base + offset;
    // The target must land within 0 to 4 GB - 1, since m_pos is 32-bit; negative targets fail and
    // leave the position as it was.
    if (target < 0 || target > 0xffffffffll) return false;
    m_pos = static_cast<uint32_t>(target);
    return true;
}

// ---------------------------------------------------------------------------- building from a folder

namespace {

// Bytes of every file under the drive's current folder, for a share-of-the-whole progress.
uint64_t CountBytes(CDrive& drive, int depth) {
    CArray<SDriveEntry> listing;
    // A folder that cannot be listed, or is nested too deep, counts as empty, so the total may
    // fall short; the progress lambda caps shares at 1.
    if (depth > CArchiveDrive::kMaxDepth || !drive.List(listing)) return 0;
    uint64_t total = 0;
    for (const SDriveEntry& item : listing) {
        if (!item.isFolder) {
            total += item.size;
        } else if (CDirectoryScope scope(drive, item.name); scope) {
            total += CountBytes(drive, depth + 1);
        }
    }
    return total;
}

}  // namespace

bool BuildArchiveFromFolder(const CString& archivePath, const CString& type, const CString& folder,
                            const std::function<void(const CString& name, float fraction)>& progress) {
    CDiskDrive source(folder);
    if (!source.IsValid()) {
        LogLine(CString::Formatted("Cannot build \"%s\": the folder \"%s\" is missing", archivePath.GetText(),
                                   folder.GetText()).View());
        return false;
    }
    LogLine(CString::Formatted("Building \"%s\" from \"%s\"", archivePath.GetText(), folder.GetText()).View());
    const uint64_t total = CountBytes(source, 0);
    // Writing to a temporary file and renaming it only on success means a failed build never
    // replaces an existing archive.
    const CString temporary = archivePath + ".tmp";
    CDiskFile out(temporary, kModeWriteNew);
    if (!out.IsOpen()) {
        LogLine(CString::Formatted("Cannot build \"%s\": \"%s\" cannot be written", archivePath.GetText(),
                                   temporary.GetText()).View());
        return false;
    }
    CArchiveDrive builder;
    builder.SetStoredExtensions(CArchiveDrive::GameStoredExtensions());
    if (progress) {
        // Per-file fractions are ignored; the share shown is all bytes added so far over the
        // folder's total.
        builder.SetProgressCallback([&](const CString& name, float) {
            // Files can grow while we read them; never report more than all of it.
            double share = total ? static_cast<double>(builder.GetBytesAdded()) / static_cast<double>(total) : 0.0;
            progress(name, static_cast<float>(std::min(share, 1.0)));
        });
        progress("", 0.0f);
    }
    // Passing false leaves the drive not owning out, a local object that must outlive it.
    bool ok = builder.Create(&out, type, false) && builder.AddFolder(source, true, true);
    // Finish is placed first so it runs even after Create or AddFolder failed, which ends building
    // and drops the tree.
    ok = builder.Finish(false) && ok;
    // Flushing before closing ensures that a rename moves a complete file.
    if (ok) out.Flush();
    out.Close();
    if (ok && !Bounzel::HostRenameFile(temporary.ToStdString(), archivePath.ToStdString())) {
        LogLine(CString::Formatted("Cannot build \"%s\": renaming \"%s\" failed", archivePath.GetText(),
                                   temporary.GetText()).View());
        ok = false;
    }
    if (!ok) {
        // The temporary file is removed on every failure, including a failed rename.
        Bounzel::HostRemoveFile(temporary.ToStdString());
        LogLine(CString::Formatted("Building \"%s\" failed", archivePath.GetText()).View());
        return false;
    }
    if (progress) progress("", 1.0f);
    LogLine(CString::Formatted("Built \"%s\"", archivePath.GetText()).View());
    return true;
}

bool MountOrBuildArchive(CArchiveDrive& drive, const CString& archivePath, const CString& type,
                         const CString& folder,
                         const std::function<void(const CString& name, float fraction)>& progress) {
    CDiskFile existing(archivePath, kModeRead);
    // Only whether the file opens for reading decides between mounting and building.
    const bool present = existing.IsOpen();
    existing.Close();
    if (present) {
        if (drive.OpenPath(archivePath, type)) return true;
        // A damaged archive (an old interrupted copy, a bad disk) would leave the game
        // without its data; rebuild it when the folder it comes from is still here.
        if (!CDiskDrive(folder).IsValid()) return false;
        LogLine(CString::Formatted("\"%s\" is not a usable archive; building it again", archivePath.GetText()).View());
    }
    // An archive that never existed is built whenever the folder can be read, and is then mounted
    // from the new file.
    return BuildArchiveFromFolder(archivePath, type, folder, progress) && drive.OpenPath(archivePath, type);
}

}  // namespace Norv
