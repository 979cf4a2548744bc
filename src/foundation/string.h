#pragma once
// CString: the game's byte string. Copies share one buffer and a reference count;
// the first write to a shared buffer copies it, so passing strings around is cheap
// and a copy never sees later changes of the original.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Norv {

class CString {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    CString() = default;
    CString(const char* text);
    CString(const char* text, size_t length);
    explicit CString(std::string_view text);
    explicit CString(const std::string& text) : CString(std::string_view(text)) {}
    CString(const CString& other);
    CString(CString&& other) noexcept;
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);
    CString& operator=(std::string_view text);

    // Access. The text is always followed by a zero byte.
    const char* GetText() const { return m_buf ? m_buf->text.c_str() : ""; }
    const char* c_str() const { return GetText(); }
    operator std::string_view() const { return m_buf ? std::string_view(m_buf->text) : std::string_view(); }
    std::string_view View() const { return *this; }
    std::string ToStdString() const { return std::string(View()); }
    size_t GetLength() const { return m_buf ? m_buf->text.size() : 0; }
    size_t GetCapacity() const { return m_buf ? m_buf->text.capacity() : 0; }
    bool IsEmpty() const { return GetLength() == 0; }
    char operator[](size_t i) const { return i < GetLength() ? m_buf->text[i] : '\0'; }
    void SetAt(size_t i, char c);
    // Whether this string shares its buffer with another copy (for tests and diagnostics).
    bool IsShared() const { return m_buf && m_buf->refs.load(std::memory_order_acquire) > 1; }

    // Appending.
    CString& operator+=(const char* text);
    CString& operator+=(const CString& text);
    CString& operator+=(std::string_view text);
    CString& operator+=(char c);
    CString& operator+=(int value);
    CString& operator+=(unsigned value);
    CString& operator+=(long long value);
    CString& operator+=(float value);   // "%.10g"
    CString& operator+=(double value);  // "%.16g"
    CString& Append(const char* text, size_t length);

    // printf-style assignment; returns *this.
    CString& Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static CString Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Comparison: byte order, and without regard to ASCII case.
    int Compare(std::string_view other) const;
    int CompareNoCase(std::string_view other) const;
    bool EqualsNoCase(std::string_view other) const { return CompareNoCase(other) == 0; }

    // Searching and pieces.
    size_t Find(char c, size_t start = 0) const;
    size_t Find(std::string_view text, size_t start = 0) const;
    size_t ReverseFind(char c) const;
    CString Mid(size_t start, size_t count = npos) const;
    CString Left(size_t count) const { return Mid(0, count); }
    CString Right(size_t count) const;
    bool StartsWith(std::string_view text) const;
    bool EndsWith(std::string_view text) const;
    bool EndsWithNoCase(std::string_view text) const;

    // Changes in place.
    CString& TrimRight();  // trailing spaces (not tabs)
    CString& TrimLeft();   // leading spaces (not tabs)
    CString& Trim() { return TrimRight().TrimLeft(); }
    CString& Replace(char from, char to);
    CString& Replace(std::string_view from, std::string_view to);
    CString& MakeLower();
    CString& MakeUpper();
    void Empty();
    void Truncate(size_t length);
    void Reserve(size_t capacity);

    static CString Repeat(std::string_view text, int count);

    // Conversions: "true"/"yes" (any case) are true; numbers use the usual decimal
    // conversions and give 0 for text that does not start with a number.
    bool ToBool() const;
    int ToInt() const;
    long long ToInt64() const;
    float ToFloat() const;
    double ToDouble() const;

    static CString FromInt(long long value);
    static CString FromDouble(double value);  // "%.16g"
    static CString FromFloat(float value);    // "%.10g"
    static CString FromBool(bool value) { return value ? "yes" : "no"; }

private:
    struct SBuffer {
        std::atomic<int> refs{1};
        std::string text;
    };
    // Makes the buffer ours alone (copying a shared one) and returns its text.
    std::string& Mutable();
    void Release();

    SBuffer* m_buf = nullptr;
};

inline bool operator==(const CString& a, const CString& b) { return a.View() == b.View(); }
inline bool operator==(const CString& a, const char* b) { return a.View() == std::string_view(b); }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.View() < b.View(); }
CString operator+(const CString& a, std::string_view b);
CString operator+(const char* a, const CString& b);

// Lower-case ASCII mapping used for every case-insensitive comparison. A table rather than
// a range test: every configuration lookup hashes and compares its key through this, one
// character at a time, so it is the inner loop of reading settings, levels and sprites.
namespace Detail {
struct SLowerAsciiTable {
    unsigned char map[256];
    constexpr SLowerAsciiTable() : map() {
        for (int c = 0; c < 256; ++c) map[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
};
inline constexpr SLowerAsciiTable kLowerAscii{};
}  // namespace Detail
inline unsigned char LowerAscii(unsigned char c) { return Detail::kLowerAscii.map[c]; }
// The case-insensitive hash of the configuration key table: h = 5381, h = h*33 + lower(b).
uint32_t HashNoCase(std::string_view text);
uint32_t HashBytes(std::string_view text);
// Case-insensitive comparison that compares runs of digits as numbers ("a2" < "a10").
int CompareNatural(std::string_view a, std::string_view b);

struct SHashString {
    size_t operator()(const CString& s) const { return HashBytes(s); }
};
struct SHashStringNoCase {
    size_t operator()(const CString& s) const { return HashNoCase(s); }
};
struct SEqualStringNoCase {
    // Keys of another length never match, and a key found again is nearly always spelt the
    // same, so both quick answers come before the character-by-character comparison.
    bool operator()(const CString& a, const CString& b) const {
        return a.GetLength() == b.GetLength() && (a.View() == b.View() || a.CompareNoCase(b) == 0);
    }
};

}  // namespace Norv

template <>
struct std::hash<Norv::CString> {
    size_t operator()(const Norv::CString& s) const { return Norv::HashBytes(s); }
};
