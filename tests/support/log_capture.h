#pragma once
// CLogCapture: the process log (and, unless asked otherwise, the verbose log) captured in
// memory while the object lives, so a test can read what the code under test reported.
// The log writes each message as a line break followed by its text, so "a line that
// starts with X" is a search for "\r\nX".

#include <string>

#include "foundation/output_stream.h"

namespace BounzelTest {

class CLogCapture : public Norv::COutputStream {
public:
    enum EVerbose { kAlsoVerbose, kNotVerbose };

    explicit CLogCapture(EVerbose verbose = kAlsoVerbose);
    ~CLogCapture() override;
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    bool Write(const void* buffer, size_t count) override;

    // Everything captured so far.
    const std::string& Text() const { return m_text; }
    // Whether some message begins with the line.
    bool HasLine(const std::string& line) const;
    // Whether the text appears anywhere.
    bool Contains(const std::string& text) const;
    // Everything captured so far; the capture starts again empty.
    std::string Take();
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
    bool m_verbose;
};

}  // namespace BounzelTest
