/*
 * Builds line breaks, tabs and number formatting on top of each stream's Write, and implements a
 * stream that writes into a CFile. It also holds the process-wide log and verbose log. Both point
 * to a shared null stream until SetLog or SetVerboseLog installs a real one, and they return to it
 * when given nullptr, so Log() always has a stream to return.
 */
#include "foundation/output_stream.h"

#include <cstdio>

#include "foundation/file.h"

namespace Norv {

COutputStream& COutputStream::NewLine(int count) {
    for (int i = 0; i < count; ++i) {
        // A raw stream writes one zero byte per line break; style 0 and any unknown style give CR
        // LF.
        if (m_raw) {
            Write("", 1);
        } else if (m_lineBreak == 1) {
            Write("\n", 1);
        } else if (m_lineBreak == 2) {
            Write("\r", 1);
        } else {
            Write("\r\n", 2);
        }
    }
    return *this;
}

COutputStream& COutputStream::Tab(int count) {
    for (int i = 0; i < count; ++i) Write("\t", 1);
    return *this;
}

COutputStream& COutputStream::operator<<(int value) { return *this << static_cast<long long>(value); }
COutputStream& COutputStream::operator<<(unsigned value) { return *this << static_cast<unsigned long long>(value); }
COutputStream& COutputStream::operator<<(long value) { return *this << static_cast<long long>(value); }
COutputStream& COutputStream::operator<<(unsigned long value) { return *this << static_cast<unsigned long long>(value); }
// The narrower integer overloads widen to long long or unsigned long long and end up here. 32
// bytes hold any 64-bit value in decimal, which is at most 20 digits plus a sign.
COutputStream& COutputStream::operator<<(long long value) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%lld", value);
    Write(buf, static_cast<size_t>(n));
    return *this;
}
COutputStream& COutputStream::operator<<(unsigned long long value) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%llu", value);
    Write(buf, static_cast<size_t>(n));
    return *this;
}
COutputStream& COutputStream::operator<<(double value) {
    char buf[64];
    // 16 significant digits; 64 bytes hold the longest result, such as a negative value with a
    // three-digit exponent.
    int n = std::snprintf(buf, sizeof buf, "%.16g", value);
    Write(buf, static_cast<size_t>(n));
    return *this;
}

CFileOutputStream::CFileOutputStream(CFile* file, bool owns) { SetFile(file, owns); }
CFileOutputStream::~CFileOutputStream() = default;

void CFileOutputStream::SetFile(CFile* file, bool owns) {
    // Resetting deletes any file owned before; a file passed with owns false is only pointed to.
    m_owned.reset(owns ? file : nullptr);
    m_file = file;
}

bool CFileOutputStream::Write(const void* buffer, size_t count) {
    // Writing nothing succeeds; writing anything with no file fails.
    if (!m_file || count == 0) return count == 0;
    // A short write counts as a failure, so callers see false when the file took fewer bytes than
    // were asked for.
    return m_file->Write(buffer, static_cast<uint32_t>(count)) && m_file->GetLastWritten() == count;
}

void CFileOutputStream::Flush() {
    if (m_file) m_file->Flush();
}

bool CFileOutputStream::IsOpen() const { return m_file && m_file->IsOpen(); }

namespace {
CNullOutputStream g_nullStream;
COutputStream* g_log = &g_nullStream;
COutputStream* g_verbose = &g_nullStream;
}  // namespace

std::recursive_mutex& LogMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

COutputStream& Log() { return *g_log; }
COutputStream& VerboseLog() { return *g_verbose; }
// Taking the lock means a swap cannot happen while LogLine is writing to the old stream.
void SetLog(COutputStream* stream) {
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    g_log = stream ? stream : &g_nullStream;
}
void SetVerboseLog(COutputStream* stream) {
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    g_verbose = stream ? stream : &g_nullStream;
}

void LogLine(std::string_view text) {
    // The mutex is recursive, so a stream that logs from inside its own Write on the same thread
    // does not deadlock.
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    g_log->NewLine() << text;
}

void VerboseLogLine(std::string_view text) {
    std::lock_guard<std::recursive_mutex> lock(LogMutex());
    g_verbose->NewLine() << text;
}

}  // namespace Norv
