#pragma once
// Drawing helpers: signed distances of shapes, coverage, shading, deterministic noise,
// text rasterised with FreeType, and float masks with blur for glows and bevels.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace AssetGen {

constexpr float kPi = 3.14159265358979f;

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Smooth(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Coverage of a sample from a signed distance (negative inside), with a soft edge of
// `soft` logical pixels; the canvas supersampling does the rest of the anti-aliasing.
inline float Cover(float d, float soft = 0.12f) { return Clamp01(0.5f - d / soft); }

// Signed distances, logical pixel units.
inline float SdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
float SdRoundBox(float x, float y, float cx, float cy, float hw, float hh, float r);
float SdSegment(float x, float y, float ax, float ay, float bx, float by);  // distance to segment
float SdPolygon(float x, float y, const std::vector<float>& xy);              // closed polygon
// Regular star/spiky ball outline: n points, inner and outer radius.
float SdStar(float x, float y, float cx, float cy, float rIn, float rOut, int n, float rot = 0);

// Shading of a sphere at (x, y): returns the surface normal z (0 at the rim, 1 at the
// centre) and writes a lit colour: base tone with diffuse light from the upper left,
// a sharp specular highlight and a soft rim light.
SColour ShadeSphere(float x, float y, float cx, float cy, float r, const SColour& base,
                    float specular = 1.0f, const SColour& rim = SColour(0.5f, 0.8f, 1.0f, 1.0f));

// Deterministic noise (integer hashing; no global state).
uint32_t Hash(uint32_t x);
uint32_t Hash(int x, int y, uint32_t seed);
float ValueNoise(float x, float y, uint32_t seed);            // 0..1, smooth
float Fbm(float x, float y, uint32_t seed, int octaves = 4);  // 0..1
// Fractal noise that repeats every `period` units in y (period a whole number), for
// animations that scroll through it and must loop.
float FbmPeriodicY(float x, float y, int period, uint32_t seed, int octaves = 4);

// A small random generator for the generator's own choices (xorshift, seeded).
class CRng {
public:
    explicit CRng(uint32_t seed) : m_s(seed * 2654435761u + 0x9E3779B9u) { if (!m_s) m_s = 1; Next(); }
    uint32_t Next() {
        m_s ^= m_s << 13; m_s ^= m_s >> 17; m_s ^= m_s << 5;
        return m_s;
    }
    float Uniform() { return float(Next() >> 8) / 16777216.0f; }        // [0, 1)
    float Range(float a, float b) { return a + (b - a) * Uniform(); }
    int Int(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }  // inclusive

private:
    uint32_t m_s;
};

// A float mask at a canvas's sampling resolution (or any size).
struct CMask {
    int width = 0, height = 0;
    std::vector<float> v;
    CMask() = default;
    CMask(int w, int h) : width(w), height(h), v(size_t(w) * h, 0.0f) {}
    float& At(int x, int y) { return v[size_t(y) * width + x]; }
    float At(int x, int y) const { return v[size_t(y) * width + x]; }
    // Bilinear sample, outside = 0.
    float Sample(float x, float y) const;
    CMask Blurred(float radius) const;  // three box passes, about a Gaussian
    CMask Grown(float radius) const;    // dilation by blur and threshold, soft edged
};

// Text. Faces are DejaVu files by name ("DejaVuSans-Bold.ttf").
struct STextLayout {
    float width = 0;      // advance width in pixels
    float ascent = 0;     // pixels above the baseline
    float descent = 0;    // pixels below the baseline
};
// Rasterises text into a mask of the given size; (x, baseline) in mask pixels; the
// pixel size is the face's em size in mask pixels. Letter spacing in mask pixels.
STextLayout MeasureText(const std::string& face, float pixelSize, const std::string& text, float spacing = 0);
void DrawText(CMask& mask, const std::string& face, float pixelSize, const std::string& text, float x,
              float baseline, float spacing = 0);

// A text mask at a canvas's sampling resolution, centred on (cx, cy) in logical units
// (cy is the centre of the capital height). pixelSize and spacing are logical.
CMask TextMask(const CCanvas& canvas, const std::string& face, float pixelSize, const std::string& text,
               float cx, float cy, float spacing = 0);

// Paints a mask onto a canvas: colourOf(x, y, coverage) gives the colour for a sample
// in logical coordinates; the alpha is multiplied by the coverage.
template <class F>
void PaintMask(CCanvas& canvas, const CMask& mask, F&& colourOf, bool additive = false) {
    const float inv = 1.0f / float(canvas.SS());
    canvas.Paint(
        [&](float x, float y) {
            const int hx = int(x / inv), hy = int(y / inv);
            const float m = (hx >= 0 && hy >= 0 && hx < mask.width && hy < mask.height) ? mask.At(hx, hy) : 0.0f;
            if (m <= 0.0f) return SColour(0, 0, 0, 0);
            SColour c = colourOf(x, y, m);
            c.a *= m;
            return c;
        },
        additive);
}

// Gradient of a (blurred) mask in logical units, for bevel lighting.
void MaskGradient(const CMask& m, int hx, int hy, float& gx, float& gy);

// The fancy title treatment used for logos and banners: a soft coloured glow, a dark
// outline, a vertical gradient fill with bevel light and a glossy upper half.
struct STitleStyle {
    SColour top = Rgb(0xFFFFFF), bottom = Rgb(0x39D5FF);
    SColour outline = Rgb(0x050814);
    SColour glow = Rgb(0x2F8CFF);
    float outlineWidth = 2.0f;   // logical pixels
    float glowRadius = 6.0f;     // logical pixels
    float glowStrength = 0.85f;
    float bevel = 1.0f;
    bool gloss = true;
};
void PaintTitleText(CCanvas& canvas, const CMask& text, const STitleStyle& style);

}  // namespace AssetGen
