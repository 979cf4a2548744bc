// The tile sprites of the play field: one 20x20 sprite per cell kind, each carrying the
// keyword that tells the level which behaviour the cell has. Every kind is told apart by
// its shape and symbol, not by colour alone.

#include <algorithm>
#include <cmath>

#include "generator.h"
#include "paint.h"

namespace AssetGen {
namespace {

constexpr int T = 20;
const char* kTileDir = "assets/gamemode/tile sprites/";

std::string GameFrame(const std::string& controller, int points = -1) {
    std::string t = "game=\r\n{\r\n\tcontroller= " + controller + "\r\n";
    if (points >= 0) t += "\tpoints= " + std::to_string(points) + "\r\n";
    return t + "}\r\n";
}

void Tile(COutput& out, const std::string& name, SSprite sprite, const std::string& controller, int points = -1) {
    if (!controller.empty()) sprite.extra = GameFrame(controller, points);
    out.Sprite(kTileDir + name + ".sprite", sprite);
}

// ---- blocks ------------------------------------------------------------------------

// A full-cell bevelled block; the material gives the colour of each point.
CImage8 Block(const std::function<SColour(float, float)>& material, float bevelWidth = 2.6f) {
    CCanvas c(T, T);
    Sdf box = [](float x, float y) { return SdRoundBox(x, y, 10, 10, 10, 10, 0.0f); };
    c.Paint([&](float x, float y) {
        SColour m = material(x, y);
        const float b = Bevel(box, x, y, bevelWidth);
        m = Scale(m, 1.0f + 0.75f * b);
        // A dark rim on the outermost half pixel keeps neighbouring blocks apart.
        const float edge = std::min({x, y, float(T) - x, float(T) - y});
        if (edge < 0.55f) m = Scale(m, 0.45f);
        m.a = 1.0f;
        return m;
    });
    return c.Resolve();
}

void Blocks(COutput& out) {
    // 1: riveted steel.
    auto steel = [](float x, float y) {
        const float brushed = Fbm(x * 0.15f, y * 2.5f, 11, 3);
        SColour m = Mix(Rgb(0x5B6A86), Rgb(0x8A9BB8), brushed);
        for (float rx : {4.0f, 16.0f})
            for (float ry : {4.0f, 16.0f}) {
                const float d = std::hypot(x - rx, y - ry);
                if (d < 1.6f) m = Mix(Rgb(0xDDE6F5), Rgb(0x3A4458), Clamp01((x - rx + y - ry) / 3.0f + 0.5f));
            }
        return m;
    };
    // 2: bricks.
    auto brick = [](float x, float y) {
        const int row = int(y / 5.0f);
        const float off = (row % 2) ? 5.0f : 0.0f;
        const float bx = std::fmod(x + off, 10.0f), by = std::fmod(y, 5.0f);
        const bool mortar = bx < 0.9f || by < 0.9f;
        const float n = Fbm(x * 0.6f, y * 0.6f, 23, 3);
        if (mortar) return Mix(Rgb(0x2A1A1A), Rgb(0x3A2828), n);
        const float shade = 1.0f - 0.25f * Clamp01((by - 1.0f) / 4.0f);
        return Scale(Mix(Rgb(0xA8442E), Rgb(0xD2674A), n), shade);
    };
    // 3: violet crystal with a raised diamond.
    auto crystal = [](float x, float y) {
        const float d = std::fabs(x - 10) + std::fabs(y - 10);
        SColour m = Mix(Rgb(0x4B2A8C), Rgb(0x7A4FD0), Fbm(x * 0.3f, y * 0.3f, 31, 2));
        if (d < 6.5f) {
            // Facets lit from the upper left.
            const bool lit = (x - 10) + (y - 10) < 0;
            m = lit ? Mix(m, Rgb(0xD9C6FF), 0.55f) : Scale(m, 0.75f);
            if (d > 5.6f) m = Rgb(0x2A1450);
        }
        return m;
    };
    // 4: green circuit board with traces and pads.
    auto circuit = [](float x, float y) {
        SColour m = Mix(Rgb(0x0E3B24), Rgb(0x16583A), Fbm(x * 0.4f, y * 0.4f, 41, 2));
        const float t1 = std::fabs(y - 6.5f), t2 = std::fabs(x - 13.5f), t3 = std::fabs((x - y) - 0.0f) / 1.414f;
        const bool trace = (t1 < 0.6f && x > 3 && x < 13.5f) || (t2 < 0.6f && y > 6.5f && y < 17) ||
                           (t3 < 0.6f && x > 4 && x < 9);
        if (trace) m = Rgb(0x7CFF9F);
        for (auto p : {std::pair<float, float>{3.5f, 6.5f}, {13.5f, 17.0f}, {4.5f, 14.5f}})
            if (std::hypot(x - p.first, y - p.second) < 1.4f) m = Rgb(0xF4D46A);
        return m;
    };
    // 5: gold plate with an engraved square.
    auto gold = [](float x, float y) {
        SColour m = Mix(Rgb(0xB07A18), Rgb(0xF2C650), Clamp01(1.0f - (x + y) / 40.0f + 0.25f * Fbm(x, y * 0.2f, 51, 2)));
        const float d = std::max(std::fabs(x - 10), std::fabs(y - 10));
        if (d > 4.6f && d < 5.6f) m = (x + y < 20) ? Rgb(0x7A4E0A) : Rgb(0xFFF0B0);
        return m;
    };
    // 6: midnight panel with a cyan neon inset.
    auto neon = [](float x, float y) {
        SColour m = Mix(Rgb(0x101A3C), Rgb(0x1C2A5C), Fbm(x * 0.3f, y * 0.3f, 61, 2));
        const float d = std::max(std::fabs(x - 10), std::fabs(y - 10));
        const float line = std::fabs(d - 5.2f);
        if (line < 1.6f) m = Mix(m, Pal::Cyan, Clamp01(1.0f - line / 1.6f) * 0.9f);
        if (line < 0.45f) m = Rgb(0xDFFBFF);
        return m;
    };
    const std::function<SColour(float, float)> looks[] = {steel, brick, crystal, circuit, gold, neon};
    for (int i = 0; i < 6; ++i) {
        SSprite s(Block(looks[i]));
        s.opaque = true;
        Tile(out, "block" + std::to_string(i + 1), s, "block");
    }
}

// ---- mirrors -----------------------------------------------------------------------

// A placeable mirror: a glossy silver-blue glass bar corner to corner on a clear cell.
// "a" runs from top left to bottom right, "b" from bottom left to top right.
CImage8 Mirror(bool a, bool cracked) {
    CCanvas c(T, T);
    const float x0 = 2.2f, x1 = 17.8f;
    const float ya = a ? 2.2f : 17.8f, yb = a ? 17.8f : 2.2f;
    Sdf bar = CapsuleShape(x0, ya, x1, yb, 1.9f);
    Glow(c, bar, 3.5f, Pal::Cyan, 0.45f);
    Fill(c, [&](float x, float y) { return bar(x, y) - 0.8f; }, SColour(0.02f, 0.05f, 0.12f, 0.9f));
    // Glass: bright along the lit side of the bar, deeper blue on the other.
    const float nx = a ? 0.7071f : -0.7071f, ny = -0.7071f;  // normal towards the upper side
    Fill(c, bar, [&](float x, float y, float) {
        const float side = (x - 10) * nx + (y - 10) * ny;  // -1.9 .. 1.9 across the bar
        const float t = Clamp01(side / 3.8f + 0.5f);
        SColour col = Mix(Rgb(0x3C6FC0), Rgb(0xF2FBFF), t);
        if (std::fabs(side - 0.9f) < 0.35f) col = Pal::White;
        return col;
    });
    if (cracked) {
        // Breaks across the bar with dark chips, and a duller glass.
        for (float u : {0.3f, 0.58f, 0.8f}) {
            const float cx = x0 + (x1 - x0) * u, cy = ya + (yb - ya) * u;
            Fill(c, CapsuleShape(cx - 2.4f * nx, cy - 2.4f * ny, cx + 2.2f * nx + 0.6f, cy + 2.2f * ny, 0.35f),
                 SColour(0.05f, 0.02f, 0.02f, 0.95f));
        }
        Fill(c, bar, SColour(0.25f, 0.1f, 0.1f, 0.25f));
    }
    return c.Resolve();
}

// A fixed mirror: a riveted steel mount with an amber mirror bar that cannot be moved.
CImage8 FixedMirror(bool a) {
    CCanvas c(T, T);
    Sdf plate = [](float x, float y) { return SdRoundBox(x, y, 10, 10, 9.3f, 9.3f, 2.5f); };
    Fill(c, plate, [&](float x, float y, float) {
        SColour m = Mix(Rgb(0x39404F), Rgb(0x1B1F29), Clamp01(y / 20.0f));
        m = Scale(m, 1.0f + 0.7f * Bevel(plate, x, y, 1.8f));
        return m;
    });
    for (float rx : {3.4f, 16.6f})
        for (float ry : {3.4f, 16.6f}) {
            // The bolts sit in the two corners the bar does not reach.
            const bool onBar = a ? ((rx < 10) == (ry < 10)) : ((rx < 10) != (ry < 10));
            if (onBar) continue;
            Ball(c, rx, ry, 1.4f, Rgb(0xB8C2D6), 0.6f);
        }
    const float ya = a ? 2.6f : 17.4f, yb = a ? 17.4f : 2.6f;
    Sdf bar = CapsuleShape(2.6f, ya, 17.4f, yb, 2.2f);
    const float nx = a ? 0.7071f : -0.7071f, ny = -0.7071f;
    Fill(c, [&](float x, float y) { return bar(x, y) - 0.7f; }, SColour(0.02f, 0.02f, 0.02f, 0.95f));
    Fill(c, bar, [&](float x, float y, float) {
        const float side = (x - 10) * nx + (y - 10) * ny;
        const float t = Clamp01(side / 4.4f + 0.5f);
        SColour col = Mix(Rgb(0x9A5A08), Rgb(0xFFF1B8), t);
        if (std::fabs(side - 1.0f) < 0.35f) col = Pal::White;
        return col;
    });
    return c.Resolve();
}

// ---- plates with symbols -------------------------------------------------------------

CImage8 PlateSymbol(const SColour& body, const SColour& rim, const Sdf& symbol, const SColour& symbolColour) {
    CCanvas c(T, T);
    Plate(c, body, rim);
    Symbol(c, symbol, symbolColour, 0.9f);
    return c.Resolve();
}

// A circular arrow: an arc of about 280 degrees with a head at its end.
Sdf TurnArrow(bool clockwise) {
    return [=](float x, float y) {
        float u = x - 10, v = y - 10;
        if (!clockwise) u = -u;
        const float r = 5.4f;
        const float ang = std::atan2(v, u);  // -pi..pi, 0 = right, pi/2 = down
        // The arc leaves a gap at the top right, where the head points into it.
        const float start = -kPi * 0.35f, span = kPi * 1.55f;
        float a = ang - start;
        while (a < 0) a += 2 * kPi;
        float ring = std::fabs(std::hypot(u, v) - r) - 1.25f;
        if (a > span) {
            // Outside the arc: distance to its end caps.
            const float e1x = r * std::cos(start), e1y = r * std::sin(start);
            const float d1 = std::hypot(u - e1x, v - e1y) - 1.25f;
            ring = d1;
        }
        // The head at the arc's start, pointing along the direction of travel.
        const float hx = r * std::cos(start), hy = r * std::sin(start);
        const float tx = -std::sin(start), ty = std::cos(start);  // tangent (clockwise on screen)
        const std::vector<float> head = {hx - tx * 0.2f + (hx / r) * 3.2f, hy - ty * 0.2f + (hy / r) * 3.2f,
                                         hx - tx * 0.2f - (hx / r) * 3.2f, hy - ty * 0.2f - (hy / r) * 3.2f,
                                         hx - tx * 4.2f, hy - ty * 4.2f};
        return std::min(ring, SdPolygon(u, v, head));
    };
}

Sdf Bolt() {
    const std::vector<float> v = {11.8f, 2.5f, 5.0f, 11.2f, 9.3f, 11.2f, 7.6f, 17.5f, 15.0f, 8.4f, 10.6f, 8.4f};
    return [=](float x, float y) { return SdPolygon(x, y, v); };
}

Sdf Hourglass() {
    const std::vector<float> top = {5.0f, 4.0f, 15.0f, 4.0f, 10.6f, 10.0f, 9.4f, 10.0f};
    const std::vector<float> bot = {9.4f, 10.0f, 10.6f, 10.0f, 15.0f, 16.0f, 5.0f, 16.0f};
    return [=](float x, float y) {
        float d = std::min(SdPolygon(x, y, top), SdPolygon(x, y, bot));
        d = std::min(d, SdRoundBox(x, y, 10, 3.6f, 5.8f, 0.9f, 0.4f));
        d = std::min(d, SdRoundBox(x, y, 10, 16.4f, 5.8f, 0.9f, 0.4f));
        return d;
    };
}

// A question mark from the bold face, as a mask painted through Symbol's look.
CImage8 RandomTile() {
    CCanvas c(T, T);
    Plate(c, Rgb(0x3A1D6E), Pal::Violet);
    const CMask m = TextMask(c, "DejaVuSans-Bold.ttf", 15.5f, "?", 10.2f, 10.3f);
    const CMask outline = m.Grown(0.9f * float(c.SS()));
    PaintMask(c, outline, [](float, float, float) { return SColour(0.01f, 0.01f, 0.04f, 0.9f); });
    PaintMask(c, m, [](float, float y, float) {
        return Mix(Rgb(0xFFFFFF), Rgb(0xE4B8FF), Clamp01((y - 4) / 12.0f));
    });
    return c.Resolve();
}

CImage8 Mine() {
    CCanvas c(T, T);
    Sdf spikes = [](float x, float y) { return SdStar(x, y, 10, 10, 4.5f, 9.2f, 8, 0.2f); };
    Glow(c, spikes, 2.0f, Pal::Red, 0.35f);
    Fill(c, spikes, [&](float x, float y, float) {
        return Scale(Rgb(0x4A4F5C), 1.0f + 0.6f * Bevel(spikes, x, y, 1.2f));
    });
    Ball(c, 10, 10, 5.6f, Rgb(0x23262E), 0.7f, Rgb(0xFF5050));
    // A red warning light.
    Fill(c, [](float x, float y) { return SdCircle(x, y, 10, 10, 2.0f); },
         [](float x, float y, float) { return ShadeSphere(x, y, 10, 10, 2.0f, Rgb(0xFF2A2A), 1.2f); });
    return c.Resolve();
}

CImage8 Pill(bool fifty) {
    CCanvas c(T, T);
    if (!fifty) {
        Sdf cap = CapsuleShape(5.6f, 10, 14.4f, 10, 3.7f);
        Glow(c, cap, 3.0f, Pal::Cyan, 0.4f);
        Fill(c, [&](float x, float y) { return cap(x, y) - 0.7f; }, SColour(0.01f, 0.02f, 0.06f, 0.9f));
        Fill(c, cap, [&](float x, float y, float) {
            const SColour base = x < 10 ? Rgb(0xF4F8FF) : Rgb(0x2FD4F0);
            // Shade as a cylinder lying along x.
            const float v = (y - 10) / 3.7f;
            const SColour col = Scale(base, 1.05f - 0.55f * Clamp01(v * 0.5f + 0.5f));
            return Mix(col, Pal::White, 0.6f * Clamp01(1.0f - std::fabs(v + 0.45f) * 3.0f));
        });
        Fill(c, [](float x, float y) { return std::fabs(x - 10) - 0.35f + std::max(0.0f, std::fabs(y - 10) - 3.5f); },
             SColour(0.05f, 0.3f, 0.4f, 0.7f));
    } else {
        // The big pill: a faceted golden gem, diamond-shaped, with a sparkle.
        const std::vector<float> gem = {10, 1.8f, 17.6f, 10, 10, 18.2f, 2.4f, 10};
        Sdf g = [=](float x, float y) { return SdPolygon(x, y, gem); };
        Glow(c, g, 3.0f, Pal::Amber, 0.5f);
        Fill(c, [&](float x, float y) { return g(x, y) - 0.7f; }, SColour(0.05f, 0.02f, 0.0f, 0.9f));
        Fill(c, g, [](float x, float y, float) {
            const bool left = x < 10, top = y < 10;
            SColour col = top ? (left ? Rgb(0xFFF3B0) : Rgb(0xFFC93C)) : (left ? Rgb(0xE09A18) : Rgb(0x9A5A06));
            const float inner = std::fabs(x - 10) + std::fabs(y - 10);
            if (inner < 3.6f) col = Mix(col, Rgb(0xFFE27A), 0.6f);
            return col;
        });
        Sdf sparkle = [](float x, float y) { return SdStar(x, y, 7.0f, 6.5f, 0.5f, 3.0f, 4, 0.0f); };
        Fill(c, sparkle, Pal::White);
    }
    return c.Resolve();
}

CImage8 Transporter(int frame, int frames) {
    CCanvas c(T, T);
    const float phase = float(frame) / float(frames) * 2 * kPi;
    Sdf ring = [](float x, float y) { return std::fabs(SdCircle(x, y, 10, 10, 7.6f)) - 1.4f; };
    Glow(c, [](float x, float y) { return SdCircle(x, y, 10, 10, 9.0f); }, 1.0f, Pal::Violet, 0.3f);
    // The portal's inside: a swirl of violet and cyan turning with the frames.
    Fill(c, [](float x, float y) { return SdCircle(x, y, 10, 10, 7.0f); }, [&](float x, float y, float) {
        const float dx = x - 10, dy = y - 10, r = std::hypot(dx, dy) / 7.0f;
        const float a = std::atan2(dy, dx);
        const float swirl = 0.5f + 0.5f * std::sin(3.0f * a + r * 7.0f - phase);
        SColour col = Mix(Rgb(0x10062A), Mix(Pal::Violet, Pal::Cyan, r), swirl * (0.35f + 0.65f * r));
        col = Mix(col, Pal::White, Clamp01(1.0f - r * 3.0f) * 0.9f);
        return col;
    });
    Fill(c, ring, [&](float x, float y, float) {
        return Scale(Rgb(0xB9A6FF), 1.0f + 0.6f * Bevel(ring, x, y, 1.2f));
    });
    // Four small lights around the ring.
    for (int i = 0; i < 4; ++i) {
        const float a = phase * 0.25f + float(i) * kPi / 2;
        Ball(c, 10 + std::cos(a) * 7.6f, 10 + std::sin(a) * 7.6f, 1.0f, Pal::Cyan, 1.0f);
    }
    return c.Resolve();
}

CImage8 Explosive() {
    CCanvas c(T, T);
    Sdf box = [](float x, float y) { return SdRoundBox(x, y, 10, 10, 9.3f, 9.3f, 2.0f); };
    Fill(c, box, [&](float x, float y, float d) {
        // Hazard stripes on the rim, a red crate in the middle.
        SColour col;
        if (d > -2.6f) col = (int(std::floor((x + y) / 2.6f)) % 2) ? Rgb(0x1A1A1A) : Rgb(0xFFC629);
        else col = Mix(Rgb(0xE8402A), Rgb(0x8E1B10), Clamp01(y / 20.0f));
        return Scale(col, 1.0f + 0.6f * Bevel(box, x, y, 1.5f));
    });
    // A bold exclamation mark.
    Sdf mark = Union(CapsuleShape(10, 6.3f, 10, 10.6f, 1.35f),
                     [](float x, float y) { return SdCircle(x, y, 10, 13.8f, 1.45f); });
    Symbol(c, mark, Rgb(0xFFF6D8), 0.8f);
    return c.Resolve();
}

CImage8 ShieldTile(bool weak) {
    CCanvas c(T, T);
    Sdf sh = ShieldShape(10, 10.2f, 14.5f, 17.0f);
    if (!weak) {
        Glow(c, sh, 2.5f, Pal::Cyan, 0.35f);
        Symbol(c, sh, Rgb(0x5F8FD8), 0.9f, 1.8f);
        // A bright chevron emblem.
        Sdf chevron = [](float x, float y) {
            const std::vector<float> v = {5.6f, 7.0f, 10, 11.0f, 14.4f, 7.0f, 14.4f, 9.6f, 10, 13.6f, 5.6f, 9.6f};
            return SdPolygon(x, y, v);
        };
        Symbol(c, chevron, Rgb(0xEAF4FF), 0.0f, 0.8f);
    } else {
        // The weak shield is the same shape, hollow and broken: a dashed, pale outline
        // over a faint fill, so it reads as "about to go".
        Fill(c, sh, SColour(0.45f, 0.7f, 1.0f, 0.18f));
        Fill(c, [&](float x, float y) {
                 const float ring = std::fabs(sh(x, y) + 0.9f) - 0.8f;
                 const float a = std::atan2(y - 10, x - 10);
                 const float dash = std::sin(a * 7.0f) > -0.15f ? 0.0f : 10.0f;
                 return ring + dash;
             },
             [](float, float y, float) { return Mix(Rgb(0xDDEEFF), Rgb(0x7FA8E8), Clamp01(y / 20.0f)); });
        Fill(c, CapsuleShape(7.5f, 5.5f, 11.0f, 12.5f, 0.35f), SColour(0.85f, 0.93f, 1.0f, 0.8f));
        Fill(c, CapsuleShape(11.0f, 12.5f, 9.0f, 15.5f, 0.35f), SColour(0.85f, 0.93f, 1.0f, 0.8f));
    }
    return c.Resolve();
}

CImage8 Slime(int frame, int frames) {
    CCanvas c(T, T);
    const float ph = float(frame) / float(frames) * 2 * kPi;
    // A wobbling goo square that nearly fills the cell, so neighbouring slime merges.
    Sdf goo = [=](float x, float y) {
        const float wob = 0.55f * std::sin(x * 0.9f + ph) + 0.45f * std::sin(y * 1.1f - ph * 2.0f);
        return SdRoundBox(x, y, 10, 10, 9.4f, 9.4f, 4.0f) + wob * 0.45f;
    };
    Fill(c, goo, [&](float x, float y, float d) {
        const float n = Fbm(x * 0.25f + std::cos(ph) * 0.8f, y * 0.25f + std::sin(ph) * 0.8f, 71, 3);
        SColour col = Mix(Rgb(0x1F7A12), Rgb(0x7BEA2E), n);
        col = Scale(col, 1.0f + 0.7f * Bevel(goo, x, y, 2.0f));
        if (d > -0.9f) col = Mix(col, Rgb(0xC8FF7A), 0.5f);
        col.a = 0.93f;
        return col;
    });
    // Bubbles rising and popping through the loop.
    for (int i = 0; i < 4; ++i) {
        const float u = std::fmod(float(frame) / float(frames) + float(i) * 0.25f, 1.0f);
        const float bx = 4.5f + float((i * 7) % 11), by = 16.5f - u * 12.0f;
        const float r = 0.8f + 1.3f * std::sin(u * kPi);
        Fill(c, [=](float x, float y) { return std::fabs(SdCircle(x, y, bx, by, r)) - 0.35f; },
             SColour(0.85f, 1.0f, 0.7f, 0.85f));
        Fill(c, [=](float x, float y) { return SdCircle(x, y, bx - r * 0.35f, by - r * 0.35f, r * 0.3f); },
             SColour(1, 1, 1, 0.9f));
    }
    return c.Resolve();
}

CImage8 Ice() {
    CCanvas c(T, T);
    Sdf box = [](float x, float y) { return SdRoundBox(x, y, 10, 10, 9.6f, 9.6f, 1.6f); };
    Fill(c, box, [&](float x, float y, float) {
        SColour col = Mix(Rgb(0xCFF4FF), Rgb(0x5FB4E8), Clamp01((x + y) / 40.0f + 0.3f * Fbm(x * 0.3f, y * 0.3f, 81, 3)));
        col = Scale(col, 1.0f + 0.5f * Bevel(box, x, y, 2.4f));
        col.a = 0.9f;
        return col;
    });
    // Frost cracks and a snowflake in the middle.
    for (int i = 0; i < 3; ++i) {
        const float a = float(i) * kPi / 3;
        const float dx = std::cos(a) * 5.5f, dy = std::sin(a) * 5.5f;
        Fill(c, CapsuleShape(10 - dx, 10 - dy, 10 + dx, 10 + dy, 0.55f), SColour(1, 1, 1, 0.95f));
        for (float s : {-1.0f, 1.0f}) {
            const float ex = 10 + dx * 0.6f * s, ey = 10 + dy * 0.6f * s;
            const float px = -std::sin(a) * 1.6f, py = std::cos(a) * 1.6f;
            Fill(c, CapsuleShape(ex, ey, ex + dx * 0.25f * s + px, ey + dy * 0.25f * s + py, 0.4f), SColour(1, 1, 1, 0.9f));
            Fill(c, CapsuleShape(ex, ey, ex + dx * 0.25f * s - px, ey + dy * 0.25f * s - py, 0.4f), SColour(1, 1, 1, 0.9f));
        }
    }
    Fill(c, CapsuleShape(3.2f, 3.0f, 7.0f, 3.0f, 0.6f), SColour(1, 1, 1, 0.8f));
    return c.Resolve();
}

CImage8 Fire(int frame, int frames) {
    CCanvas c(T, T);
    const float t = float(frame) / float(frames);
    c.Paint([&](float x, float y) {
        // Flames: noise scrolling upwards bends the body sideways and cuts it into
        // tongues; the body narrows and cools towards the top of the cell.
        const float v = Clamp01((19.5f - y) / 18.5f);  // 0 at the bottom, 1 at the top
        // Noise that repeats every 4 units upwards scrolls by exactly one period over
        // the frames, so the last frame leads back into the first.
        auto field = [&](float ox, float oy, uint32_t seed) {
            return FbmPeriodicY(x * 0.3f + ox, y * 0.4f + oy + t * 8.0f, 8, seed, 3);
        };
        const float bend = field(3.0f, 0.0f, 91) - 0.5f;
        const float tongues = field(0.0f, 7.0f, 97);
        const float u = (x - 10.0f) / 7.5f + bend * 1.3f * v;
        const float body = (1.0f - std::pow(std::fabs(u), 1.3f)) * (0.85f - v);
        // Standing tongues that sway, so every frame has flames reaching up.
        const float sway = 0.5f + 0.5f * std::sin(x * 0.95f + 1.6f * std::sin(t * 2 * kPi + x * 0.3f));
        const float shape = body * 1.9f + (tongues - 0.5f) * 1.3f * (0.2f + v) + (sway - 0.5f) * 0.7f * v - 0.14f;
        if (shape <= 0) return SColour(0, 0, 0, 0);
        const float heat = Clamp01(shape * 1.3f) * (1.0f - 0.35f * v);
        SColour col = heat < 0.3f ? Mix(Rgb(0x9A1206), Rgb(0xFF5A10), heat / 0.3f)
                      : heat < 0.65f ? Mix(Rgb(0xFF5A10), Rgb(0xFFC23A), (heat - 0.3f) / 0.35f)
                                     : Mix(Rgb(0xFFC23A), Rgb(0xFFF6D0), (heat - 0.65f) / 0.35f);
        col.a = Clamp01(shape * 5.0f);
        return col;
    });
    // Coals at the bottom.
    Fill(c, [](float x, float y) { return SdRoundBox(x, y, 10, 18.6f, 8.0f, 1.2f, 1.2f); },
         [](float x, float y, float) {
             return Mix(Rgb(0x3A0A04), Rgb(0xFF6A1A), Fbm(x * 0.6f, y * 0.6f, 95, 2));
         });
    return c.Resolve();
}

CImage8 ExtraLifeTile() {
    CCanvas c(T, T);
    Plate(c, Rgb(0x4A0E2C), Pal::Magenta);
    Sdf heart = HeartShape(10, 10.6f, 12.5f);
    Symbol(c, heart, Rgb(0xFF3D6E), 0.9f, 1.6f);
    // A small plus: one more life.
    Sdf plus = Union(CapsuleShape(14.6f, 3.3f, 14.6f, 7.3f, 0.75f), CapsuleShape(12.6f, 5.3f, 16.6f, 5.3f, 0.75f));
    Symbol(c, plus, Pal::White, 0.6f, 0.5f);
    return c.Resolve();
}

CImage8 Glass() {
    CCanvas c(T, T);
    Sdf pane = [](float x, float y) { return SdRoundBox(x, y, 10, 10, 9.2f, 9.2f, 1.2f); };
    Fill(c, pane, SColour(0.7f, 0.9f, 1.0f, 0.16f));
    Stroke(c, [&](float x, float y) { return pane(x, y) + 0.6f; }, 1.1f, SColour(0.85f, 0.95f, 1.0f, 0.85f));
    // Diagonal glints tell glass from an empty frame.
    Fill(c, CapsuleShape(4.5f, 10.5f, 10.5f, 4.5f, 0.75f), SColour(1, 1, 1, 0.75f));
    Fill(c, CapsuleShape(6.5f, 14.5f, 14.5f, 6.5f, 0.45f), SColour(1, 1, 1, 0.55f));
    Fill(c, CapsuleShape(11.5f, 15.5f, 15.5f, 11.5f, 0.35f), SColour(1, 1, 1, 0.45f));
    return c.Resolve();
}

}  // namespace

CImage8 BallSprite(int size, float radius, const SColour& base) {
    CCanvas c(size, size);
    const float m = float(size) / 2;
    Fill(c, [=](float x, float y) { return SdCircle(x, y, m, m, radius + 0.6f); }, SColour(0.0f, 0.0f, 0.03f, 0.55f));
    Ball(c, m, m, radius, base, 1.2f);
    return c.Resolve();
}

void GenerateTiles(COutput& out) {
    Blocks(out);
    for (bool a : {true, false}) {
        SSprite s;
        s.sequences.emplace_back();
        s.sequences.back().frames = {Mirror(a, false), Mirror(a, true)};
        Tile(out, a ? "mirror a" : "mirror b", s, a ? "mirrora" : "mirrorb");
        Tile(out, a ? "fixed mirror a" : "fixed mirror b", SSprite(FixedMirror(a)), a ? "fixedmirrora" : "fixedmirrorb");
    }
    Tile(out, "clockwise", SSprite(PlateSymbol(Rgb(0x0D4A4A), Rgb(0x3FF2D2), TurnArrow(true), Rgb(0x7FFFE6))),
         "clockwise");
    Tile(out, "anticlockwise",
         SSprite(PlateSymbol(Rgb(0x5A2A08), Rgb(0xFF9A3C), TurnArrow(false), Rgb(0xFFC27A))), "anticlockwise");
    Tile(out, "random", SSprite(RandomTile()), "random");
    Tile(out, "ballkiller", SSprite(Mine()), "ballkiller");
    Tile(out, "pill", SSprite(Pill(false)), "pill", 10);
    Tile(out, "pill50", SSprite(Pill(true)), "pill", 50);
    Tile(out, "speedup", SSprite(PlateSymbol(Rgb(0x1F4A0A), Pal::Lime, Bolt(), Rgb(0xE8FF5A))), "speedup");
    Tile(out, "slowdown", SSprite(PlateSymbol(Rgb(0x0E2250), Rgb(0x5A8CFF), Hourglass(), Rgb(0xB8D2FF))), "slowdown");
    const char* dirs[] = {"right", "down", "left", "up"};
    for (int i = 0; i < 4; ++i)
        Tile(out, dirs[i],
             SSprite(PlateSymbol(Rgb(0x4A3606), Pal::Amber, ArrowShape(10, 10, 13.5f, 4.2f, 6.0f, 10.5f, float(i) * kPi / 2),
                                 Pal::Yellow)),
             dirs[i]);
    {
        SSprite s;
        s.sequences.emplace_back();
        s.sequences.back().loop = "repeat";
        s.sequences.back().length = 1.2f;
        for (int f = 0; f < 8; ++f) s.sequences.back().frames.push_back(Transporter(f, 8));
        Tile(out, "transporter", s, "transporter");
    }
    Tile(out, "explosive", SSprite(Explosive()), "explosive");
    Tile(out, "shield", SSprite(ShieldTile(false)), "shield");
    Tile(out, "weakshield", SSprite(ShieldTile(true)), "weakshield");
    {
        SSprite s;
        s.sequences.emplace_back();
        s.sequences.back().loop = "repeat";
        s.sequences.back().length = 2.0f;
        for (int f = 0; f < 12; ++f) s.sequences.back().frames.push_back(Slime(f, 12));
        Tile(out, "slime", s, "slime");
    }
    Tile(out, "ice", SSprite(Ice()), "ice");
    {
        SSprite s;
        s.sequences.emplace_back();
        s.sequences.back().loop = "repeat";
        s.sequences.back().length = 0.8f;
        for (int f = 0; f < 10; ++f) s.sequences.back().frames.push_back(Fire(f, 10));
        Tile(out, "fire", s, "fire");
    }
    Tile(out, "extralife", SSprite(ExtraLifeTile()), "extralife");
    Tile(out, "glass", SSprite(Glass()), "glass");
    // The ball is drawn centred on its position.
    Tile(out, "ball", SSprite::Centred(BallSprite(16, 6.4f, Rgb(0xC8D8F0))), "");
}

}  // namespace AssetGen
