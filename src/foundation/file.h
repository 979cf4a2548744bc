#pragma once
// Files of the game: every file access goes through a CFile, whether the bytes are on
// disk, in memory or inside an archive. A failed open yields a CNullFile rather than
// nothing, so callers test IsOpen() instead of checking pointers.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/output_stream.h"
#include "foundation/string.h"
#include "platform/host_file.h"

namespace Norv {

// Open mode bits.
enum EFileMode : uint32_t {
    kFileRead = 1,
    kFileWrite = 2,
    kFileAppend = 4,        // open (creating when missing) and seek to the end
    kFileCreateAlways = 8,  // create or truncate
    kFileOpenAlways = 16,   // create when missing (without 4 and 8)
    kFileWriteThrough = 32,
    kFileSequential = 64,
    kFileRandomAccess = 128,
    kFileTemporary = 256,
    kFileDeleteOnClose = 512,
};
// The modes the game uses.
constexpr uint32_t kModeRead = 1;
constexpr uint32_t kModeWriteNew = 10;
constexpr uint32_t kModeReadWriteNew = 11;
constexpr uint32_t kModeWriteNewThrough = 42;

enum ESeekOrigin { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

// Line-break styles of WriteLine and of output streams.
enum ELineBreak { kLineBreakCRLF = 0, kLineBreakLF = 1, kLineBreakCR = 2 };

class CMemFile;

class CFile {
public:
    // State flags.
    static constexpr uint32_t kStateReadable = 1, kStateWritable = 2, kStateSeekable = 4 | 8;

    CFile();
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual bool Open(const CString& path, uint32_t mode) { (void)path; (void)mode; return false; }
    virtual void Close() {}
    virtual uint32_t GetSize() { return 0; }
    // True when at least one byte moved; GetLastRead/GetLastWritten give the count.
    virtual bool Read(void* buffer, uint32_t count) = 0;
    virtual bool Write(const void* buffer, uint32_t count) = 0;
    virtual bool Seek(int64_t offset, int origin) = 0;
    virtual uint32_t Tell() = 0;
    virtual bool IsOpen() const = 0;
    virtual void Flush() {}
    virtual bool IsNull() const { return false; }

    uint32_t GetLastRead() const { return m_lastRead; }
    uint32_t GetLastWritten() const { return m_lastWritten; }
    const CString& GetPath() const { return m_path; }
    uint32_t GetMode() const { return m_mode; }
    uint32_t GetState() const { return m_state; }
    bool CanRead() const { return IsOpen() && (m_state & kStateReadable); }
    bool CanWrite() const { return IsOpen() && (m_state & kStateWritable); }
    int GetLineBreak() const { return m_lineBreak; }
    void SetLineBreak(int style);

    // Writes the text followed by the file's line break; true when the last byte went out.
    bool WriteLine(std::string_view text);
    // Reads the rest of the current line (without its CR/LF); false at the end of the file.
    bool ReadLine(CString& out);
    // Reads bytes up to a zero byte (consumed, not stored); false when nothing was read.
    bool ReadString(CString& out);
    bool WriteString(std::string_view text, bool withZero);
    // Little-endian fields whose widths are the digits of format ("1", "2", "4", "8").
    // With maxBytes, stops before a field that would pass it and leaves the position at
    // start + maxBytes. Returns the number of bytes read.
    uint32_t ReadStruct(void* dest, const char* format, uint32_t maxBytes = 0);
    bool WriteStruct(const void* src, const char* format);
    // Copies the rest of another file into this one; returns the bytes copied.
    uint32_t CopyFrom(CFile& other);
    // Reads the whole rest of the file (at most maxBytes) into out; false on a short read.
    bool ReadAll(std::vector<uint8_t>& out, uint32_t maxBytes = 0x7fffffff);

    bool ReadU8(uint8_t& v);
    bool ReadU16(uint16_t& v);
    bool ReadU32(uint32_t& v);
    bool WriteU16(uint16_t v);
    bool WriteU32(uint32_t v);

    // A text stream writing into this file.
    COutputStream& GetStream() { return m_stream; }

protected:
    uint32_t m_lastRead = 0;
    uint32_t m_lastWritten = 0;
    CString m_path;
    uint32_t m_mode = 0;
    uint32_t m_state = 0;
    int m_lineBreak = kLineBreakCRLF;
    CFileOutputStream m_stream;
};

using CFilePtr = std::unique_ptr<CFile>;

// What a failed open gives: every operation fails and IsOpen is false.
class CNullFile : public CFile {
public:
    bool Read(void*, uint32_t) override { m_lastRead = 0; return false; }
    bool Write(const void*, uint32_t) override { m_lastWritten = 0; return false; }
    bool Seek(int64_t, int) override { return false; }
    uint32_t Tell() override { return 0; }
    bool IsOpen() const override { return false; }
    bool IsNull() const override { return true; }
};

// A file on the host disk, with the game's open modes over the host's file. Opens at
// construction when given a path; "\\" in the path counts as "/".
class CDiskFile : public CFile {
public:
    CDiskFile() = default;
    CDiskFile(const CString& path, uint32_t mode) { Open(path, mode); }
    ~CDiskFile() override;

    bool Open(const CString& path, uint32_t mode) override;
    void Close() override;
    uint32_t GetSize() override;
    bool Read(void* buffer, uint32_t count) override;
    bool Write(const void* buffer, uint32_t count) override;
    bool Seek(int64_t offset, int origin) override;
    uint32_t Tell() override;
    bool IsOpen() const override { return m_host.IsOpen(); }
    void Flush() override;

private:
    Bounzel::CHostFile m_host;
    bool m_deleteOnClose = false;
};

// A growable buffer in memory, read and written like a disk file.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    CMemFile(const CString& name, uint32_t mode, uint32_t growStep = 1024) { Open(name, mode, growStep); }
    // Opens over a copy of the given bytes, read-only.
    CMemFile(const CString& name, const void* data, size_t size);

    bool Open(const CString& name, uint32_t mode) override { return Open(name, mode, 1024); }
    bool Open(const CString& name, uint32_t mode, uint32_t growStep);
    void Close() override;
    uint32_t GetSize() override { return m_open ? static_cast<uint32_t>(m_data.size()) : 0; }
    bool Read(void* buffer, uint32_t count) override;
    bool Write(const void* buffer, uint32_t count) override;
    bool Seek(int64_t offset, int origin) override;
    uint32_t Tell() override { return m_open ? static_cast<uint32_t>(m_pos) : 0; }
    bool IsOpen() const override { return m_open; }

    const std::vector<uint8_t>& GetData() const { return m_data; }
    std::vector<uint8_t>& GetData() { return m_data; }
    std::string_view GetText() const {
        return std::string_view(reinterpret_cast<const char*>(m_data.data()), m_data.size());
    }

private:
    std::vector<uint8_t> m_data;
    size_t m_pos = 0;
    uint32_t m_growStep = 1024;
    bool m_open = false;
};

// A read buffer over another open file: single-byte reads are cheap and Skip(-1) steps
// back one byte, which the configuration reader relies on.
class CBufferFile : public CFile {
public:
    static constexpr uint32_t kBufferSize = 16384;

    explicit CBufferFile(CFile& source);

    uint32_t GetSize() override { return m_source.GetSize(); }
    bool Read(void* buffer, uint32_t count) override;
    bool Write(const void*, uint32_t) override { m_lastWritten = 0; return false; }
    bool Seek(int64_t offset, int origin) override;
    uint32_t Tell() override { return m_bufferStart + m_pos; }
    bool IsOpen() const override { return m_source.IsOpen(); }

    // The next byte, or -1 at the end of the file.
    int GetByte() {
        if (m_pos < m_len) return m_buffer[m_pos++];
        return Refill() ? m_buffer[m_pos++] : -1;
    }
    // Moves by count bytes (negative steps back).
    bool Skip(int64_t count) { return Seek(count, kSeekCur); }

private:
    bool Refill();

    CFile& m_source;
    std::vector<uint8_t> m_buffer;
    uint32_t m_bufferStart = 0;  // file position of m_buffer[0]
    uint32_t m_pos = 0;
    uint32_t m_len = 0;
};

// Writes the text held by a memory file (documents built in memory, reports).
inline COutputStream& operator<<(COutputStream& stream, const CMemFile& file) { return stream << file.GetText(); }

}  // namespace Norv
