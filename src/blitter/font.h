#pragma once
// CFont: single-byte text from a bitmap font, a ".fnt" description plus page images
// "<name>_0<page>.png". Each character is a window on its page with a coverage mask, so
// text is drawn as coverage in a colour and can be tinted, faded and added.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "blitter/mask.h"
#include "foundation/drive.h"
#include "foundation/image.h"
#include "foundation/string.h"

namespace Plimb {

class CFont {
public:
    class CGlyph {
    public:
        Norv::CImage image;  // window on the page, A_8
        CMask mask;          // built with the glyph classifier
        int xOffset = 0, yOffset = 0;
        int width = 0, height = 0;
        int xAdvance = 0;
        bool present = false;
    };

    static constexpr int kGlyphCount = 256;
    // Fonts never need more pages than this; a description asking for more is damaged.
    static constexpr int kMaxPages = 64;

    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Reads "<name>.fnt" and its pages from the drive. False when the description cannot
    // be opened; the font is then empty and draws nothing.
    bool Load(Norv::CDrive& drive, const Norv::CString& name);
    // Reads a description from text; pages come from the drive when one is given.
    void Parse(std::string_view text, Norv::CDrive* drive, const Norv::CString& name);
    void Clear();

    // Sum over all bytes of (x advance + spacing).
    int GetTextWidth(std::string_view text, int spacing = 0) const;
    void DrawText(Norv::CImage& destination, int x, int y, uint32_t colour, std::string_view text, int mode = 0,
                  int alpha = 255, int spacing = 0) const;
    void DrawTextCentred(Norv::CImage& destination, int y, uint32_t colour, std::string_view text, int mode = 0,
                         int alpha = 255, int spacing = 0) const;

    int GetLineHeight() const { return m_lineHeight; }
    int GetBase() const { return m_base; }
    int GetLargestHeight() const { return m_largestHeight; }
    int GetSmallestXOffset() const { return m_smallestXOffset; }
    int GetSmallestYOffset() const { return m_smallestYOffset; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    const Norv::CImage* GetPage(int page) const;
    // The glyph of a character byte.
    const CGlyph& GetGlyph(unsigned char byte) const { return m_glyphs[GlyphIndex(byte)]; }
    // Glyphs are indexed by the byte taken as a signed value plus 128.
    static int GlyphIndex(int byte) { return static_cast<int8_t>(byte & 0xFF) + 128; }

private:
    void ReadCommon(const std::vector<std::pair<std::string_view, std::string>>& keys, Norv::CDrive* drive,
                    const Norv::CString& name);
    void ReadCharacter(const std::vector<std::pair<std::string_view, std::string>>& keys);

    std::unique_ptr<CGlyph[]> m_glyphs;
    std::vector<std::unique_ptr<Norv::CImage>> m_pages;
    bool m_pagesRead = false;
    int m_lineHeight = 0;
    int m_base = 0;
    int m_largestHeight = -1000;
    int m_smallestXOffset = 10000;
    int m_smallestYOffset = 10000;
};

}  // namespace Plimb
