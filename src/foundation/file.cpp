/*
 * Builds CFile's line, string, struct and little-endian helpers on the virtual Read, Write, Seek
 * and Tell, and provides three backings: CDiskFile over a host file, CMemFile over a growing byte
 * vector, and CBufferFile reading another CFile through a buffer. Read and Write return true when
 * any byte moved, so the helpers compare m_lastRead or m_lastWritten with the count they asked for
 * and treat a short transfer as failure. The CFile constructor binds its output stream to the file
 * itself, and SetLineBreak keeps that stream and WriteLine in the same style.
 */
#include "foundation/file.h"

#include <algorithm>
#include <cstring>

#include "platform/host_folders.h"

namespace Norv {

// ---------------------------------------------------------------------------- CFile

CFile::CFile() { m_stream.SetFile(this, false); }
CFile::~CFile() = default;

void CFile::SetLineBreak(int style) {
    m_lineBreak = style;
    m_stream.SetLineBreak(style);
}

bool CFile::WriteLine(std::string_view text) {
    if (!text.empty() && !Write(text.data(), static_cast<uint32_t>(text.size()))) return false;
    static const char* const kBreaks[] = {"\r\n", "\n", "\r"};
    // Styles outside 0..2 fall back to CRLF.
    const char* br = kBreaks[(m_lineBreak >= 0 && m_lineBreak <= 2) ? m_lineBreak : 0];
    uint32_t n = static_cast<uint32_t>(std::strlen(br));
    // A break that is only partly written counts as failure.
    return Write(br, n) && m_lastWritten == n;
}

bool CFile::ReadLine(CString& out) {
    std::string line;
    char c;
    bool any = false;
    while (Read(&c, 1)) {
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            // CR LF or a lone CR both end the line.
            char next;
            // Peeks one byte past a CR, and anything but LF is put back by seeking to it, so
            // "a\rb" reads "a" and leaves "b" next. At the end of the file nothing was read, so no
            // seek is needed.
            uint32_t at = Tell();
            if (Read(&next, 1) && next != '\n') Seek(at, kSeekSet);
            break;
        }
        line.push_back(c);
    }
    out = std::string_view(line);
    // An empty line still returns true ("\n" gives "" and true); false comes only when no byte at
    // all was read.
    return any;
}

bool CFile::ReadString(CString& out) {
    std::string text;
    char c;
    bool any = false;
    while (Read(&c, 1)) {
        any = true;
        if (c == '\0') break;
        text.push_back(c);
    }
    out = std::string_view(text);
    // Text that reaches the end of the file without a zero still counts as read.
    return any;
}

bool CFile::WriteString(std::string_view text, bool withZero) {
    bool ok = text.empty() || (Write(text.data(), static_cast<uint32_t>(text.size())) &&
                               m_lastWritten == text.size());
    // The string literal "" supplies the single zero byte.
    if (ok && withZero) ok = Write("", 1);
    return ok;
}

uint32_t CFile::ReadStruct(void* dest, const char* format, uint32_t maxBytes) {
    uint8_t* out = static_cast<uint8_t*>(dest);
    uint32_t start = Tell();
    uint32_t done = 0;
    for (const char* f = format; *f; ++f) {
        // Each format character is a width digit, and any other character ends the fields.
        uint32_t width = static_cast<uint32_t>(*f - '0');
        if (width != 1 && width != 2 && width != 4 && width != 8) break;
        // Example: format "124" with maxBytes 6 reads the 1- and 2-byte fields and stops before
        // the 4 because 3 + 4 > 6. It returns 3 and leaves the position at start + 6.
        if (maxBytes && done + width > maxBytes) break;
        uint8_t bytes[8] = {};
        if (!Read(bytes, width) || m_lastRead != width) break;
        // Fields are little-endian on disk and in memory (x86), so they copy as they are.
        std::memcpy(out + done, bytes, width);
        done += width;
    }
    // Skips the rest of a fixed-size record even when a field was short or reading stopped early.
    if (maxBytes) Seek(static_cast<int64_t>(start) + maxBytes, kSeekSet);
    return done;
}

bool CFile::WriteStruct(const void* src, const char* format) {
    const uint8_t* in = static_cast<const uint8_t*>(src);
    uint32_t done = 0;
    for (const char* f = format; *f; ++f) {
        uint32_t width = static_cast<uint32_t>(*f - '0');
        // Fields written before a bad width stay in the file.
        if (width != 1 && width != 2 && width != 4 && width != 8) return false;
        if (!Write(in + done, width) || m_lastWritten != width) return false;
        done += width;
    }
    return true;
}

uint32_t CFile::CopyFrom(CFile& other) {
    std::vector<uint8_t> buffer(65536);
    uint32_t total = 0;
    // Copies 64 KiB chunks until the other file has nothing left or this file takes a chunk only
    // in part. The total counts only the chunks written in full.
    while (other.Read(buffer.data(), static_cast<uint32_t>(buffer.size()))) {
        uint32_t got = other.GetLastRead();
        if (!Write(buffer.data(), got) || m_lastWritten != got) break;
        total += got;
    }
    return total;
}

bool CFile::ReadAll(std::vector<uint8_t>& out, uint32_t maxBytes) {
    out.clear();
    if (!IsOpen()) return false;
    uint32_t size = GetSize(), pos = Tell();
    uint32_t want = size > pos ? size - pos : 0;
    // Fails before allocating when the rest exceeds maxBytes. At or past the end, the result is an
    // empty vector and true.
    if (want > maxBytes) return false;
    out.resize(want);
    if (want == 0) return true;
    if (!Read(out.data(), want) || m_lastRead != want) {
        out.clear();
        return false;
    }
    return true;
}

bool CFile::ReadU8(uint8_t& v) { return Read(&v, 1) && m_lastRead == 1; }
bool CFile::ReadU16(uint16_t& v) {
    uint8_t b[2];
    if (!Read(b, 2) || m_lastRead != 2) return false;
    // The bytes are assembled in little-endian order, whatever the host's byte order.
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}
bool CFile::ReadU32(uint32_t& v) {
    uint8_t b[4];
    if (!Read(b, 4) || m_lastRead != 4) return false;
    // b[3] is widened first because a byte of 128 or more, promoted to int and shifted by 24,
    // would overflow int.
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}
bool CFile::WriteU16(uint16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return Write(b, 2) && m_lastWritten == 2;
}
bool CFile::WriteU32(uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    return Write(b, 4) && m_lastWritten == 4;
}

// ---------------------------------------------------------------------------- CDiskFile

CDiskFile::~CDiskFile() { Close(); }

bool CDiskFile::Open(const CString& path, uint32_t mode) {
    // Closing first releases any earlier host file, including its delete-on-close.
    Close();
    CString hostPath = path;
    hostPath.Replace('\\', '/');
    Bounzel::SHostOpenMode host;
    // Append implies both writing and creation. kModeWriteNew (10) asks for write plus truncate,
    // kModeReadWriteNew (11) adds read, and kModeWriteNewThrough (42) adds write-through.
    bool canRead = mode & kFileRead, canWrite = mode & (kFileWrite | kFileAppend);
    host.read = canRead;
    host.write = canWrite;
    host.truncate = mode & kFileCreateAlways;
    host.create = mode & (kFileOpenAlways | kFileAppend);
    host.writeThrough = mode & kFileWriteThrough;
    // Sequential wins when both hints are set.
    host.hint = (mode & kFileSequential)     ? Bounzel::SHostOpenMode::kSequential
              : (mode & kFileRandomAccess)   ? Bounzel::SHostOpenMode::kRandomAccess
                                             : Bounzel::SHostOpenMode::kNoHint;
    // Folders and devices are not files of the game: the host file refuses them.
    if (!m_host.Open(hostPath.ToStdString(), host)) return false;
    // m_path keeps the caller's spelling, and Close converts it again before removing the file.
    m_path = path;
    m_mode = mode;
    m_state = (canRead ? kStateReadable : 0) | (canWrite ? kStateWritable : 0) | kStateSeekable;
    m_deleteOnClose = mode & kFileDeleteOnClose;
    // Append moves to the end only once, at open; later Seeks can still move elsewhere.
    if (mode & kFileAppend) m_host.Seek(0, Bounzel::kHostSeekEnd);
    return true;
}

void CDiskFile::Close() {
    // Returning when not open keeps a second Close, such as the destructor after an explicit
    // Close, from removing the file twice; removal happens only after the host file is closed.
    if (!m_host.IsOpen()) return;
    m_host.Close();
    if (m_deleteOnClose) Bounzel::HostRemoveFile(CString(m_path).Replace('\\', '/').ToStdString());
    m_deleteOnClose = false;
    m_state = 0;
}

uint32_t CDiskFile::GetSize() {
    int64_t size = m_host.Size();
    // A negative host size is an error and reads as 0; sizes past 32 bits clamp.
    if (size < 0) return 0;
    return size > 0xffffffffLL ? 0xffffffffu : static_cast<uint32_t>(size);
}

bool CDiskFile::Read(void* buffer, uint32_t count) {
    m_lastRead = 0;
    // m_lastRead is cleared first so that a refused read reports 0; a count of 0 also returns
    // false.
    if (!m_host.IsOpen() || !(m_state & kStateReadable) || count == 0) return false;
    m_lastRead = static_cast<uint32_t>(m_host.Read(buffer, count));
    return m_lastRead > 0;
}

bool CDiskFile::Write(const void* buffer, uint32_t count) {
    m_lastWritten = 0;
    if (!m_host.IsOpen() || !(m_state & kStateWritable) || count == 0) return false;
    m_lastWritten = static_cast<uint32_t>(m_host.Write(buffer, count));
    return m_lastWritten > 0;
}

bool CDiskFile::Seek(int64_t offset, int origin) {
    switch (origin) {
        case kSeekSet: return m_host.Seek(offset, Bounzel::kHostSeekSet);
        case kSeekCur: return m_host.Seek(offset, Bounzel::kHostSeekCurrent);
        case kSeekEnd: return m_host.Seek(offset, Bounzel::kHostSeekEnd);
        default: return false;
    }
}

uint32_t CDiskFile::Tell() {
    int64_t position = m_host.Tell();
    return position < 0 ? 0 : static_cast<uint32_t>(position);
}

void CDiskFile::Flush() { m_host.Sync(); }

// ---------------------------------------------------------------------------- CMemFile

CMemFile::CMemFile(const CString& name, const void* data, size_t size) {
    // Open clears m_data, so the bytes are copied after it; kModeRead leaves the file unwritable.
    Open(name, kModeRead);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (size) m_data.assign(p, p + size);
}

bool CMemFile::Open(const CString& name, uint32_t mode, uint32_t growStep) {
    m_path = name;
    m_mode = mode;
    // A grow step of 0 becomes 1024.
    m_growStep = growStep ? growStep : 1024;
    // Every Open starts empty, whatever the mode.
    m_data.clear();
    m_pos = 0;
    m_open = true;
    bool canWrite = mode & (kFileWrite | kFileAppend);
    // Always readable; writable only with the write or append bit.
    m_state = kStateReadable | (canWrite ? kStateWritable : 0) | kStateSeekable;
    return true;
}

void CMemFile::Close() {
    // m_data is kept, so GetData and GetText still see the bytes after closing, though GetSize and
    // Tell give 0.
    m_open = false;
    m_state = 0;
    m_pos = 0;
}

bool CMemFile::Read(void* buffer, uint32_t count) {
    m_lastRead = 0;
    // A position at or past the end, as Seek allows, reads nothing.
    if (!m_open || m_pos >= m_data.size() || count == 0) return false;
    size_t n = std::min<size_t>(count, m_data.size() - m_pos);
    std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    m_lastRead = static_cast<uint32_t>(n);
    return true;
}

bool CMemFile::Write(const void* buffer, uint32_t count) {
    m_lastWritten = 0;
    if (!m_open || !(m_state & kStateWritable) || count == 0) return false;
    // Writing from a position set beyond the end fills the gap with zeros through resize.
    size_t end = m_pos + count;
    if (end > m_data.size()) {
        if (end > m_data.capacity()) {
            size_t cap = m_data.capacity();
            while (cap < end) cap += std::max<size_t>(m_growStep, cap / 2);
            m_data.reserve(cap);
        }
        m_data.resize(end);
    }
    std::memcpy(m_data.data() + m_pos, buffer, count);
    m_pos = end;
    m_lastWritten = count;
    return true;
}

bool CMemFile::Seek(int64_t offset, int origin) {
    if (!m_open) return false;
    int64_t base = origin == kSeekSet ? 0 : origin == kSeekCur ? static_cast<int64_t>(m_pos)
                 : origin == kSeekEnd ? static_cast<int64_t>(m_data.size()) : -1;
    if (base < 0) return false;
    int64_t target = base + offset;
    // Seeking beyond the end is allowed; only a negative target fails.
    if (target < 0) return false;
    m_pos = static_cast<size_t>(target);
    return true;
}

// ---------------------------------------------------------------------------- CBufferFile

CBufferFile::CBufferFile(CFile& source) : m_source(source) {
    m_path = source.GetPath();
    m_mode = kModeRead;
    m_state = kStateReadable | kStateSeekable;
    // The buffer window starts at the source's current position, so reads continue from there.
    m_bufferStart = source.IsOpen() ? source.Tell() : 0;
    // Most documents are a few hundred bytes: a buffer no larger than what is left to read
    // spares making (and clearing) 16 KiB for each. A size that says nothing is left still
    // gets the full buffer, so a source that grows is read all the same.
    const uint32_t size = source.IsOpen() ? source.GetSize() : 0;
    const uint32_t left = size > m_bufferStart ? size - m_bufferStart : 0;
    // Example: a 300-byte source at position 0 gets a 300-byte buffer, while a 100000-byte source
    // gets 16384.
    m_buffer.resize(left > 0 && left < kBufferSize ? left : kBufferSize);
}

bool CBufferFile::Refill() {
    // Moves the window past the bytes it just held, assuming the source stands at m_bufferStart +
    // m_len, as it does after the last Refill or a Seek. On failure m_pos and m_len are 0, so Tell
    // still reports the end position.
    m_bufferStart += m_len;
    m_pos = 0;
    m_len = 0;
    if (!m_source.Read(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()))) return false;
    m_len = m_source.GetLastRead();
    return m_len > 0;
}

bool CBufferFile::Read(void* buffer, uint32_t count) {
    m_lastRead = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (m_lastRead < count) {
        // A read larger than the buffer spans several refills and may return fewer bytes than
        // asked.
        if (m_pos >= m_len && !Refill()) break;
        uint32_t n = std::min(count - m_lastRead, m_len - m_pos);
        std::memcpy(out + m_lastRead, m_buffer.data() + m_pos, n);
        m_pos += n;
        m_lastRead += n;
    }
    return m_lastRead > 0;
}

bool CBufferFile::Seek(int64_t offset, int origin) {
    int64_t base = origin == kSeekSet ? 0 : origin == kSeekCur ? static_cast<int64_t>(Tell())
                 : origin == kSeekEnd ? static_cast<int64_t>(m_source.GetSize()) : -1;
    if (base < 0 || !m_source.IsOpen()) return false;
    int64_t target = base + offset;
    if (target < 0) return false;
    // Inside the buffer (stepping back a byte, say) only the cursor moves.
    if (target >= m_bufferStart && target <= static_cast<int64_t>(m_bufferStart) + m_len) {
        m_pos = static_cast<uint32_t>(target - m_bufferStart);
        return true;
    }
    // Outside the window, the source moves and the buffer is emptied, so the next Refill reads
    // from the target.
    if (!m_source.Seek(target, kSeekSet)) return false;
    m_bufferStart = static_cast<uint32_t>(target);
    m_pos = m_len = 0;
    return true;
}

}  // namespace Norv
