/*
 * On construction the object registers itself as the process log, and also as the verbose log
 * under kAlsoVerbose. Write appends every byte to one string. The destructor sets those logs back
 * to null.
 */
#include "support/log_capture.h"

namespace BounzelTest {

CLogCapture::CLogCapture(EVerbose verbose) : m_verbose(verbose == kAlsoVerbose) {
    Norv::SetLog(this);
    if (m_verbose) Norv::SetVerboseLog(this);
}

CLogCapture::~CLogCapture() {
    Norv::SetLog(nullptr);
    if (m_verbose) Norv::SetVerboseLog(nullptr);
}

bool CLogCapture::Write(const void* buffer, size_t count) {
    m_text.append(static_cast<const char*>(buffer), count);
    return true;
}

// Matches only right after a line break, so text found in the middle of a message does not count
// as a line.
bool CLogCapture::HasLine(const std::string& line) const { return m_text.find("\r\n" + line) != std::string::npos; }

bool CLogCapture::Contains(const std::string& text) const { return m_text.find(text) != std::string::npos; }

std::string CLogCapture::Take() {
    std::string out;
    out.swap(m_text);
    return out;
}

}  // namespace BounzelTest
