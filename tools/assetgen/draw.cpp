/*
 * Provides signed distance functions for shapes, sphere shading, hash-based value noise,
 * box-blurred float masks and FreeType text rasterised into masks, then combines them in
 * PaintTitleText. TextMask measures a string and draws it into a mask at the canvas's supersampled
 * size. PaintTitleText grows that mask into an outline, blurs the outline for a glow and blurs the
 * text for bevel gradients, then paints glow, outline and fill in that order through PaintMask.
 * MeasureText, DrawText and TextMask share one lazily created FreeType library and face cache.
 * Sized resets a cached face's size on every call, so its metrics belong to the most recent
 * caller.
 */
#include "draw.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace AssetGen {

// Folds the point into one quadrant with fabs and shrinks the box by r, then rounds it back out by
// subtracting r. Example: box at the origin with hw=hh=2, r=0.5 and point (3,0): qx=1.5, qy=-1.5,
// so the result is 1.5+0-0.5=1.0, the distance to the edge at x=2.
float SdRoundBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Projects the point onto the segment with t clamped to [0,1]. A zero-length segment gives the
// distance to a. Example: a=(0,0), b=(4,0), p=(6,3): t=1.5 clamps to 1, and the result is
// hypot(2,3)≈3.61.
float SdSegment(float x, float y, float ax, float ay, float bx, float by) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float l2 = dx * dx + dy * dy;
    const float t = l2 > 0 ? Clamp01((px * dx + py * dy) / l2) : 0.0f;
    return std::hypot(px - dx * t, py - dy * t);
}

// v holds flat x,y pairs. The magnitude is the nearest edge distance, and the sign comes from an
// even-odd ray test that flips at each edge crossed to the right of the point. Horizontal edges
// fail the first test, so the division never sees yj==yi.
float SdPolygon(float x, float y, const std::vector<float>& v) {
    const size_t n = v.size() / 2;
    float d = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = v[i * 2], yi = v[i * 2 + 1], xj = v[j * 2], yj = v[j * 2 + 1];
        d = std::min(d, SdSegment(x, y, xj, yj, xi, yi));
        if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
    }
    return inside ? -d : d;
}

// Builds 2n vertices pi/n apart, with outer radius on even i and inner radius on odd i. Angles run
// from straight up, so with rot=0 the first point is at the top. For example, n=5 gives 10
// vertices 36° apart.
float SdStar(float x, float y, float cx, float cy, float rIn, float rOut, int n, float rot) {
    std::vector<float> v;
    for (int i = 0; i < n * 2; ++i) {
        const float a = rot + float(i) * kPi / float(n);
        const float r = (i % 2) ? rIn : rOut;
        v.push_back(cx + std::sin(a) * r);
        v.push_back(cy - std::cos(a) * r);
    }
    return SdPolygon(x, y, v);
}

SColour ShadeSphere(float x, float y, float cx, float cy, float r, const SColour& base, float specular,
                    const SColour& rim) {
    const float nx = (x - cx) / r, ny = (y - cy) / r;
    const float nn = nx * nx + ny * ny;
    // Outside the radius nz is 0, which gives no diffuse term from z and full rim weight.
    const float nz = nn < 1 ? std::sqrt(1 - nn) : 0.0f;
    // Light from the upper left, towards the viewer.
    const float lx = -0.45f, ly = -0.6f, lz = 0.66f;
    const float diff = std::max(0.0f, nx * lx + ny * ly + nz * lz);
    // Blinn highlight with the half vector between light and view (0, 0, 1).
    float hx = lx, hy = ly, hz = lz + 1;
    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    hx /= hl; hy /= hl; hz /= hl;
    const float spec = std::pow(std::max(0.0f, nx * hx + ny * hy + nz * hz), 60.0f) * specular;
    // (1-nz)^3 rises towards the edge. The ny term is zero where ny < -0.667, so the rim light is
    // strongest on the lower side.
    const float rimLight = std::pow(1.0f - nz, 3.0f) * std::max(0.0f, ny * 0.6f + 0.4f) * 0.6f;
    const float amb = 0.22f;
    SColour c;
    c.r = base.r * (amb + diff * 0.95f) + spec + rim.r * rimLight;
    c.g = base.g * (amb + diff * 0.95f) + spec + rim.g * rimLight;
    c.b = base.b * (amb + diff * 0.95f) + spec + rim.b * rimLight;
    // Channels are not clamped and may exceed 1. Alpha comes from base unchanged.
    c.a = base.a;
    return c;
}

uint32_t Hash(uint32_t x) {
    x ^= x >> 16; x *= 0x7FEB352Du;
    x ^= x >> 15; x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Each coordinate and the seed are multiplied by their own constant and passed through nested
// hashes, so neighbouring cells get unrelated values.
uint32_t Hash(int x, int y, uint32_t seed) {
    return Hash(uint32_t(x) * 0x8DA6B343u ^ Hash(uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu));
}

float ValueNoise(float x, float y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    float tx = x - fx, ty = y - fy;
    // Smoothstep fade, which has zero slope at the cell edges. Example: x=2.25 gives ix=2 and
    // tx=0.25, which fades to 0.15625.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto v = [&](int a, int b) { return float(Hash(ix + a, iy + b, seed) & 0xFFFF) / 65535.0f; };
    return Lerp(Lerp(v(0, 0), v(1, 0), tx), Lerp(v(0, 1), v(1, 1), tx), ty);
}

// Each octave offsets the seed by 101·i, scales the coordinates by 2.03 with a shift so the
// lattices don't align, and halves the amplitude. Dividing by norm (0.9375 for 4 octaves) keeps
// the result in 0..1.
float Fbm(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += ValueNoise(x, y, seed + uint32_t(i) * 101u) * amp;
        norm += amp;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f - 9.7f;
        amp *= 0.5f;
    }
    return sum / norm;
}

static float ValueNoisePeriodicY(float x, float y, int period, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx);
    // The double modulo wraps negative cells too. Example: fy=-1 with period 4 gives -1%4=-1, then
    // (-1+4)%4=3. period must be positive.
    const int iy = ((int(fy) % period) + period) % period;
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto v = [&](int a, int b) { return float(Hash(ix + a, (iy + b) % period, seed) & 0xFFFF) / 65535.0f; };
    return Lerp(Lerp(v(0, 0), v(1, 0), tx), Lerp(v(0, 1), v(1, 1), tx), ty);
}

float FbmPeriodicY(float x, float y, int period, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave doubles the frequency exactly, so it repeats after the same span.
        sum += ValueNoisePeriodicY(x, y, period << i, seed + uint32_t(i) * 101u) * amp;
        norm += amp;
        x = x * 2.0f + 17.1f;
        // y is doubled exactly while period doubles, so with period 4 octave 1 covers 8 cells of
        // y*2 and still repeats every 4 input units. x gets a shift because it need not repeat.
        y = y * 2.0f;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Bilinear blend of the four neighbours. Samples outside the mask count as 0, so the border fades
// out over one pixel.
float CMask::Sample(float x, float y) const {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = x - fx, ty = y - fy;
    auto at = [&](int a, int b) {
        return (a < 0 || b < 0 || a >= width || b >= height) ? 0.0f : At(a, b);
    };
    return Lerp(Lerp(at(ix, iy), at(ix + 1, iy), tx), Lerp(at(ix, iy + 1), at(ix + 1, iy + 1), tx), ty);
}

// Sliding-window box filter of width 2r+1 along each row or column. Samples beyond the ends count
// as zero, and the sum is always divided by the full window, so edges darken. Each line is copied
// into line first because results are written back into v.
static void BoxPass(std::vector<float>& v, int w, int h, int r, bool horizontal) {
    std::vector<float> line, out;
    const int len = horizontal ? w : h, count = horizontal ? h : w;
    line.resize(size_t(len));
    out.resize(size_t(len));
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i < len; ++i) line[size_t(i)] = horizontal ? v[size_t(k) * w + i] : v[size_t(i) * w + k];
        double acc = 0;
        // Preloads the window for i=0, covering -r..r.
        for (int i = -r; i <= r; ++i) acc += (i >= 0 && i < len) ? line[size_t(i)] : 0.0f;
        for (int i = 0; i < len; ++i) {
            out[size_t(i)] = float(acc / double(2 * r + 1));
            // Slides the window for i+1 by adding sample i+r+1 and dropping sample i-r. The cost
            // per line does not depend on r.
            const int add = i + r + 1, sub = i - r;
            if (add < len) acc += line[size_t(add)];
            if (sub >= 0) acc -= line[size_t(sub)];
        }
        for (int i = 0; i < len; ++i) {
            if (horizontal) v[size_t(k) * w + i] = out[size_t(i)];
            else v[size_t(i) * w + k] = out[size_t(i)];
        }
    }
}

CMask CMask::Blurred(float radius) const {
    CMask m = *this;
    // Box radius is radius/1.7, at least 1. Example: radius 6 gives lround(3.53)=4, a 9-sample
    // window, applied three times in each direction.
    const int r = std::max(1, int(std::lround(radius / 1.7f)));
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(m.v, width, height, r, true);
        BoxPass(m.v, width, height, r, false);
    }
    return m;
}

CMask CMask::Grown(float radius) const {
    CMask m = Blurred(radius);
    // A blurred edge sits at 0.5; pulling the threshold down grows the shape by about
    // the radius while keeping a soft, round edge.
    for (float& x : m.v) x = Smooth(0.02f, 0.12f, x);
    return m;
}

// Central differences, with coordinates clamped to the mask. At the border the edge pixel is
// reused, so the gradient there is halved.
void MaskGradient(const CMask& m, int hx, int hy, float& gx, float& gy) {
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, m.width - 1);
        y = std::clamp(y, 0, m.height - 1);
        return m.At(x, y);
    };
    gx = (at(hx + 1, hy) - at(hx - 1, hy)) * 0.5f;
    gy = (at(hx, hy + 1) - at(hx, hy - 1)) * 0.5f;
}

// ---- FreeType ----------------------------------------------------------------------

namespace {
// Owns one FreeType library and the faces opened from it, cached by file name. Any failure to
// start or open prints a message and exits. The destructor frees all faces before the library.
struct SFaces {
    FT_Library lib = nullptr;
    std::map<std::string, FT_Face> faces;
    SFaces() {
        if (FT_Init_FreeType(&lib)) {
            std::fprintf(stderr, "assetgen: FreeType did not start\n");
            std::exit(1);
        }
    }
    ~SFaces() {
        for (auto& f : faces) FT_Done_Face(f.second);
        FT_Done_FreeType(lib);
    }
    FT_Face Get(const std::string& name) {
        auto it = faces.find(name);
        if (it != faces.end()) return it->second;
        FT_Face face = nullptr;
        const std::string path = std::string(ASSETGEN_FONT_DIR) + "/" + name;
        if (FT_New_Face(lib, path.c_str(), 0, &face)) {
            std::fprintf(stderr, "assetgen: cannot open the font %s\n", path.c_str());
            std::exit(1);
        }
        faces[name] = face;
        return face;
    }
};
SFaces& Faces() {
    static SFaces faces;
    return faces;
}

// Unhinted outlines at the requested size: the canvas supersamples, hinting would only
// distort the shapes. Sizes are in 1/64 pixel.
FT_Face Sized(const std::string& face, float pixelSize) {
    FT_Face f = Faces().Get(face);
    // 26.6 fixed point at 72 dpi, so the size is in pixels. Example: 23.5 px is set as 1504.
    FT_Set_Char_Size(f, 0, FT_F26Dot6(std::lround(pixelSize * 64.0f)), 72, 72);
    return f;
}
}  // namespace

STextLayout MeasureText(const std::string& face, float pixelSize, const std::string& text, float spacing) {
    FT_Face f = Sized(face, pixelSize);
    STextLayout l;
    float pen = 0;
    for (unsigned char ch : text) {
        // Each byte is used as a character code. A glyph that fails to load is skipped and adds no
        // advance.
        if (FT_Load_Char(f, ch, FT_LOAD_NO_HINTING)) continue;
        pen += float(f->glyph->advance.x) / 64.0f + spacing;
    }
    // Spacing goes only between glyphs. Example: advances 10 and 12 with spacing 2 give pen=26 and
    // width 24.
    l.width = text.empty() ? 0 : pen - spacing;
    l.ascent = float(f->size->metrics.ascender) / 64.0f;
    // FreeType's descender is negative, so it is negated to give a positive depth.
    l.descent = -float(f->size->metrics.descender) / 64.0f;
    return l;
}

void DrawText(CMask& mask, const std::string& face, float pixelSize, const std::string& text, float x,
              float baseline, float spacing) {
    FT_Face f = Sized(face, pixelSize);
    float pen = x;
    for (unsigned char ch : text) {
        if (FT_Load_Char(f, ch, FT_LOAD_NO_HINTING | FT_LOAD_RENDER)) continue;
        const FT_Bitmap& bm = f->glyph->bitmap;
        const int ox = int(std::lround(pen)) + f->glyph->bitmap_left;
        // bitmap_top is the height above the baseline, so row 0 sits at baseline minus top.
        const int oy = int(std::lround(baseline)) - f->glyph->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) {
                const int mx = ox + int(c), my = oy + int(r);
                if (mx < 0 || my < 0 || mx >= mask.width || my >= mask.height) continue;
                // Reads one byte per pixel with pitch as the row stride. Overlapping glyphs are
                // merged with max rather than added.
                const float v = bm.buffer[r * unsigned(bm.pitch) + c] / 255.0f;
                float& d = mask.At(mx, my);
                d = std::max(d, v);
            }
        pen += float(f->glyph->advance.x) / 64.0f + spacing;
    }
}

CMask TextMask(const CCanvas& canvas, const std::string& face, float pixelSize, const std::string& text,
               float cx, float cy, float spacing) {
    const float ss = float(canvas.SS());
    CMask m(canvas.HiW(), canvas.HiH());
    const STextLayout l = MeasureText(face, pixelSize * ss, text, spacing * ss);
    FT_Face f = Sized(face, pixelSize * ss);
    float cap = pixelSize * ss * 0.73f;
    // Cap height comes from the bearing of 'H', or 0.73 em if it cannot be loaded. Putting the
    // baseline half a cap height below cy centres capitals on cy.
    if (!FT_Load_Char(f, 'H', FT_LOAD_NO_HINTING)) cap = float(f->glyph->metrics.horiBearingY) / 64.0f;
    DrawText(m, face, pixelSize * ss, text, cx * ss - l.width * 0.5f, cy * ss + cap * 0.5f, spacing * ss);
    return m;
}

void PaintTitleText(CCanvas& canvas, const CMask& text, const STitleStyle& s) {
    const float ss = float(canvas.SS());
    // Layers are painted in order, glow, then outline, then fill, and each is composited over the
    // last.
    const CMask outline = text.Grown(s.outlineWidth * ss);
    if (s.glowRadius > 0) {
        CMask glow = outline.Blurred(s.glowRadius * ss);
        // Coverage is boosted by 1.6 and capped at 1, then scaled by glowStrength.
        for (float& v : glow.v) v = std::min(1.0f, v * 1.6f) * s.glowStrength;
        PaintMask(canvas, glow, [&](float, float, float) { return s.glow; });
    }
    PaintMask(canvas, outline, [&](float, float, float) { return s.outline; });
    const CMask bevel = text.Blurred(1.2f * ss);
    // Vertical extent of the text, for the gradient.
    int top = text.height, bottom = 0;
    // For each row the loop stops at the first pixel above 0.5, which records that row as part of
    // the text's span.
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x)
            if (text.At(x, y) > 0.5f) { top = std::min(top, y); bottom = std::max(bottom, y); break; }
    // Converted to logical units. max(bottom, top+1) keeps t1-t0 above zero even for a one-row or
    // empty mask.
    const float t0 = float(top) / ss, t1 = float(std::max(bottom, top + 1)) / ss;
    PaintMask(canvas, text, [&](float x, float y, float) {
        const float t = Clamp01((y - t0) / (t1 - t0));
        SColour c = Mix(s.top, s.bottom, t);
        float gx, gy;
        MaskGradient(bevel, int(x * ss), int(y * ss), gx, gy);
        // Light from the upper left lights edges facing it and shades the others.
        const float light = (0.6f * gx + 0.8f * gy) * s.bevel * 3.0f * ss;
        c = Scale(c, 1.0f + std::clamp(light, -0.45f, 0.6f));
        // The white mix is 0.35 at the top of the text and fades to 0 at t=0.45.
        if (s.gloss && t < 0.45f) c = Mix(c, SColour(1, 1, 1, 1), 0.35f * (1.0f - t / 0.45f));
        return c;
    });
}

}  // namespace AssetGen
