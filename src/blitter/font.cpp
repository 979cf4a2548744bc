/*
 * Loads a bitmap font from a text description and its page images, and draws single-byte text with
 * it. Load reads the description whole, and Parse splits it into lines of words and "key=value"
 * pairs. Each line goes either to ReadCommon, which sets the metrics and loads the pages once, or
 * to ReadCharacter, which makes a glyph a window on its page with a coverage mask. Drawing walks
 * the text with a pen that moves by each glyph's advance plus the spacing, and stops at the first
 * NUL byte.
 */
#include "blitter/font.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "blitter/renderer.h"
#include "foundation/output_stream.h"

namespace Plimb {

using Norv::CImage;
using Norv::CString;

namespace {

// Descriptions are small text files; anything far larger is not a font.
constexpr uint32_t kMaxDescriptionBytes = 4u << 20;
// Metrics beyond this are damage, not fonts; clamping keeps the pen arithmetic sane.
constexpr long kMaxMetric = 1000000;

using TKeys = std::vector<std::pair<std::string_view, std::string>>;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\a' || c == '\b';
}

// Splits a line at white space; double quotes group words and are dropped.
std::vector<std::string> SplitWords(std::string_view line) {
    // Example: the line  char id=65 "a b"=1  gives the words "char", "id=65" and "a b=1". A quote
    // opens or closes a group anywhere in a word, and an empty pair "" still makes an empty word.
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
            continue;
        }
        if (!quoted && IsBlank(c)) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        word.push_back(c);
        inWord = true;
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

long Clamp(long v) { return v < -kMaxMetric ? -kMaxMetric : v > kMaxMetric ? kMaxMetric : v; }

// A decimal integer at the start of the text (0 when there is none), clamped.
long ToInt(const std::string& text) {
    // Only leading digits count, so "12px" gives 12, and "-" or "" gives 0. Once the value passes
    // kMaxMetric it is pinned one above it, so the loop cannot overflow, and Clamp then brings it
    // down to kMaxMetric.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > kMaxMetric) v = kMaxMetric + 1;
    }
    return Clamp(negative ? -v : v);
}

double ToDouble(const std::string& text) {
    // strtod gives 0 when nothing parses. Infinities and NaN also become 0, and the rest is
    // clamped to the same ±kMaxMetric range as integers.
    double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v)) return 0;
    return v < -kMaxMetric ? -kMaxMetric : v > kMaxMetric ? kMaxMetric : v;
}

const std::string* Find(const TKeys& keys, std::string_view key) {
    // The last word with the key wins, as a later assignment would.
    const std::string* found = nullptr;
    for (const auto& [k, v] : keys)
        if (k.size() == key.size() && CString(k).EqualsNoCase(key)) found = &v;
    return found;
}

long IntKey(const TKeys& keys, std::string_view key) {
    const std::string* v = Find(keys, key);
    // A missing key reads as 0, like a key with no digits.
    return v ? ToInt(*v) : 0;
}

}  // namespace

// The glyph table always has all 256 entries, so every GlyphIndex result is a valid slot.
CFont::CFont() : m_glyphs(std::make_unique<CGlyph[]>(kGlyphCount)) {}

CFont::~CFont() { Clear(); }

void CFont::Clear() {
    // Glyphs are windows on the pages: they go first.
    for (int i = 0; i < kGlyphCount; ++i) {
        CGlyph& g = m_glyphs[i];
        g.image.Destroy();
        g.mask.Clear();
        g.xOffset = g.yOffset = g.width = g.height = g.xAdvance = 0;
        g.present = false;
    }
    m_pages.clear();
    m_pagesRead = false;
    m_lineHeight = 0;
    m_base = 0;
    // The extremes restart from these values so that the first ReadCharacter replaces them; a font
    // with no character lines reports them as they are.
    m_largestHeight = -1000;
    m_smallestXOffset = 10000;
    m_smallestYOffset = 10000;
}

const CImage* CFont::GetPage(int page) const {
    if (page < 0 || page >= static_cast<int>(m_pages.size())) return nullptr;
    return m_pages[static_cast<size_t>(page)].get();
}

bool CFont::Load(Norv::CDrive& drive, const CString& name) {
    Clear();
    // Only "<name>.fnt" is opened here; ReadCommon opens the page images through the same drive.
    std::unique_ptr<Norv::CFile> file = drive.OpenFile(name + ".fnt", Norv::kModeRead);
    if (!file || !file->IsOpen()) {
        Norv::LogLine(CString("Font description not found: ") + name + ".fnt");
        return false;
    }
    std::vector<uint8_t> text;
    // ReadAll is given kMaxDescriptionBytes as its limit; on failure the font stays empty from the
    // Clear above.
    if (!file->ReadAll(text, kMaxDescriptionBytes)) {
        Norv::LogLine(CString("Font description cannot be read: ") + name + ".fnt");
        return false;
    }
    // True here means the description was read; pages that are missing or unreadable are only
    // logged.
    Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), &drive, name);
    return true;
}

void CFont::Parse(std::string_view text, Norv::CDrive* drive, const CString& name) {
    size_t pos = 0;
    while (pos < text.size()) {
        // Lines end at either '\r' or '\n', so a "\r\n" pair leaves an empty line between them,
        // which has no words and is skipped.
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        std::vector<std::string> words = SplitWords(line);
        if (words.empty()) continue;
        // The key views point into words, which lives until the end of this iteration, as long as
        // keys is used.
        TKeys keys;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& w = words[i];
            const size_t eq = w.find('=');
            // Words without '=' are ignored, and the first word, the line's kind, never becomes a
            // key.
            if (eq == std::string::npos) continue;
            keys.emplace_back(std::string_view(w).substr(0, eq), w.substr(eq + 1));
        }
        // Only "common", in exactly that case, is special; every other first word is read as a
        // character line.
        if (words[0] == "common")
            ReadCommon(keys, drive, name);
        else
            ReadCharacter(keys);
    }
}

void CFont::ReadCommon(const TKeys& keys, Norv::CDrive* drive, const CString& name) {
    // Line height and base are divided by 4, so LineHeight=70 gives 17. Both are set again by
    // every common line, even a repeated one whose pages are refused.
    m_lineHeight = static_cast<int>(IntKey(keys, "LineHeight") / 4);
    m_base = static_cast<int>(IntKey(keys, "base") / 4);
    if (m_pagesRead) {
        // Glyphs already look into the pages we have; a second set would pull them away.
        Norv::LogLine(CString("Font ") + name + ": pages described twice, keeping the first");
        return;
    }
    m_pagesRead = true;
    long pages = IntKey(keys, "Pages");
    if (pages < 0) pages = 0;
    // The page count is bounded to 0..kMaxPages before any image is opened.
    if (pages > kMaxPages) {
        Norv::LogLine(CString::Formatted("Font %s: %ld pages asked for, reading %d", name.GetText(), pages, kMaxPages));
        pages = kMaxPages;
    }
    for (long i = 0; i < pages; ++i) {
        auto page = std::make_unique<CImage>();
        if (drive) {
            // Page 3 of "font" is "font_03.png" and page 12 is "font_012.png": the "_0" is a fixed
            // prefix, not padding.
            const CString pageName = name + "_0" + CString::FromInt(i) + ".png";
            std::unique_ptr<Norv::CFile> file = drive->OpenFile(pageName, Norv::kModeRead);
            if (!file || !file->IsOpen()) {
                Norv::LogLine(CString("Font page not found: ") + pageName);
            } else if (!page->Load(*file)) {
                Norv::LogLine(CString("Font page cannot be read: ") + pageName);
                page->Destroy();
            } else if (!page->SetFormat(Norv::A_8)) {
                // Not one byte a pixel: take the page's alpha as coverage instead.
                Norv::LogLine(CString("Font page is not 8-bit, converting: ") + pageName);
                if (!page->ConvertTo(Norv::A_8)) page->Destroy();
            }
        }
        // A page is pushed even when it failed and was left empty, or when there is no drive, so
        // position i in m_pages always matches "page=i" in the character lines.
        m_pages.push_back(std::move(page));
    }
}

void CFont::ReadCharacter(const TKeys& keys) {
    // A repeated id replaces the earlier glyph, whose image and mask are dropped first. An id of
    // 65 lands in slot 193 through GlyphIndex.
    CGlyph& glyph = m_glyphs[GlyphIndex(static_cast<int>(IntKey(keys, "id")))];
    glyph.image.Destroy();
    glyph.mask.Clear();
    glyph.present = true;
    glyph.width = static_cast<int>(IntKey(keys, "width"));
    glyph.height = static_cast<int>(IntKey(keys, "height"));
    const std::string* advance = Find(keys, "xadvance");
    const double xAdvance = advance ? ToDouble(*advance) : 0.0;
    // The advance is a quarter of xadvance, rounded half down: 22 gives ceil(5.5 - 0.5) = 5, and
    // 23 gives ceil(5.75 - 0.5) = 6.
    glyph.xAdvance = static_cast<int>(std::trunc(std::ceil(xAdvance * 0.25 - 0.5)));
    glyph.xOffset = static_cast<int>(IntKey(keys, "xoffset") / 4);
    // Unlike the horizontal metrics, yoffset is not quartered and is measured from whatever base
    // the last common line set, 0 if none came first.
    glyph.yOffset = static_cast<int>(IntKey(keys, "yoffset") - m_base);
    // Negative sizes are damage and draw nothing, like empty ones.
    if (glyph.width <= 0 || glyph.height <= 0) glyph.present = false;
    // The extremes include glyphs that end up absent, because they are updated before the present
    // test.
    if (glyph.height > m_largestHeight) m_largestHeight = glyph.height;
    if (glyph.xOffset < m_smallestXOffset) m_smallestXOffset = glyph.xOffset;
    if (glyph.yOffset < m_smallestYOffset) m_smallestYOffset = glyph.yOffset;
    if (!glyph.present) return;
    const long page = IntKey(keys, "page");
    // A glyph whose page number is out of range stays present but gets no image or mask.
    if (page < 0 || page >= static_cast<long>(m_pages.size())) {
        Norv::VerboseLogLine(CString::Formatted("Font glyph %ld: no page %ld", IntKey(keys, "id"), page));
        return;
    }
    CImage& pageImage = *m_pages[static_cast<size_t>(page)];
    // The same holds for a page that failed to load and has no pixels.
    if (!pageImage.HasPixels()) return;
    // A rectangle that does not fit the page also leaves the glyph present without an image.
    if (!glyph.image.Window(pageImage, static_cast<int>(IntKey(keys, "x")), static_cast<int>(IntKey(keys, "y")),
                            glyph.width, glyph.height)) {
        Norv::VerboseLogLine(CString::Formatted("Font glyph %ld: rectangle outside its page", IntKey(keys, "id")));
        return;
    }
    // The mask is built from the windowed image, and DrawText hands both to the renderer as
    // coverage.
    glyph.mask.Build(glyph.image, &CMask::ClassifyGlyph);
}

int CFont::GetTextWidth(std::string_view text, int spacing) const {
    long long width = 0;
    for (char c : text) {
        if (c == '\0') break;
        width += GetGlyph(static_cast<unsigned char>(c)).xAdvance + spacing;
    }
    // The total is summed in 64 bits and clamped to ±0x3fffffff, so the cast to int is defined
    // however long the text or large the spacing.
    if (width > 0x3fffffff) width = 0x3fffffff;
    if (width < -0x3fffffff) width = -0x3fffffff;
    return static_cast<int>(width);
}

void CFont::DrawText(CImage& destination, int x, int y, uint32_t colour, std::string_view text, int mode, int alpha,
                     int spacing) const {
    const Norv::SRect clip = destination.GetClipRect();
    // Pens beyond ±2^30 are not drawn, so the int cast in the Draw call never meets a value out of
    // range.
    constexpr long long kFar = 1LL << 30;
    long long pen = x;
    for (char c : text) {
        if (c == '\0') break;
        const CGlyph& glyph = GetGlyph(static_cast<unsigned char>(c));
        // Glyphs that end left of the clip are skipped but still advance the pen.
        if (glyph.present && pen + glyph.xOffset + glyph.width >= clip.left && pen > -kFar && pen < kFar) {
            CRenderer::Draw(static_cast<int>(pen + glyph.xOffset), y + glyph.yOffset, glyph.image, destination, clip,
                            glyph.mask, CRenderer::kKindCoverage, mode, alpha, colour);
        }
        pen += glyph.xAdvance + spacing;
        // Drawing stops as soon as the next glyph, even at the font's smallest x offset, would
        // start right of the clip.
        if (pen + m_smallestXOffset > clip.right) break;
    }
}

void CFont::DrawTextCentred(CImage& destination, int y, uint32_t colour, std::string_view text, int mode, int alpha,
                            int spacing) const {
    // For example, text 100 pixels wide on a 640-pixel image starts at x = 270. Text wider than
    // the image gets a negative x.
    const int x = (destination.GetWidth() - GetTextWidth(text, spacing)) / 2;
    DrawText(destination, x, y, colour, text, mode, alpha, spacing);
}

}  // namespace Plimb
