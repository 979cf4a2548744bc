/*
 * CString keeps its text in a heap buffer with an atomic reference count. Every copy points at the
 * same buffer, and an empty string may have none at all. Each changing method goes through
 * Mutable, which gives this string a private buffer before writing. Assignment from text reuses
 * the buffer when this string is its only owner. The file also provides printf-style formatting,
 * ASCII case-insensitive comparison and hashing, and a natural-order comparison that the header
 * declares beside the class.
 */
#include "foundation/string.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

namespace Norv {

namespace {
// The first pass uses a copy of the list, because vsnprintf consumes it and the second pass still
// needs the original. Output shorter than 256 bytes is returned from the stack buffer. Longer
// output is measured by that pass and written again into a string of exactly n bytes.
std::string VFormat(const char* format, va_list args) {
    char small[256];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}
}  // namespace

CString::CString(const char* text) : CString(std::string_view(text ? text : "")) {}

// A null pointer gives the empty string whatever length is passed.
CString::CString(const char* text, size_t length) : CString(std::string_view(text, text ? length : 0)) {}

// Empty text allocates nothing, and GetText then returns a literal "".
CString::CString(std::string_view text) {
    if (!text.empty()) {
        m_buf = new SBuffer;
        m_buf->text.assign(text.data(), text.size());
    }
}

// A copy shares the buffer. A relaxed increment is enough because the source already holds a
// reference that keeps the buffer alive.
CString::CString(const CString& other) : m_buf(other.m_buf) {
    if (m_buf) m_buf->refs.fetch_add(1, std::memory_order_relaxed);
}

CString::CString(CString&& other) noexcept : m_buf(other.m_buf) { other.m_buf = nullptr; }

CString::~CString() { Release(); }

void CString::Release() {
    // Only the owner that drops the count from 1 to 0 deletes the buffer. Every path that gives up
    // a buffer ends here.
    if (m_buf && m_buf->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_buf;
    m_buf = nullptr;
}

CString& CString::operator=(const CString& other) {
    // When both strings already hold the same buffer, nothing changes. Otherwise the new buffer's
    // count is raised before the old one is released.
    if (other.m_buf != m_buf) {
        if (other.m_buf) other.m_buf->refs.fetch_add(1, std::memory_order_relaxed);
        Release();
        m_buf = other.m_buf;
    }
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        Release();
        m_buf = other.m_buf;
        other.m_buf = nullptr;
    }
    return *this;
}

CString& CString::operator=(const char* text) { return *this = std::string_view(text ? text : ""); }

CString& CString::operator=(std::string_view text) {
    // The text may point into our own buffer: copy it before releasing anything.
    std::string copy(text);
    // As sole owner, the new text is swapped into the existing buffer, and the old text leaves
    // with the local copy. A shared buffer is released instead, and empty text then leaves no
    // buffer.
    if (m_buf && m_buf->refs.load(std::memory_order_acquire) == 1) {
        m_buf->text.swap(copy);
    } else {
        Release();
        if (!copy.empty()) {
            m_buf = new SBuffer;
            m_buf->text.swap(copy);
        }
    }
    return *this;
}

std::string& CString::Mutable() {
    if (!m_buf) {
        m_buf = new SBuffer;
    } else if (m_buf->refs.load(std::memory_order_acquire) > 1) {
        SBuffer* mine = new SBuffer;
        mine->text = m_buf->text;
        Release();
        m_buf = mine;
    }
    return m_buf->text;
}

void CString::SetAt(size_t i, char c) {
    // An index at or past the end is ignored, as reading there gives '\0'.
    if (i < GetLength()) Mutable()[i] = c;
}

CString& CString::Append(const char* text, size_t length) {
    if (length == 0) return *this;
    // Appending a piece of ourselves must survive the buffer being copied or grown.
    if (m_buf && text >= m_buf->text.data() && text < m_buf->text.data() + m_buf->text.size()) {
        std::string piece(text, length);
        Mutable().append(piece);
    } else {
        Mutable().append(text, length);
    }
    return *this;
}

CString& CString::operator+=(const char* text) { return text ? Append(text, std::strlen(text)) : *this; }
CString& CString::operator+=(const CString& text) {
    // Appending to an empty string just takes a reference to the other buffer.
    if (IsEmpty()) return *this = text;  // share instead of copying
    std::string_view v = text;
    return Append(v.data(), v.size());
}
CString& CString::operator+=(std::string_view text) { return Append(text.data(), text.size()); }
CString& CString::operator+=(char c) { return Append(&c, 1); }
// int, unsigned and long long are all widened and printed through FromInt's "%lld".
CString& CString::operator+=(int value) { return *this += FromInt(value); }
CString& CString::operator+=(unsigned value) { return *this += FromInt(value); }
CString& CString::operator+=(long long value) { return *this += FromInt(value); }
CString& CString::operator+=(float value) { return *this += FromFloat(value); }
CString& CString::operator+=(double value) { return *this += FromDouble(value); }

CString& CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    // Assigning through the string_view operator reuses the buffer when this string owns it alone.
    return *this = std::string_view(text);
}

CString CString::Formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = VFormat(format, args);
    va_end(args);
    return CString(std::string_view(text));
}

int CString::Compare(std::string_view other) const {
    // The result is reduced to -1, 0 or 1, whatever magnitude compare returns.
    int c = View().compare(other);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The first byte that differs after lowering decides. When one string is a prefix of the other,
// the shorter sorts first, so "ab" against "ABC" gives -1.
int CString::CompareNoCase(std::string_view other) const {
    std::string_view a = View();
    size_t n = std::min(a.size(), other.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = LowerAscii(static_cast<unsigned char>(a[i]));
        unsigned char y = LowerAscii(static_cast<unsigned char>(other[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == other.size()) return 0;
    return a.size() < other.size() ? -1 : 1;
}

size_t CString::Find(char c, size_t start) const {
    size_t p = View().find(c, start);
    return p == std::string_view::npos ? npos : p;
}

size_t CString::Find(std::string_view text, size_t start) const {
    size_t p = View().find(text, start);
    return p == std::string_view::npos ? npos : p;
}

size_t CString::ReverseFind(char c) const {
    size_t p = View().rfind(c);
    return p == std::string_view::npos ? npos : p;
}

CString CString::Mid(size_t start, size_t count) const {
    std::string_view v = View();
    // A start at or past the end gives the empty string. The whole string is returned as a shared
    // copy rather than a new buffer.
    if (start >= v.size()) return CString();
    if (start == 0 && count >= v.size()) return *this;
    return CString(v.substr(start, count));
}

CString CString::Right(size_t count) const {
    size_t n = GetLength();
    return count >= n ? *this : Mid(n - count);
}

bool CString::StartsWith(std::string_view text) const { return View().starts_with(text); }
bool CString::EndsWith(std::string_view text) const { return View().ends_with(text); }
bool CString::EndsWithNoCase(std::string_view text) const {
    size_t n = GetLength();
    if (text.size() > n) return false;
    // Only the tail of the same length as the suffix is compared, case-insensitively.
    return CString(View().substr(n - text.size())).CompareNoCase(text) == 0;
}

CString& CString::TrimRight() {
    std::string_view v = View();
    size_t n = v.size();
    while (n > 0 && v[n - 1] == ' ') --n;
    if (n != v.size()) Truncate(n);
    return *this;
}

CString& CString::TrimLeft() {
    std::string_view v = View();
    size_t n = 0;
    while (n < v.size() && v[n] == ' ') ++n;
    // The view points into our own buffer. The string_view assignment copies it before touching
    // that buffer.
    if (n) *this = v.substr(n);
    return *this;
}

CString& CString::Replace(char from, char to) {
    // When the character does not occur, Mutable is not called, so a shared buffer stays shared.
    if (Find(from) == npos) return *this;
    for (char& c : Mutable())
        if (c == from) c = to;
    return *this;
}

CString& CString::Replace(std::string_view from, std::string_view to) {
    // An empty pattern would match at every position without advancing, so it is refused. Matches
    // are taken left to right without overlap: replacing "aa" with "b" in "aaa" gives "ba".
    if (from.empty() || Find(from) == npos) return *this;
    std::string_view v = View();
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = v.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(v.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(v.substr(pos));
    return *this = std::string_view(out);
}

CString& CString::MakeLower() {
    // An empty string keeps no buffer, whereas Mutable would allocate one.
    if (IsEmpty()) return *this;
    for (char& c : Mutable()) c = static_cast<char>(LowerAscii(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeUpper() {
    if (IsEmpty()) return *this;
    for (char& c : Mutable())
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return *this;
}

void CString::Empty() { Release(); }

void CString::Truncate(size_t length) {
    // A length that is not shorter leaves the text as it is. Truncating to zero drops the buffer,
    // as an empty string normally has none.
    if (length >= GetLength()) return;
    if (length == 0) {
        Release();
        return;
    }
    Mutable().resize(length);
}

// This allocates a private buffer even for an empty string.
void CString::Reserve(size_t capacity) { Mutable().reserve(capacity); }

CString CString::Repeat(std::string_view text, int count) {
    std::string out;
    // A count of zero or less gives the empty string.
    if (count > 0) {
        out.reserve(text.size() * static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) out.append(text);
    }
    return CString(std::string_view(out));
}

// Only the exact words count, so "1" or "on" is false.
bool CString::ToBool() const { return EqualsNoCase("true") || EqualsNoCase("yes"); }

// strtol skips leading white space and stops at the first non-digit, so "12abc" gives 12.
int CString::ToInt() const { return static_cast<int>(std::strtol(GetText(), nullptr, 10)); }
long long CString::ToInt64() const { return std::strtoll(GetText(), nullptr, 10); }
float CString::ToFloat() const { return std::strtof(GetText(), nullptr); }
double CString::ToDouble() const { return std::strtod(GetText(), nullptr); }

CString CString::FromInt(long long value) { return Formatted("%lld", value); }
CString CString::FromDouble(double value) { return Formatted("%.16g", value); }
CString CString::FromFloat(float value) { return Formatted("%.10g", static_cast<double>(value)); }

CString operator+(const CString& a, std::string_view b) {
    CString r = a;
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

// The hashes are left out of the fuzzers' coverage instrumentation: every byte of every
// key lookup passes through their loops, and a loop's compare teaches the fuzzer nothing
// about the input while costing a call per byte. Key comparisons stay instrumented.
#if defined(__clang__)
#define NORV_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define NORV_NO_COVERAGE
#endif

// Both hashes start at 5381 and multiply by 33 with 32-bit wrap-around. For text without
// upper-case letters, HashNoCase equals HashBytes.
NORV_NO_COVERAGE uint32_t HashNoCase(std::string_view text) {
    uint32_t h = 5381;
    for (unsigned char c : text) h = h * 33 + LowerAscii(c);
    return h;
}

NORV_NO_COVERAGE uint32_t HashBytes(std::string_view text) {
    uint32_t h = 5381;
    for (unsigned char c : text) h = h * 33 + c;
    return h;
}

// Digit runs are compared as numbers and everything else byte by byte after lowering. "a2" < "a10"
// because the run 2 is shorter than 10. "img007" equals "img7" because leading zeros are skipped.
int CompareNatural(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[j]);
        bool dx = x >= '0' && x <= '9', dy = y >= '0' && y <= '9';
        if (dx && dy) {
            // Compare the digit runs as numbers: skip leading zeros, then longer is larger.
            size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0') ++si;
            while (sj < b.size() && b[sj] == '0') ++sj;
            size_t ei = si, ej = sj;
            while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9') ++ei;
            while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9') ++ej;
            // After the zeros are skipped, the longer run is the larger number. Runs of equal
            // length compare digit by digit.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
            if (c) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        x = LowerAscii(x);
        y = LowerAscii(y);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // Both ends reached together means equal. Otherwise the string that ran out first sorts first.
    if (i == a.size() && j == b.size()) return 0;
    return i == a.size() ? -1 : 1;
}

}  // namespace Norv
