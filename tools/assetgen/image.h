#pragma once
// Pictures of the generator: 8-bit images as written to disk, and the float canvas the
// painters draw on. A canvas is kept at a multiple of its final size (4x for sprites) and
// box-filtered down when it is resolved, which is how every edge gets anti-aliased.

#include <cstdint>
#include <string>
#include <vector>

namespace AssetGen {

// A colour with straight (not premultiplied) alpha, channels 0..1.
struct SColour {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr SColour() = default;
    constexpr SColour(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
};

SColour Rgb(int hex, float alpha = 1.0f);             // 0xRRGGBB
SColour Mix(const SColour& x, const SColour& y, float t);
SColour Scale(const SColour& c, float k);             // colour channels only
SColour Hsv(float hueDegrees, float s, float v, float alpha = 1.0f);

// An 8-bit picture: 1 (grey), 3 (RGB) or 4 (RGBA, straight alpha) channels.
struct CImage8 {
    int width = 0, height = 0, channels = 4;
    std::vector<uint8_t> data;

    CImage8() = default;
    CImage8(int w, int h, int ch) : width(w), height(h), channels(ch), data(size_t(w) * h * ch, 0) {}
    uint8_t* At(int x, int y) { return &data[(size_t(y) * width + x) * channels]; }
    const uint8_t* At(int x, int y) const { return &data[(size_t(y) * width + x) * channels]; }
};

// A palette picture: one index per pixel and up to 256 RGB entries.
struct CIndexed {
    int width = 0, height = 0;
    std::vector<uint8_t> index;
    std::vector<uint8_t> palette;  // r, g, b per entry
};

// Premultiplied float pixel.
struct SPixel {
    float r = 0, g = 0, b = 0, a = 0;
};

class CCanvas {
public:
    // width and height are the final size; ss the supersampling factor.
    CCanvas(int width, int height, int ss = 4);

    int Width() const { return m_w; }
    int Height() const { return m_h; }
    int SS() const { return m_ss; }
    int HiW() const { return m_w * m_ss; }
    int HiH() const { return m_h * m_ss; }
    SPixel& Hi(int x, int y) { return m_px[size_t(y) * HiW() + x]; }
    const SPixel& Hi(int x, int y) const { return m_px[size_t(y) * HiW() + x]; }

    // Paints a layer: f(x, y) gets the logical coordinates of each sample (pixel units
    // of the final image, pixel centres at .5) and returns a straight-alpha colour,
    // composited over (or added to) what is there. The box limits the work.
    template <class F>
    void Paint(F&& f, bool additive = false, float x0 = -1e9f, float y0 = -1e9f, float x1 = 1e9f,
               float y1 = 1e9f) {
        const float inv = 1.0f / float(m_ss);
        const int hx0 = ToHi(x0, -1, HiW()), hx1 = ToHi(x1, 2, HiW());
        const int hy0 = ToHi(y0, -1, HiH()), hy1 = ToHi(y1, 2, HiH());
        for (int y = hy0; y < hy1; ++y) {
            const float ly = (float(y) + 0.5f) * inv;
            SPixel* row = &m_px[size_t(y) * HiW()];
            for (int x = hx0; x < hx1; ++x) {
                const SColour c = f((float(x) + 0.5f) * inv, ly);
                if (c.a <= 0.0f) continue;
                SPixel& d = row[x];
                if (additive) {
                    d.r += c.r * c.a; d.g += c.g * c.a; d.b += c.b * c.a;
                    d.a += c.a * (1.0f - d.a);
                } else {
                    const float k = 1.0f - c.a;
                    d.r = c.r * c.a + d.r * k; d.g = c.g * c.a + d.g * k;
                    d.b = c.b * c.a + d.b * k; d.a = c.a + d.a * k;
                }
            }
        }
    }

    // Box-filters to the final size; straight alpha, clamped.
    CImage8 Resolve() const;
    // The same as floats (premultiplied), for pictures that are processed further.
    std::vector<SPixel> ResolveFloat() const;

    static int Clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

private:
    // A logical bound to a sample index, clamped before the conversion can overflow.
    int ToHi(float v, int pad, int limit) const {
        const float h = v * float(m_ss);
        if (h <= 0.0f) return 0;
        if (h >= float(limit)) return limit;
        return Clampi(int(h) + pad, 0, limit);
    }

public:

private:
    int m_w, m_h, m_ss;
    std::vector<SPixel> m_px;
};

// Straight-alpha float RGBA picture at final size, for full-screen work without
// supersampling (backgrounds are smooth fields; their edges come from analytic coverage).
struct CFloatImage {
    int width = 0, height = 0;
    std::vector<SColour> px;
    CFloatImage() = default;
    CFloatImage(int w, int h, SColour fill = SColour(0, 0, 0, 1)) : width(w), height(h), px(size_t(w) * h, fill) {}
    SColour& At(int x, int y) { return px[size_t(y) * width + x]; }
    const SColour& At(int x, int y) const { return px[size_t(y) * width + x]; }
    void Over(int x, int y, const SColour& c);  // composite c over the pixel
    CImage8 ToRGB() const;
    CImage8 ToRGBA() const;
};

// Converts a canvas-resolved RGBA image onto an opaque float image at (x, y).
void Composite(CFloatImage& dst, const CImage8& src, int x, int y, float alpha = 1.0f);

// Median-cut colour reduction to at most `colours` entries with serpentine
// Floyd-Steinberg dithering. Deterministic.
CIndexed Quantise(const CFloatImage& img, int colours = 256);

// PNG files. All return false (and print why) on an I/O failure.
bool WritePng(const std::string& path, const CImage8& img);
bool WritePng(const std::string& path, const CIndexed& img);
// Reads any PNG as 8-bit RGBA; an empty image when it cannot.
CImage8 ReadPngRgba(const std::string& path);
// Encodes into memory (used to compare and to hash).
std::vector<uint8_t> EncodePng(const CImage8& img);
std::vector<uint8_t> EncodePng(const CIndexed& img);

}  // namespace AssetGen
