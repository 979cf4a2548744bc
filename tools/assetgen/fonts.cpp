// Bitmap fonts: each face is rasterised with FreeType (light hinting, anti-aliased) into
// 8-bit grey page pictures, white on black, and described in a ".fnt" text file whose
// horizontal metrics and baseline are in quarter pixels.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "generator.h"

namespace AssetGen {
namespace {

// The game's text is single bytes in the Windows Western code page; 0x80..0x9F carry
// typographic marks there, so those bytes get their glyphs too.
const uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t CodePoint(int byte) {
    if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
    return uint32_t(byte);
}

struct SFontSpec {
    const char* name;
    const char* face;
    float pixelSize;
};

struct SGlyph {
    int id = 0;
    int w = 0, h = 0, left = 0, top = 0;
    float advance = 0;
    std::vector<uint8_t> pixels;
    int x = 0, y = 0, page = 0;
};

}  // namespace

static void MakeFont(COutput& out, const SFontSpec& spec) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) { std::fprintf(stderr, "assetgen: FreeType did not start\n"); std::exit(1); }
    FT_Face face;
    const std::string path = std::string(ASSETGEN_FONT_DIR) + "/" + spec.face;
    if (FT_New_Face(lib, path.c_str(), 0, &face)) {
        std::fprintf(stderr, "assetgen: cannot open the font %s\n", path.c_str());
        std::exit(1);
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(spec.pixelSize));
    const int ascent = int(std::ceil(float(face->size->metrics.ascender) / 64.0f));
    const int lineHeight = int(std::ceil(float(face->size->metrics.height) / 64.0f));

    std::vector<SGlyph> glyphs;
    for (int id = 32; id < 256; ++id) {
        const uint32_t cp = CodePoint(id);
        if (cp == 0) continue;
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
        const FT_GlyphSlot g = face->glyph;
        SGlyph gl;
        gl.id = id;
        gl.advance = float(g->advance.x) / 64.0f;
        gl.left = g->bitmap_left;
        gl.top = g->bitmap_top;
        gl.w = int(g->bitmap.width);
        gl.h = int(g->bitmap.rows);
        for (int r = 0; r < gl.h; ++r)
            for (int c = 0; c < gl.w; ++c) gl.pixels.push_back(g->bitmap.buffer[r * g->bitmap.pitch + c]);
        // Blanks get a rectangle of empty page pixels, so they are real glyphs with an
        // advance and draw nothing.
        if (gl.w == 0 || gl.h == 0) {
            gl.w = std::max(1, int(std::lround(gl.advance)));
            gl.h = 1;
            gl.left = 0;
            gl.top = 0;
            gl.pixels.assign(size_t(gl.w), 0);
        }
        glyphs.push_back(std::move(gl));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    // Shelf packing, tallest first, two pixels apart so filtering never bleeds.
    std::vector<size_t> order(glyphs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return glyphs[a].h > glyphs[b].h; });
    int pageSize = 128;
    int pages = 1;
    for (;;) {
        int x = 1, y = 1, shelf = 0, page = 0;
        bool fits = true;
        for (size_t i : order) {
            SGlyph& g = glyphs[i];
            if (x + g.w + 2 > pageSize) { x = 1; y += shelf + 2; shelf = 0; }
            if (y + g.h + 1 > pageSize) {
                if (pageSize < 512) { fits = false; break; }
                ++page; x = 1; y = 1; shelf = 0;
            }
            g.x = x; g.y = y; g.page = page;
            x += g.w + 2;
            shelf = std::max(shelf, g.h);
        }
        if (fits) { pages = page + 1; break; }
        pageSize *= 2;
    }

    std::vector<CImage8> pageImages(size_t(pages), CImage8(pageSize, pageSize, 1));
    for (const SGlyph& g : glyphs)
        for (int r = 0; r < g.h; ++r)
            for (int c = 0; c < g.w; ++c) *pageImages[size_t(g.page)].At(g.x + c, g.y + r) = g.pixels[size_t(r * g.w + c)];

    std::string fnt;
    char line[256];
    std::snprintf(line, sizeof line, "common LineHeight=%d base=%d scaleW=%d scaleH=%d Pages=%d\r\n",
                  lineHeight * 4, ascent * 4, pageSize, pageSize, pages);
    fnt += line;
    for (const SGlyph& g : glyphs) {
        std::snprintf(line, sizeof line,
                      "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=%d\r\n", g.id,
                      g.x, g.y, g.w, g.h, g.left * 4, ascent - g.top, int(std::lround(g.advance * 4.0f)), g.page);
        fnt += line;
    }
    const std::string base = std::string("assets/system/fonts/") + spec.name;
    out.WriteText(base + ".fnt", fnt);
    for (int p = 0; p < pages; ++p) out.Png(base + "_0" + std::to_string(p) + ".png", pageImages[size_t(p)]);
}

void GenerateFonts(COutput& out) {
    // "arial28" is the main interface face: its tallest glyphs are about 25 pixels,
    // which the level buttons and menus are laid out for.
    const SFontSpec specs[] = {
        {"system", "DejaVuSansMono.ttf", 12},
        {"arial28", "DejaVuSans-Bold.ttf", 23},
        {"title", "DejaVuSans-Bold.ttf", 30},
        {"smallarial", "DejaVuSans.ttf", 12},
    };
    for (const SFontSpec& s : specs) MakeFont(out, s);
}

}  // namespace AssetGen
