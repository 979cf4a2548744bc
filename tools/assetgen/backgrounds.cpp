// Full-screen pictures: the dark textured backgrounds (8-bit palette pictures, so the
// game can tint and dim them through the palette), the brand splash, the level pack
// splash pictures and the slide puzzle's picture.

#include <algorithm>
#include <cmath>

#include "generator.h"
#include "paint.h"

namespace AssetGen {

static float HexDistance(float x, float y, float size) {
    // Distance to the nearest hexagon edge of a flat-topped hexagon grid.
    const float sx = x / (size * 1.5f), sy = y / (size * 1.7320508f);
    float best = 1e9f, second = 1e9f;
    const int cx = int(std::floor(sx)), cy = int(std::floor(sy));
    for (int j = -1; j <= 2; ++j)
        for (int i = -1; i <= 2; ++i) {
            const int gx = cx + i, gy = cy + j;
            const float px = float(gx) * size * 1.5f;
            const float py = (float(gy) + ((gx & 1) ? 0.5f : 0.0f)) * size * 1.7320508f;
            const float d = std::hypot(x - px, y - py);
            if (d < best) { second = best; best = d; }
            else if (d < second) second = d;
        }
    return (second - best) * 0.5f;
}

CFloatImage MakeBackground(const SBackgroundStyle& s, int width, int height) {
    CFloatImage img(width, height);
    const SColour top = Hsv(s.hue, 0.65f, 0.19f * s.brightness);
    const SColour bottom = Hsv(s.hue + 20.0f, 0.75f, 0.06f * s.brightness);
    const SColour accent = Hsv(s.accentHue, 0.7f, 0.55f * s.brightness);
    const SColour line = Hsv(s.hue - 10.0f, 0.45f, 0.75f * s.brightness);
    CRng rng(s.seed);
    const float ox = rng.Range(0, 100), oy = rng.Range(0, 100);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            const float u = fx / float(width), v = fy / float(height);
            SColour c = Mix(top, bottom, v);
            // A faint nebula of the accent colour, and fine grain.
            const float neb = Fbm(fx / 170.0f + ox, fy / 170.0f + oy, s.seed, 5);
            const float neb2 = Fbm(fx / 60.0f + oy, fy / 60.0f + ox, s.seed + 7, 3);
            const float cloud = Smooth(0.45f, 0.85f, neb) * (0.6f + 0.4f * neb2);
            c.r += accent.r * cloud * 0.22f; c.g += accent.g * cloud * 0.22f; c.b += accent.b * cloud * 0.22f;
            const float grain = (float(Hash(x, y, s.seed + 99) & 255) / 255.0f - 0.5f) * 0.012f;
            c.r += grain; c.g += grain; c.b += grain;
            // The pattern: thin lines at low strength, brighter where the nebula is.
            float p = 0;
            switch (s.pattern) {
                case 0: {  // the play grid: 20-pixel cells with soft dots at the corners
                    const float gx = std::fabs(std::fmod(fx, 20.0f) - 0.0f), gy = std::fabs(std::fmod(fy, 20.0f));
                    const float dx = std::min(gx, 20.0f - gx), dy = std::min(gy, 20.0f - gy);
                    p = 0.35f * Clamp01(1.0f - std::min(dx, dy) / 0.8f) + 0.9f * Clamp01(1.0f - std::hypot(dx, dy) / 2.0f);
                    break;
                }
                case 1: p = Clamp01(1.0f - HexDistance(fx + ox * 3, fy + oy * 3, 26.0f) / 1.1f) * 0.7f; break;
                case 2: {  // circuit traces on a coarse grid, some cells only
                    const int cx = int(fx / 40.0f), cy = int(fy / 40.0f);
                    const uint32_t h = Hash(cx, cy, s.seed);
                    const float lx = std::fmod(fx, 40.0f), ly = std::fmod(fy, 40.0f);
                    if (h & 1) p = std::max(p, Clamp01(1.0f - std::fabs(ly - 20.0f) / 0.9f) * ((h & 2) ? 1.0f : 0.0f));
                    if (h & 4) p = std::max(p, Clamp01(1.0f - std::fabs(lx - 20.0f) / 0.9f) * ((h & 8) ? 1.0f : 0.0f));
                    if ((h & 48) == 48) p = std::max(p, Clamp01(1.0f - std::fabs(std::hypot(lx - 20, ly - 20) - 3.0f) / 0.9f));
                    p *= 0.6f;
                    break;
                }
                default: {  // flowing contour lines
                    const float f = Fbm(fx / 220.0f + ox, fy / 220.0f, s.seed + 3, 4) * 14.0f;
                    const float d = std::fabs(f - std::round(f));
                    p = Clamp01(1.0f - d / 0.07f) * 0.6f;
                    break;
                }
            }
            const float lift = 0.08f + 0.18f * cloud;
            c.r += line.r * p * lift; c.g += line.g * p * lift; c.b += line.b * p * lift;
            // Vignette.
            const float vx = u - 0.5f, vy = v - 0.5f;
            const float vig = 1.0f - 0.55f * Smooth(0.15f, 0.75f, vx * vx * 1.6f + vy * vy * 2.0f);
            c = Scale(c, vig);
            c.a = 1.0f;
            img.At(x, y) = c;
        }
    // A sprinkle of faint stars.
    for (int i = 0; i < width * height / 2500; ++i) {
        const float sx = rng.Range(0, float(width)), sy = rng.Range(0, float(height));
        const float b = rng.Range(0.15f, 0.55f) * s.brightness;
        for (int yy = -2; yy <= 2; ++yy)
            for (int xx = -2; xx <= 2; ++xx) {
                const float d = std::hypot(float(xx), float(yy));
                const float a = b * Clamp01(1.0f - d / 1.8f);
                if (a > 0) img.Over(int(sx) + xx, int(sy) + yy, SColour(0.8f, 0.9f, 1.0f, a));
            }
    }
    return img;
}

// A picture for a level pack: its own background, a row of glossy balls bouncing over
// a strip of tiles, the pack's title and a neon frame.
CImage8 MakePackSplash(const std::string& title, float hue, uint32_t seed) {
    const int W = 300, H = 150;
    SBackgroundStyle bs;
    bs.hue = hue;
    bs.accentHue = hue + 60;
    bs.seed = seed;
    bs.pattern = int(seed % 4);
    bs.brightness = 1.8f;
    const CFloatImage bg = MakeBackground(bs, W, H);
    CCanvas c(W, H, 3);
    Sdf frame = [=](float x, float y) { return SdRoundBox(x, y, W / 2.0f, H / 2.0f, W / 2.0f - 1, H / 2.0f - 1, 12); };
    Fill(c, frame, [&](float x, float y, float) {
        SColour col = bg.At(std::clamp(int(x), 0, W - 1), std::clamp(int(y), 0, H - 1));
        col.a = 1;
        return col;
    });
    CRng rng(seed * 31u + 5u);
    // Balls along an arc, largest in the middle.
    for (int i = 0; i < 5; ++i) {
        const float t = float(i) / 4.0f;
        const float bx = 40 + t * 220, by = 104 - std::sin(t * kPi) * 26 + rng.Range(-4, 4);
        const float r = 9 + std::sin(t * kPi) * 6;
        Glow(c, [=](float x, float y) { return SdCircle(x, y, bx, by, r); }, r * 0.9f, Hsv(hue + 40 * t, 0.8f, 1.0f), 0.45f);
        Ball(c, bx, by, r, Hsv(hue + 40.0f * t, 0.55f, 0.95f), 1.0f);
    }
    const CMask text = TextMask(c, "DejaVuSans-Bold.ttf", 26, title, W / 2.0f, 40, 1);
    STitleStyle st;
    st.top = Pal::White;
    st.bottom = Hsv(hue, 0.55f, 1.0f);
    st.glow = Hsv(hue, 0.9f, 1.0f);
    st.glowRadius = 5;
    PaintTitleText(c, text, st);
    Stroke(c, [&](float x, float y) { return frame(x, y) + 1.5f; }, 2.0f, Hsv(hue, 0.6f, 1.0f, 0.95f));
    Stroke(c, [&](float x, float y) { return frame(x, y) + 0.4f; }, 0.8f, SColour(0, 0, 0, 0.8f));
    return c.Resolve();
}

namespace {

// The slide puzzle's picture: a colour wheel of rays and rings around a big glossy
// ball, the name across it, tiles in the corners. Every 100x100 piece looks different.
CImage8 PuzzlePicture() {
    const int W = 400;
    CCanvas c(W, W, 2);
    c.Paint([&](float x, float y) {
        const float dx = x - 200, dy = y - 200;
        const float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
        const float hue = a / kPi * 180.0f + 180.0f;
        const float rays = 0.5f + 0.5f * std::sin(a * 12.0f + r * 0.02f);
        const float rings = 0.5f + 0.5f * std::sin(r * 0.12f);
        SColour col = Hsv(hue, 0.75f, 0.35f + 0.35f * rays);
        col = Mix(col, Hsv(hue + 180, 0.6f, 0.9f), 0.25f * rings * Clamp01(r / 200.0f));
        const float n = Fbm(x / 40, y / 40, 7, 3);
        col = Scale(col, 0.8f + 0.4f * n);
        col.a = 1;
        return col;
    });
    // Corner tiles, each a different kind, so the corner pieces are easy anchors.
    const SColour corner[4] = {Pal::Amber, Pal::Cyan, Pal::Magenta, Pal::Lime};
    for (int i = 0; i < 4; ++i) {
        const float cx = (i % 2) ? 340.0f : 60.0f, cy = (i / 2) ? 340.0f : 60.0f;
        Sdf box = [=](float x, float y) { return SdRoundBox(x, y, cx, cy, 38, 38, 10); };
        Glow(c, box, 10, corner[i], 0.6f);
        Fill(c, box, [&](float x, float y, float) {
            return Scale(Mix(Scale(corner[i], 0.35f), Scale(corner[i], 0.15f), (y - cy + 38) / 76.0f),
                         1.0f + 0.9f * Bevel(box, x, y, 6));
        });
    }
    Symbol(c, ArrowShape(60, 60, 46, 14, 20, 34, kPi * 0.25f), Pal::Yellow, 2, 4);
    Symbol(c, HeartShape(340, 62, 48), Rgb(0xFF3D6E), 2, 5);
    Symbol(c, [](float x, float y) { return SdStar(x, y, 60, 340, 12, 34, 5, 0); }, Rgb(0xFF8AF0), 2, 4);
    Symbol(c, CapsuleShape(322, 340, 358, 340, 15), Rgb(0xE8FFD0), 2, 5);
    // The ball and a mirror bar across the middle.
    Glow(c, [](float x, float y) { return SdCircle(x, y, 200, 200, 90); }, 40, Pal::Cyan, 0.6f);
    Ball(c, 200, 200, 90, Rgb(0x9FC4FF), 1.2f);
    Symbol(c, CapsuleShape(110, 300, 290, 120, 7), Rgb(0xE6F6FF), 2, 4);
    const CMask text = TextMask(c, "DejaVuSans-Bold.ttf", 62, "BOUNZEL", 200, 200, 2);
    STitleStyle st;
    st.top = Pal::White;
    st.bottom = Pal::Amber;
    st.glow = Pal::Magenta;
    st.outlineWidth = 3;
    st.glowRadius = 10;
    PaintTitleText(c, text, st);
    CImage8 img = c.Resolve();
    for (size_t i = 3; i < img.data.size(); i += 4) img.data[i] = 255;
    return img;
}

// The brand splash: the logo over a dark glow, fading at its edges into the start
// screen's colour (8, 10, 24), so the picture has no visible border.
CImage8 BrandSplash() {
    const int W = 480, H = 240;
    CCanvas c(W, H, 2);
    const SColour ground = Rgb(0x080A18);
    c.Paint([&](float x, float y) {
        const float dx = (x - W / 2.0f) / (W / 2.0f), dy = (y - H / 2.0f) / (H / 2.0f);
        const float r = std::sqrt(dx * dx + dy * dy);
        SColour col = Mix(Rgb(0x1B2A6A), ground, Smooth(0.0f, 1.0f, r));
        col = Mix(col, ground, Smooth(0.8f, 1.0f, std::max(std::fabs(dx), std::fabs(dy))));
        col.a = 1;
        return col;
    });
    const CMask text = TextMask(c, "DejaVuSans-Bold.ttf", 72, "BOUNZEL", W / 2.0f, 104, 3);
    STitleStyle st;
    st.outlineWidth = 3;
    st.glowRadius = 12;
    PaintTitleText(c, text, st);
    const CMask sub = TextMask(c, "DejaVuSans.ttf", 16, "a Varnhold game", W / 2.0f, 170, 2);
    PaintMask(c, sub, [](float, float, float) { return Rgb(0xA9C8FF); });
    for (int i = 0; i < 3; ++i) Ball(c, W / 2.0f - 30 + float(i) * 30, 200, 6, Hsv(190.0f + float(i) * 60.0f, 0.6f, 1.0f));
    CImage8 img = c.Resolve();
    CImage8 rgb(W, H, 3);
    for (int i = 0; i < W * H; ++i)
        for (int k = 0; k < 3; ++k) rgb.data[size_t(i) * 3 + k] = img.data[size_t(i) * 4 + k];
    // The outermost pixels are exactly the ground colour.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (x == 0 || y == 0 || x == W - 1 || y == H - 1) {
                uint8_t* p = rgb.At(x, y);
                p[0] = 8; p[1] = 10; p[2] = 24;
            }
    return rgb;
}

}  // namespace

void GenerateBrand(COutput& out) { out.Png("brand/splash.png", BrandSplash()); }

void GenerateBackgrounds(COutput& out) {
    SBackgroundStyle title;
    title.hue = 232;
    title.accentHue = 290;
    title.seed = 3;
    title.pattern = 3;
    title.brightness = 1.35f;
    out.Png("assets/system/background.png", Quantise(MakeBackground(title)));
    SBackgroundStyle game;
    game.hue = 222;
    game.accentHue = 190;
    game.seed = 11;
    game.pattern = 0;
    game.brightness = 1.25f;
    out.Png("assets/gamemode/background1.png", Quantise(MakeBackground(game)));
    SBackgroundStyle mini;
    mini.hue = 265;
    mini.accentHue = 320;
    mini.seed = 21;
    mini.pattern = 1;
    mini.brightness = 1.2f;
    out.Png("assets/minigames/back.png", Quantise(MakeBackground(mini)));
    out.Png("assets/minigames/slidepuzzle/puzimages/bounzel.png", PuzzlePicture());
}

}  // namespace AssetGen
