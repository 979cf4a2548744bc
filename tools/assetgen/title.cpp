// The title screen (logo, round menu buttons, slider, bobs' ball), the level select
// screen's buttons and the mini games' sprites.

#include <algorithm>
#include <cmath>

#include "generator.h"
#include "paint.h"

namespace AssetGen {
namespace {

// Centres "BOUNZEL" horizontally at 46% of the height, so the 150x38 logo puts it at (75, 17.48);
// the outline width scales with the font size, 22 / 24 ≈ 0.92 for that logo, while ss goes to the
// canvas and glow to the glow radius.
CImage8 Logo(int w, int h, float size, float spacing, int ss, float glow) {
    CCanvas c(w, h, ss);
    const CMask m = TextMask(c, "DejaVuSans-Bold.ttf", size, "BOUNZEL", float(w) / 2, float(h) * 0.46f, spacing);
    STitleStyle st;
    st.top = Pal::White;
    st.bottom = Rgb(0x3FC8FF);
    st.glow = Rgb(0x7A3CFF);
    st.outlineWidth = size / 24;
    st.glowRadius = glow;
    st.glowStrength = 0.9f;
    st.bevel = 1.4f;
    PaintTitleText(c, m, st);
    return c.Resolve();
}

CImage8 BigLogo() {
    const int W = 520, H = 170;
    CCanvas c(W, H, 2);
    // An orbit ring behind the letters, with balls riding on it.
    Sdf ring = [](float x, float y) {
        const float u = (x - 260) / 235, v = (y - 80) / 52;
        return (std::sqrt(u * u + v * v) - 1.0f) * 45.0f;
    };
    // The absolute value minus a width turns the ellipse into a band about 2.4 wide for the glow
    // and 2.6 for the fill, whose colour runs from magenta at x = 0 to cyan at x = 520.
    Glow(c, [&](float x, float y) { return std::fabs(ring(x, y)) - 1.2f; }, 8, Pal::Magenta, 0.55f);
    Fill(c, [&](float x, float y) { return std::fabs(ring(x, y)) - 1.3f; },
         [](float x, float, float) { return Mix(Pal::Magenta, Pal::Cyan, Clamp01(x / 520)); });
    // The letters come after the ring so they cover it where the two cross.
    const CMask m = TextMask(c, "DejaVuSans-Bold.ttf", 78, "BOUNZEL", 260, 80, 3);
    STitleStyle st;
    st.top = Pal::White;
    st.bottom = Rgb(0x3FC8FF);
    st.glow = Rgb(0x7A3CFF);
    st.outlineWidth = 4;
    st.glowRadius = 14;
    st.glowStrength = 0.95f;
    st.bevel = 1.5f;
    PaintTitleText(c, m, st);
    // Balls on the front of the orbit.
    const float angles[] = {3.3f, -0.15f, 1.95f};
    const float hues[] = {190, 300, 45};
    for (int i = 0; i < 3; ++i) {
        const float bx = 260 + std::cos(angles[i]) * 235, by = 80 + std::sin(angles[i]) * 52;
        const float r = 11 + float(i) * 2;
        Glow(c, [=](float x, float y) { return SdCircle(x, y, bx, by, r); }, 10, Hsv(hues[i], 0.8f, 1.0f), 0.6f);
        Ball(c, bx, by, r, Hsv(hues[i], 0.55f, 1.0f), 1.2f);
    }
    // The tagline.
    const CMask tag = TextMask(c, "DejaVuSans-Bold.ttf", 14, "BOUNCE  \xB7  REFLECT  \xB7  COLLECT", 260, 152, 3);
    // The tagline mask grown by 2 is painted first as a dark, mostly opaque plate, then the
    // letters on top; the other order would hide them.
    PaintMask(c, tag.Grown(2.0f), [](float, float, float) { return SColour(0.02f, 0.02f, 0.08f, 0.8f); });
    PaintMask(c, tag, [](float, float, float) { return Rgb(0xC9B8FF); });
    return c.Resolve();
}

// A round glossy menu button with a symbol and its word; frame 1 is the lit version
// shown while the pointer is over it.
CImage8 MenuButton(const std::string& word, const SColour& colour, const Sdf& symbol, bool hover) {
    // A 124 square with the disc of radius 56 centred leaves 6 units around it for the glow of
    // radius 6; hover brightens glow, body, rim and word glow and turns the symbol white.
    const int S = 124;
    CCanvas c(S, S, 3);
    const float cx = 62, cy = 62, R = 56;
    Glow(c, [=](float x, float y) { return SdCircle(x, y, cx, cy, R); }, 6, colour, hover ? 0.9f : 0.5f);
    Sdf disc = [=](float x, float y) { return SdCircle(x, y, cx, cy, R); };
    Fill(c, disc, [&](float x, float y, float d) {
        // t runs from 0 at the disc's top (y = 6) to 1 at its bottom (y = 118).
        const float t = (y - (cy - R)) / (2 * R);
        SColour col = Mix(Scale(colour, hover ? 0.75f : 0.5f), Scale(colour, hover ? 0.25f : 0.14f), t);
        col = Scale(col, 1.0f + 0.6f * Bevel(disc, x, y, 6));
        // Within 3.5 units of the edge the colour blends toward a lighter tint: d = -3.5 gives
        // weight 0, d = -1.5 and above the full 0.9.
        if (d > -3.5f) col = Mix(col, Mix(colour, Pal::White, hover ? 0.5f : 0.2f), Clamp01((d + 3.5f) / 2.0f) * 0.9f);
        return col;
    });
    // A thin translucent ring at radius 48, 8 units inside the edge.
    Fill(c, [=](float x, float y) { return std::fabs(SdCircle(x, y, cx, cy, R - 8)) - 0.6f; },
         SColour(colour.r, colour.g, colour.b, 0.5f));
    // Symbols are built in this canvas's coordinates around x = 62 in the upper half, leaving room
    // for the word at y = 92.
    Symbol(c, symbol, hover ? Pal::White : Mix(colour, Pal::White, 0.65f), 2.0f, 3.0f);
    const CMask m = TextMask(c, "DejaVuSans-Bold.ttf", 15, word, cx, 92, 1.5f);
    STitleStyle st;
    st.top = Pal::White;
    st.bottom = Mix(colour, Pal::White, 0.5f);
    st.glow = colour;
    st.glowRadius = hover ? 4 : 0;
    st.outlineWidth = 1.6f;
    PaintTitleText(c, m, st);
    // The gloss: a bright ellipse over the upper half.
    c.Paint([&](float x, float y) {
        const float u = (x - cx) / (R * 0.78f), v = (y - (cy - R * 0.52f)) / (R * 0.4f);
        const float e = u * u + v * v;
        if (e >= 1) return SColour(0, 0, 0, 0);
        return SColour(1, 1, 1, 0.22f * (1 - e) * Clamp01((cy - y) / 20.0f + 0.3f));
    });
    return c.Resolve();
}

Sdf PlaySymbol() {
    // x, y pairs of a triangle with corners (50, 30), (50, 70) and (80, 50), its distance offset
    // by 1.5 to round the corners.
    const std::vector<float> v = {50, 30, 50, 70, 80, 50};
    return [=](float x, float y) { return SdPolygon(x, y, v) - 1.5f; };
}

Sdf GearSymbol() {
    return [](float x, float y) {
        // Centred at (62, 48): the outer radius swings between 16.5 and 20.5 with the sine of
        // eight times the angle, and Smooth over -0.3..0.3 squares the swings into eight teeth;
        // the max with 6.5 - r cuts a hole of radius 6.5.
        const float dx = x - 62, dy = y - 48;
        const float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
        const float teeth = 16.5f + 4.0f * Smooth(-0.3f, 0.3f, std::sin(a * 8.0f));
        return std::max(r - teeth, 6.5f - r);
    };
}

Sdf TrophySymbol() {
    return [](float x, float y) {
        // A cup, two handles, a stem and a base.
        const float cup = std::max(SdCircle(x, y, 62, 34, 17), y - 48.0f);
        const float cupTop = std::max(cup, 24.0f - y);
        // Each handle is a ring of radius 6 and thickness 4, at x = 45 and 79, 17 units either
        // side of the cup.
        const float handles = std::min(std::fabs(SdCircle(x, y, 45, 38, 6)) - 2, std::fabs(SdCircle(x, y, 79, 38, 6)) - 2);
        const float stem = SdRoundBox(x, y, 62, 55, 3, 7, 1);
        const float base = SdRoundBox(x, y, 62, 64, 12, 3, 1.5f);
        return std::min({cupTop, handles, stem, base});
    };
}

Sdf PowerSymbol() {
    return [](float x, float y) {
        const float dx = x - 62, dy = y - 50;
        const float ring = std::fabs(std::hypot(dx, dy) - 17) - 3.5f;
        // gap is negative only where |dx| < 7.5 and dy < -4, a slot over the ring of radius 17 and
        // thickness 7; max with -gap removes that slot, and the bar from y = 26 to 48 stands in
        // it.
        const float gap = std::max(std::fabs(dx) - 7.5f, dy + 4.0f);  // open at the top
        const float arc = std::max(ring, -gap);
        const float bar = SdSegment(x, y, 62, 26, 62, 48) - 3.5f;
        return std::min(arc, bar);
    };
}

SSprite ButtonSprite(const std::string& word, const SColour& colour, const Sdf& symbol) {
    // One sequence named "button": frame 0 is the plain button and frame 1 the hover one, both
    // anchored at "50%".
    SSprite s;
    s.offsetX = s.offsetY = "50%";
    s.sequences.emplace_back();
    s.sequences.back().basename = "button";
    s.sequences.back().frames = {MenuButton(word, colour, symbol, false), MenuButton(word, colour, symbol, true)};
    return s;
}

CImage8 SliderScale() {
    CCanvas c(300, 16);
    // The track spans x 2 to 298, so ticks at 2 + i * 29.6 split it into ten equal parts: i = 1
    // gives 31.6, and i = 10 would land on 298.
    Sdf track = [](float x, float y) { return SdRoundBox(x, y, 150, 8, 148, 5.5f, 5.5f); };
    Glow(c, track, 3, Pal::Cyan, 0.35f);
    Fill(c, track, [&](float x, float y, float) {
        SColour col = Mix(Rgb(0x060A1C), Rgb(0x16244E), Clamp01((y - 2) / 12));
        // Here the bevel term is subtracted, where the knob and buttons add it.
        return Scale(col, 1.0f - 0.5f * Bevel(track, x, y, 2));
    });
    // Tick marks every tenth, and a gradient fill from quiet to loud.
    for (int i = 1; i < 10; ++i)
        Fill(c, CapsuleShape(2 + float(i) * 29.6f, 5.5f, 2 + float(i) * 29.6f, 10.5f, 0.35f), SColour(0.6f, 0.9f, 1.0f, 0.5f));
    // track + 0.5 is zero where track is -0.5, so the stroke sits half a unit off the track's own
    // edge.
    Stroke(c, [&](float x, float y) { return track(x, y) + 0.5f; }, 0.9f,
           SColour(0.25f, 0.85f, 1.0f, 0.9f));
    return c.Resolve();
}

CImage8 SliderKnob() {
    CCanvas c(24, 32);
    // Half-extents 9 and 13.5 leave 3 units on each side of the 24x32 canvas for the glow of
    // radius 3.
    Sdf knob = [](float x, float y) { return SdRoundBox(x, y, 12, 16, 9, 13.5f, 6); };
    Glow(c, knob, 3, Pal::Cyan, 0.6f);
    // A dark copy reaching 0.8 units past the knob's edge is filled before the body, leaving a
    // dark outline around it.
    Fill(c, [&](float x, float y) { return knob(x, y) - 0.8f; }, SColour(0.01f, 0.02f, 0.06f, 1));
    Fill(c, knob, [&](float x, float y, float) {
        SColour col = Mix(Rgb(0xE8FBFF), Rgb(0x3FA8E0), Clamp01((y - 3) / 26));
        return Scale(col, 1.0f + 0.5f * Bevel(knob, x, y, 2.5f));
    });
    // Three grip lines at y 12, 16 and 20, from x 8 to 16.
    for (float gy : {12.0f, 16.0f, 20.0f})
        Fill(c, CapsuleShape(8, gy, 16, gy, 0.6f), SColour(0.1f, 0.25f, 0.45f, 0.8f));
    return c.Resolve();
}

CImage8 LevelButton() {
    // A light glossy disc: the game prints the level number on it in black.
    CCanvas c(30, 30);
    // The dark disc of radius 14 goes under the lit one of radius 13, leaving a one-unit dark rim;
    // the highlight stroke at 12.2 lies inside the lit disc.
    Glow(c, [](float x, float y) { return SdCircle(x, y, 15, 15, 13.4f); }, 1.5f, Pal::Cyan, 0.5f);
    Fill(c, [](float x, float y) { return SdCircle(x, y, 15, 15, 14.0f); }, SColour(0.02f, 0.05f, 0.12f, 1));
    Fill(c, [](float x, float y) { return SdCircle(x, y, 15, 15, 13.0f); },
         [](float x, float y, float) {
             SColour col = ShadeSphere(x, y, 15, 15, 13.0f, Rgb(0xC8F2FF), 0.35f);
             // Flatter than a ball, so the number on it stays readable.
             return Mix(col, Rgb(0xB8E8FF), 0.45f);
         });
    Stroke(c, [](float x, float y) { return SdCircle(x, y, 15, 15, 12.2f); }, 0.8f, SColour(1, 1, 1, 0.6f));
    return c.Resolve();
}

CImage8 ArrowButton(bool right) {
    CCanvas c(48, 68);
    const float dir = right ? 0.0f : kPi;
    // Two thick segments meeting at (u, v) = (10, 0); negating u mirrors the chevron for the left
    // button, so the right one's tip is at (34, 34) and the left one's at (14, 34).
    Sdf chevron = [=](float x, float y) {
        float u = x - 24;
        if (!right) u = -u;
        const float v = y - 34;
        return std::min(SdSegment(u, v, -8, -22, 10, 0), SdSegment(u, v, 10, 0, -8, 22)) - 5.5f;
    };
    (void)dir;
    Glow(c, chevron, 5, Pal::Cyan, 0.7f);
    Symbol(c, chevron, Rgb(0x9FF4FF), 1.5f, 2.5f);
    return c.Resolve();
}

// The mini games.

CImage8 SkeetPill(bool gold) {
    // The capsule covers x 3 to 43 and y 4 to 22; its colour halves split at x = 23, the segment's
    // midpoint, where the faint seam is drawn.
    CCanvas c(46, 26);
    Sdf cap = CapsuleShape(12, 13, 34, 13, 9);
    Glow(c, cap, 4, gold ? Pal::Amber : Pal::Cyan, 0.6f);
    Fill(c, [&](float x, float y) { return cap(x, y) - 1.2f; }, SColour(0.01f, 0.02f, 0.06f, 1));
    Fill(c, cap, [&](float x, float y, float) {
        const SColour a = gold ? Rgb(0xFFF0B0) : Rgb(0xF4F8FF), b = gold ? Rgb(0xE8A018) : Rgb(0x2FD4F0);
        const SColour base = x < 23 ? a : b;
        // v goes from -1 at the top to 1 at the bottom; brightness falls from 1.05 at v = -1 to
        // 0.5 at v = 1, and the white streak peaks at v = -0.45 (y ≈ 9) and vanishes a third of a
        // unit of v either side.
        const float v = (y - 13) / 9;
        SColour col = Scale(base, 1.05f - 0.55f * Clamp01(v * 0.5f + 0.5f));
        return Mix(col, Pal::White, 0.65f * Clamp01(1.0f - std::fabs(v + 0.45f) * 3.0f));
    });
    Fill(c, CapsuleShape(23, 5, 23, 21, 0.5f), SColour(0, 0.1f, 0.2f, 0.4f));
    if (gold) {
        // Only the gold pill carries the "50", on its right half.
        const CMask m = TextMask(c, "DejaVuSans-Bold.ttf", 9, "50", 29, 13);
        PaintMask(c, m, [](float, float, float) { return Rgb(0x5A2A00); });
    }
    return c.Resolve();
}

CImage8 SpikeyBall() {
    CCanvas c(48, 48);
    Sdf spikes = [](float x, float y) { return SdStar(x, y, 24, 24, 11, 22.5f, 12, 0.1f); };
    // Glow and a dark copy one unit larger go under the metal spikes; the red ball of radius 13
    // then covers the middle, and the eyes are drawn on top.
    Glow(c, spikes, 4, Pal::Red, 0.45f);
    Fill(c, [&](float x, float y) { return spikes(x, y) - 1.0f; }, SColour(0.02f, 0, 0, 1));
    Fill(c, spikes, [&](float x, float y, float) { return Scale(Rgb(0x6A707E), 1.0f + 0.7f * Bevel(spikes, x, y, 2)); });
    Ball(c, 24, 24, 13, Rgb(0x8A1020), 1.0f, Rgb(0xFF6060));
    // A skull-ish warning: two eyes.
    Fill(c, [](float x, float y) { return std::min(SdCircle(x, y, 20, 22, 2.6f), SdCircle(x, y, 28, 22, 2.6f)); },
         Rgb(0xFFE040));
    return c.Resolve();
}

CImage8 GunFlame() {
    CCanvas c(56, 56, 2);
    c.Paint([](float x, float y) {
        // |cos 4a| to the 6th is 1 only at multiples of 45 degrees, so the reach is 27 there and
        // 27 * 0.55 ≈ 14.9 halfway between, making eight tongues.
        const float dx = x - 28, dy = y - 28, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
        const float spikes = 0.55f + 0.45f * std::pow(std::fabs(std::cos(a * 4.0f)), 6.0f);
        // v falls linearly from 1 at the centre to 0 at that reach; colour turns white as v goes
        // from 0.3 to 0.9, and alpha v^1.2 fades the tips.
        const float v = Clamp01(1.0f - r / (27.0f * spikes));
        if (v <= 0) return SColour(0, 0, 0, 0);
        SColour col = Mix(Rgb(0xFF8A2A), Pal::White, Smooth(0.3f, 0.9f, v));
        col.a = std::pow(v, 1.2f);
        return col;
    });
    return c.Resolve();
}

CImage8 Lamp(bool on) {
    const int S = 86;
    CCanvas c(S, S, 3);
    const float cx = 43, cy = 43;
    // Half-extents of 40 leave 3 units of the 86 canvas on each side; the glass of radius 30 sits
    // in its centre.
    Sdf bezel = [=](float x, float y) { return SdRoundBox(x, y, cx, cy, 40, 40, 16); };
    Fill(c, bezel, [&](float x, float y, float) {
        SColour col = Mix(Rgb(0x3A4058), Rgb(0x141826), Clamp01(y / 86));
        return Scale(col, 1.0f + 0.6f * Bevel(bezel, x, y, 4));
    });
    Sdf glass = [=](float x, float y) { return SdCircle(x, y, cx, cy, 30); };
    if (on) Glow(c, glass, 10, Pal::Yellow, 0.8f);
    Fill(c, glass, [&](float x, float y, float) {
        return ShadeSphere(x, y, cx, cy, 30, on ? Rgb(0xFFD84A) : Rgb(0x3A3020), on ? 1.2f : 0.6f,
                           on ? Rgb(0xFFFFC0) : Rgb(0x404860));
    });
    // Off: the filament is a ring of radius 8 around (43, 47), and the added max(0, 45 - y) raises
    // the distance above y = 45, so only the lower arc is drawn.
    if (on) {
        c.Paint([&](float x, float y) {
            // The overlay's alpha is 0.55 at the centre, falling as (1 - r)^2 to 0 at the glass
            // edge.
            const float r = std::hypot(x - cx, y - cy) / 30;
            if (r >= 1) return SColour(0, 0, 0, 0);
            return SColour(1, 1, 0.85f, 0.55f * (1 - r) * (1 - r));
        }, true);
    } else {
        // A filament, dark.
        Fill(c, [=](float x, float y) { return std::fabs(SdCircle(x, y, cx, cy + 4, 8)) - 1.0f + std::max(0.0f, cy + 2 - y); },
             SColour(0.35f, 0.28f, 0.18f, 0.9f));
    }
    return c.Resolve();
}

// A decorative crystal obelisk standing beside the lamps.
CImage8 Obelisk() {
    const int W = 110, H = 230;
    CCanvas c(W, H, 2);
    // x, y pairs symmetric about x = 55: apex (55, 8), shoulders at y = 44, foot at y = 196.
    const std::vector<float> body = {55, 8, 80, 44, 72, 196, 38, 196, 30, 44};
    Sdf b = [=](float x, float y) { return SdPolygon(x, y, body); };
    Glow(c, b, 14, Pal::Violet, 0.6f);
    Fill(c, b, [&](float x, float y, float) {
        const bool left = x < 55;
        const float t = y / float(H);
        SColour col = left ? Mix(Rgb(0xC8B0FF), Rgb(0x4A2A9A), t) : Mix(Rgb(0x7A50E0), Rgb(0x1E0E4A), t);
        // Glowing runes down the middle.
        const float band = std::fabs(x - 55);
        // Runes fill the strip within 2.5 of the centre line where sin(0.35 y) > 0.2, dashes
        // repeating every 2π / 0.35 ≈ 18 units.
        if (band < 2.5f && std::sin(y * 0.35f) > 0.2f) col = Mix(col, Pal::Cyan, 0.85f);
        return Scale(col, 1.0f + 0.4f * Bevel(b, x, y, 3));
    });
    // The base spans y 194 to 218 and x 13 to 97, so (y - 194) / 24 runs 0 to 1 over it; drawn
    // after the body, it covers the foot at y = 196.
    Sdf base = [](float x, float y) { return SdRoundBox(x, y, 55, 206, 42, 12, 4); };
    Fill(c, base, [&](float x, float y, float) {
        return Scale(Mix(Rgb(0x4A5068), Rgb(0x1A1E2C), (y - 194) / 24), 1.0f + 0.6f * Bevel(base, x, y, 3));
    });
    // The ball at y = 14 with radius 9 covers the apex at y = 8.
    Ball(c, 55, 6 + 8, 9, Rgb(0x9FF4FF), 1.2f);
    return c.Resolve();
}

// A sparse "extra life" picture for the reward display: a heart outline and "1UP",
// one bob per lit pixel, 55x25.
CImage8 ExtraLife3D() {
    // Only outline and glyph pixels are written; every other pixel keeps what the image was
    // created with.
    CImage8 img(55, 25, 3);
    Sdf heart = HeartShape(12, 12.5f, 21);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 55; ++x) {
            // Sampling at pixel centres and keeping distances between -1 and 0 lights a band one
            // pixel deep along the heart's edge.
            const float d = heart(float(x) + 0.5f, float(y) + 0.5f);
            if (d < 0 && d > -1.0f) {
                uint8_t* p = img.At(x, y);
                p[0] = 255; p[1] = 60; p[2] = 110;
            }
        }
    // "1UP" in a 5x7 pixel font, strokes one pixel wide.
    const char* glyphs[3][7] = {{"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
                                {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
                                {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}};
    for (int g = 0; g < 3; ++g)
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 5; ++k)
                if (glyphs[g][r][k] == '#') {
                    // Letters start at x = 28, 36 and 44, leaving three columns between five-wide
                    // glyphs, and fill rows 9 to 15; the last ends at x = 48, inside the width of
                    // 55.
                    uint8_t* p = img.At(28 + g * 8 + k, 9 + r);
                    p[0] = 255; p[1] = 230; p[2] = 80;
                }
    return img;
}

}  // namespace

void GenerateTitle(COutput& out) {
    out.Sprite("assets/titlemode/ball.sprite", SSprite::Centred(BallSprite(20, 7.6f, Rgb(0xB8D4FF))));
    out.Sprite("assets/titlemode/minilogo.sprite", SSprite(BigLogo(), "50%", "0"));
    // The small logo passes ss = 3 and glow radius 3.5 and anchors at "100%", "0", where the big
    // logo uses "50%", "0".
    out.Sprite("assets/titlemode/miniminilogo.sprite", SSprite(Logo(150, 38, 22, 1.0f, 3, 3.5f), "100%", "0"));
    out.Sprite("assets/titlemode/sliderscale.sprite", SSprite(SliderScale()));
    out.Sprite("assets/titlemode/sliderbutton.sprite", SSprite::Centred(SliderKnob()));
    out.Sprite("assets/titlemode/playbutton.sprite", ButtonSprite("PLAY", Rgb(0x2FE07A), PlaySymbol()));
    out.Sprite("assets/titlemode/optionsbutton.sprite", ButtonSprite("OPTIONS", Rgb(0x3FA8FF), GearSymbol()));
    out.Sprite("assets/titlemode/scoresbutton.sprite", ButtonSprite("SCORES", Rgb(0xFFB22E), TrophySymbol()));
    out.Sprite("assets/titlemode/quitbutton.sprite", ButtonSprite("QUIT", Rgb(0xFF4A5A), PowerSymbol()));

    // The level button keeps the default offsets, while the arrows are centred.
    out.Sprite("assets/levelselect/levelbutton1.sprite", SSprite(LevelButton()));
    out.Sprite("assets/levelselect/leftbutton.sprite", SSprite::Centred(ArrowButton(false)));
    out.Sprite("assets/levelselect/rightbutton.sprite", SSprite::Centred(ArrowButton(true)));
}

void GenerateMiniGames(COutput& out) {
    const std::string skeet = "assets/minigames/skeetshoot/";
    out.Sprite(skeet + "pill.sprite", SSprite::Centred(SkeetPill(false)));
    out.Sprite(skeet + "pill2.sprite", SSprite::Centred(SkeetPill(true)));
    out.Sprite(skeet + "spikeyball.sprite", SSprite::Centred(SpikeyBall()));
    out.Sprite(skeet + "glow.sprite", SSprite::Centred(GlowSprite(6, Pal::White, 1.3f)));
    out.Sprite(skeet + "gunflame.sprite", SSprite::Centred(GunFlame()));

    out.Sprite("assets/minigames/slidepuzzle/ball.sprite", SSprite::Centred(BallSprite(16, 6.0f, Rgb(0xFF6A9A))));
    out.Png("assets/minigames/slidepuzzle/extralife3d.png", ExtraLife3D());

    const std::string dureza = "assets/minigames/dureza/";
    out.Sprite(dureza + "buttonoff.sprite", SSprite::Centred(Lamp(false)));
    out.Sprite(dureza + "buttonon.sprite", SSprite::Centred(Lamp(true)));
    out.Sprite(dureza + "dureza.sprite", SSprite::Centred(Obelisk()));
    out.Sprite(dureza + "ball.sprite", SSprite::Centred(BallSprite(16, 6.0f, Rgb(0xFFD84A))));
    // The same picture is rebuilt here and written again for the dureza folder.
    out.Png(dureza + "extralife3d.png", ExtraLife3D());
}

}  // namespace AssetGen
