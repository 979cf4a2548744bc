#pragma once
// Text output with the game's line-break styles: the log, written documents and
// reports all go through these streams.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "foundation/string.h"

namespace Norv {

class CFile;

class COutputStream {
public:
    virtual ~COutputStream() = default;
    virtual bool Write(const void* buffer, size_t count) = 0;
    virtual void Flush() {}
    virtual bool IsOpen() const { return true; }
    // count line breaks in the stream's style (zero bytes instead when raw).
    virtual COutputStream& NewLine(int count = 1);
    virtual COutputStream& Tab(int count = 1);

    void SetRaw(bool raw) { m_raw = raw; }
    bool IsRaw() const { return m_raw; }
    void SetLineBreak(int style) { m_lineBreak = style; }
    int GetLineBreak() const { return m_lineBreak; }

    COutputStream& operator<<(std::string_view text) { Write(text.data(), text.size()); return *this; }
    COutputStream& operator<<(const char* text) { return *this << std::string_view(text ? text : ""); }
    COutputStream& operator<<(const CString& text) { return *this << text.View(); }
    COutputStream& operator<<(int value);
    COutputStream& operator<<(unsigned value);
    COutputStream& operator<<(long value);
    COutputStream& operator<<(unsigned long value);
    COutputStream& operator<<(long long value);
    COutputStream& operator<<(unsigned long long value);
    COutputStream& operator<<(bool value) { return *this << (value ? "yes" : "no"); }
    COutputStream& operator<<(double value);  // "%.16g"

protected:
    bool m_raw = false;
    int m_lineBreak = 0;  // 0 CR LF, 1 LF, 2 CR
};

// Writes into a CFile, owning it when constructed so.
class CFileOutputStream : public COutputStream {
public:
    CFileOutputStream() = default;
    explicit CFileOutputStream(CFile* file, bool owns = false);
    ~CFileOutputStream() override;
    void SetFile(CFile* file, bool owns = false);
    CFile* GetFile() const { return m_file; }
    bool Write(const void* buffer, size_t count) override;
    void Flush() override;
    bool IsOpen() const override;

private:
    CFile* m_file = nullptr;
    std::unique_ptr<CFile> m_owned;
};

class CNullOutputStream : public COutputStream {
public:
    bool Write(const void*, size_t) override { return true; }
    bool IsOpen() const override { return false; }
};

// The run's log. Messages are written as a line break followed by the text. Until the
// start-up code installs the real log everything goes nowhere. The verbose stream is
// silent unless "verboselog" is on.
COutputStream& Log();
COutputStream& VerboseLog();
void SetLog(COutputStream* stream);
void SetVerboseLog(COutputStream* stream);
// Writes a line break and the text to the log, holding the log's lock.
void LogLine(std::string_view text);
void VerboseLogLine(std::string_view text);
// Guards the log when the render thread and the main thread both write.
std::recursive_mutex& LogMutex();

}  // namespace Norv
