/*
 * Signed-distance painting helpers for the asset generator. Fill is the core: it turns each
 * point's distance into coverage with Cover and asks a shader for colour only where coverage is
 * positive. Stroke, Symbol, Plate and Ball all call Fill. Glow and GlowSprite instead paint
 * through CCanvas::Paint directly. The shape helpers return closures that capture their parameters
 * by value, so the Sdf they return still works after the call, and Union and Subtract combine such
 * closures with min and max.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace AssetGen {

// Points with no coverage return transparent black without calling the shader. Elsewhere the
// shader's alpha is multiplied by coverage, so the edges fade over the `soft` band.
void Fill(CCanvas& c, const Sdf& sdf, const Shader& shader, float soft, bool additive) {
    c.Paint(
        [&](float x, float y) {
            const float d = sdf(x, y);
            const float cov = Cover(d, soft);
            if (cov <= 0) return SColour(0, 0, 0, 0);
            SColour col = shader(x, y, d);
            col.a *= cov;
            return col;
        },
        additive);
}

void Fill(CCanvas& c, const Sdf& sdf, const SColour& colour, float soft) {
    // The constant colour becomes a shader that ignores position and distance; this overload
    // always paints non-additively.
    Fill(c, sdf, [&](float, float, float) { return colour; }, soft);
}

void Stroke(CCanvas& c, const Sdf& sdf, float width, const SColour& colour, float soft) {
    // |d| - width/2 is negative within width/2 of the edge on both sides, so the band straddles
    // the outline. With width 2, a point 0.5 outside the edge gives 0.5 - 1 = -0.5, which is
    // inside the ring.
    Fill(c, [&](float x, float y) { return std::fabs(sdf(x, y)) - width * 0.5f; }, colour, soft);
}

void Glow(CCanvas& c, const Sdf& sdf, float radius, const SColour& colour, float strength, bool additive) {
    c.Paint(
        [&](float x, float y) {
            const float d = sdf(x, y);
            if (d >= radius) return SColour(0, 0, 0, 0);
            // The falloff is quadratic: t is 1 inside the shape and at the edge, and 0 at
            // `radius`. At d = radius/2, t is 0.5 and alpha is colour.a * strength * 0.25.
            const float t = d <= 0 ? 1.0f : 1.0f - d / radius;
            SColour col = colour;
            col.a = colour.a * strength * t * t;
            return col;
        },
        additive);
}

// The gradient comes from central differences with a 0.05 step and is then normalised. Points
// deeper than `width` return 0, and so do points where the gradient vanishes.
float Bevel(const Sdf& sdf, float x, float y, float width) {
    const float d = sdf(x, y);
    if (-d >= width) return 0.0f;
    const float h = 0.05f;
    float gx = (sdf(x + h, y) - sdf(x - h, y)) / (2 * h);
    float gy = (sdf(x, y + h) - sdf(x, y - h)) / (2 * h);
    const float len = std::hypot(gx, gy);
    if (len < 1e-4f) return 0.0f;
    gx /= len;
    gy /= len;
    // The outward normal facing the light (upper left) is lit.
    const float facing = -(gx * 0.6f + gy * 0.8f);
    // The light is scaled by 1 - depth/width. It is strongest right at the edge and reaches 0 at
    // depth `width`.
    return facing * (1.0f - std::max(0.0f, -d) / width);
}

void Symbol(CCanvas& c, const Sdf& sdf, const SColour& colour, float outline, float bevel) {
    // Growing the shape by `outline` and painting it first leaves a dark border around the fill
    // that follows.
    if (outline > 0) Fill(c, [&](float x, float y) { return sdf(x, y) - outline; }, SColour(0.01f, 0.01f, 0.04f, 0.9f));
    // If no sample is ever inside the shape, top and bottom keep these sentinels. bottom - top is
    // then negative, and the span clamp on the next line turns it into 1.
    float top = 1e9f, bottom = -1e9f;
    // The symbol's vertical extent, for the gloss; sampled at half-pixel steps.
    for (int y = 0; y < c.Height() * 2; ++y)
        for (int x = 0; x < c.Width() * 2; ++x)
            if (sdf((float(x) + 0.5f) / 2, (float(y) + 0.5f) / 2) < 0) {
                top = std::min(top, (float(y) + 0.5f) / 2);
                bottom = std::max(bottom, (float(y) + 0.5f) / 2);
            }
    // The clamp to 1 also prevents a division by zero for shapes only one sample row tall.
    const float span = std::max(1.0f, bottom - top);
    Fill(c, sdf, [&](float x, float y, float) {
        const float b = Bevel(sdf, x, y, bevel);
        SColour col = Scale(colour, 1.0f + 0.55f * b);
        // t runs from 0 at the top of the symbol to 1 at the bottom. Above the middle, white is
        // mixed in, up to 28% at the top (t = 0.25 gives 14%). Below the middle, the colour
        // darkens by up to 18% at the bottom.
        const float t = (y - top) / span;
        if (t < 0.5f) col = Mix(col, Pal::White, 0.28f * (1.0f - t / 0.5f));
        else col = Scale(col, 1.0f - 0.18f * (t - 0.5f) / 0.5f);
        return col;
    });
}

Sdf Plate(CCanvas& c, const SColour& body, const SColour& rim, float margin, float radius) {
    const float w = float(c.Width()), h = float(c.Height());
    Sdf sdf = [=](float x, float y) { return SdRoundBox(x, y, w / 2, h / 2, w / 2 - margin, h / 2 - margin, radius); };
    Fill(c, sdf, [&](float x, float y, float) {
        // This is a vertical gradient from 1.25x body at the top margin to 0.55x body at the
        // bottom margin.
        const float t = (y - margin) / (h - 2 * margin);
        SColour col = Mix(Scale(body, 1.25f), Scale(body, 0.55f), Clamp01(t));
        const float b = Bevel(sdf, x, y, 2.2f);
        col = Scale(col, 1.0f + 0.8f * b);
        // Glossy upper half: a soft elliptical sheen.
        const float gx = (x - w / 2) / (w * 0.42f), gy = (y - h * 0.28f) / (h * 0.22f);
        // The sheen is an ellipse centred at 28% of the height, with half-axes of 42% of the width
        // and 22% of the height. It is 1 at the centre and 0 on the ellipse's edge and beyond.
        const float sheen = Clamp01(1.0f - (gx * gx + gy * gy));
        col = Mix(col, Pal::White, 0.16f * sheen);
        // Forcing alpha to 1 makes the plate body opaque whatever body.a is.
        col.a = 1.0f;
        return col;
    });
    // The shape is shrunk by 0.7 and a 0.7-wide ring is centred on that line, so the rim lies 0.35
    // to 1.05 pixels inside the plate's edge.
    Stroke(c, [=](float x, float y) { return sdf(x, y) + 0.7f; }, 0.7f, SColour(rim.r, rim.g, rim.b, 0.9f));
    return sdf;
}

void Ball(CCanvas& c, float cx, float cy, float r, const SColour& base, float specular, const SColour& rim) {
    Fill(c, [=](float x, float y) { return SdCircle(x, y, cx, cy, r); },
         [=](float x, float y, float) { return ShadeSphere(x, y, cx, cy, r, base, specular, rim); });
}

CImage8 GlowSprite(int size, const SColour& colour, float power, float core) {
    CCanvas c(size, size, 2);
    const float r = float(size) / 2;
    c.Paint([&](float x, float y) {
        // d is the distance from the picture centre in units of half the size, so 1 is the
        // inscribed circle; the corners outside it stay transparent.
        const float d = std::hypot(x - r, y - r) / r;
        if (d >= 1) return SColour(0, 0, 0, 0);
        const float a = std::pow(1.0f - d, power);
        // White is only mixed in where d < 0.5, and at most by `core`. With core 1 and d 0.25, the
        // mix is 0.5. The default core of 0 leaves the colour unchanged.
        SColour col = Mix(colour, Pal::White, Clamp01(core * (1.0f - d * 2.0f)));
        col.a = a;
        return col;
    });
    return c.Resolve();
}

// The polygon is seven x,y pairs: the tail corners, the shaft up to the head's base, the head's
// wings, and the tip at len/2.
Sdf ArrowShape(float cx, float cy, float len, float width, float headLen, float headWidth, float angle) {
    // Pointing along +x before rotation, centred on (cx, cy).
    std::vector<float> v = {-len / 2, -width / 2, len / 2 - headLen, -width / 2, len / 2 - headLen, -headWidth / 2,
                            len / 2,  0,          len / 2 - headLen, headWidth / 2, len / 2 - headLen, width / 2,
                            -len / 2, width / 2};
    const float ca = std::cos(angle), sa = std::sin(angle);
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        // The point is rotated by -angle into the arrow's local frame, which makes the drawn arrow
        // appear rotated by +angle.
        return SdPolygon(dx * ca + dy * sa, -dx * sa + dy * ca, v);
    };
}

Sdf HeartShape(float cx, float cy, float size) {
    return [=](float x, float y) {
        // Two circles and a point: a classic heart, size is its width.
        const float s = size / 2;
        // Work happens in units of half the size, and the final min is multiplied back by s so
        // that the distance is in pixels again.
        const float u = (x - cx) / s, v = (y - cy) / s;
        const float d1 = SdCircle(u, v, -0.48f, -0.28f, 0.52f);
        const float d2 = SdCircle(u, v, 0.48f, -0.28f, 0.52f);
        const std::vector<float> tri = {-0.98f, -0.12f, 0.98f, -0.12f, 0.0f, 0.95f};
        const float d3 = SdPolygon(u, v, tri);
        return std::min({d1, d2, d3}) * s;
    };
}

Sdf CapsuleShape(float ax, float ay, float bx, float by, float r) {
    return [=](float x, float y) { return SdSegment(x, y, ax, ay, bx, by) - r; };
}

Sdf ShieldShape(float cx, float cy, float w, float h) {
    return [=](float x, float y) {
        const float u = x - cx, v = y - cy;
        const float top = SdRoundBox(u, v, 0, -h * 0.18f, w / 2, h * 0.32f, 1.5f);
        // The lower half narrows to a point, as two circles' intersection.
        const float r = w * 0.95f;
        const float c1 = SdCircle(u, v, -w / 2 + r, -h * 0.1f, r);
        const float c2 = SdCircle(u, v, w / 2 - r, -h * 0.1f, r);
        // The lower body is the intersection of two large circles with the half-plane below v =
        // -0.1h, then clipped at v = h/2 and joined with the rounded top.
        const float lower = std::max({c1, c2, -(v + h * 0.1f)});
        const float below = std::max(lower, v - h / 2);
        return std::min(top, below);
    };
}

Sdf RotateSdf(const Sdf& sdf, float cx, float cy, float angle) {
    const float ca = std::cos(angle), sa = std::sin(angle);
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        // This uses the same inverse rotation about (cx, cy) as ArrowShape, so the wrapped shape
        // turns by +angle.
        return sdf(cx + dx * ca + dy * sa, cy - dx * sa + dy * ca);
    };
}

Sdf Union(const Sdf& a, const Sdf& b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Sdf Subtract(const Sdf& a, const Sdf& b) {
    // max(a, -b) keeps the points inside a that are outside b.
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

}  // namespace AssetGen
