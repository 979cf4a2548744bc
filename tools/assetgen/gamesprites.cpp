// The game mode's effect and HUD sprites, the big falling pictures of the level
// complete and game over screens, and the system sprites (pointer, busy indicator).

#include <algorithm>
#include <cmath>

#include "generator.h"
#include "paint.h"

namespace AssetGen {
namespace {

// Every game mode sprite below is written under this folder. The misc pictures, the heart PNG and
// the system sprites give their own full paths instead.
const std::string kSprites = "assets/gamemode/sprites/";

// A glow along a mirror's diagonal, white so the game can tint it; 40x40 drawn
// around the 20x20 cell.
CImage8 MirrorGlow(bool a) {
    // The third argument is the supersampling factor: Resolve averages 2x2 samples into each
    // output pixel. The 40x40 canvas puts the 20x20 cell at 10..30, which leaves room for the glow
    // of radius 9.
    CCanvas c(40, 40, 2);
    // With a true the bar runs from (10,10) to (30,30); otherwise it runs from (10,30) to (30,10),
    // the other diagonal.
    const float ya = a ? 10.0f : 30.0f, yb = a ? 30.0f : 10.0f;
    Sdf bar = CapsuleShape(10, ya, 30, yb, 1.0f);
    Glow(c, bar, 9.0f, Pal::White, 0.9f);
    Fill(c, bar, Pal::White);
    return c.Resolve();
}

// A soft fireball of swirling noise, white hot in the middle; tinted by the game.
CImage8 Flame() {
    const int S = 48;
    CCanvas c(S, S, 2);
    c.Paint([&](float x, float y) {
        // r is the distance from the centre in units of the 24-pixel radius, so r is 1 at the edge
        // of the inscribed circle.
        const float dx = x - 24, dy = y - 24, r = std::hypot(dx, dy) / 24.0f;
        const float n = Fbm(x / 7.0f, y / 7.0f, 301, 4);
        // The noise changes how fast v falls with r. With n at 0 the flame ends at r = 1/1.15,
        // about 0.87. A larger n lowers the factor and pushes the edge outward, so the rim wobbles
        // with the noise.
        const float v = Clamp01(1.0f - r * (1.15f - 0.6f * n));
        if (v <= 0) return SColour(0, 0, 0, 0);
        // The colour starts moving toward white only once v passes 0.5 and is fully white at 0.95,
        // so only the core is white hot.
        SColour col = Mix(Rgb(0xFFB060), Pal::White, Smooth(0.5f, 0.95f, v));
        // Alpha falls faster than v so the rim fades softly; for example, v = 0.5 gives alpha of
        // about 0.38.
        col.a = std::pow(v, 1.4f);
        return col;
    });
    return c.Resolve();
}

// Only alpha is built here, as a sum of glow terms; the colour is always white.
CImage8 Flare() {
    const int S = 96;
    CCanvas c(S, S, 2);
    c.Paint([&](float x, float y) {
        const float dx = x - 48, dy = y - 48, r = std::hypot(dx, dy);
        // A tight Gaussian core: at r = 8 it is exp(-64/60), about 0.34.
        const float core = std::exp(-r * r / 60.0f);
        const float halo = std::exp(-r / 18.0f) * 0.45f;
        // Four long rays and four short ones.
        const float ray1 = std::exp(-std::fabs(dx) / 1.2f) * std::exp(-std::fabs(dy) / 30.0f) +
                           std::exp(-std::fabs(dy) / 1.2f) * std::exp(-std::fabs(dx) / 30.0f);
        // u and v are the coordinates turned 45 degrees, so the shorter, dimmer rays lie along the
        // diagonals.
        const float u = (dx + dy) * 0.7071f, v = (dx - dy) * 0.7071f;
        const float ray2 = (std::exp(-std::fabs(u) / 1.0f) * std::exp(-std::fabs(v) / 14.0f) +
                            std::exp(-std::fabs(v) / 1.0f) * std::exp(-std::fabs(u) / 14.0f)) * 0.6f;
        // A faint thin ring peaks at radius 30 and falls to exp(-1) of its height 2 pixels to
        // either side.
        const float ring = std::exp(-std::pow((r - 30.0f) / 2.0f, 2.0f)) * 0.18f;
        // The sum is clamped to 1, then faded over the last 10 pixels before radius 48, so nothing
        // reaches the canvas edge. At r = 43 the fade factor is 0.5; at 48 and beyond it is 0.
        const float a = Clamp01(core + halo + ray1 + ray2 + ring) * Clamp01((48.0f - r) / 10.0f);
        return SColour(1, 1, 1, a);
    });
    return c.Resolve();
}

CImage8 Debris() {
    CCanvas c(6, 6);
    // Five vertices given as x,y pairs.
    const std::vector<float> v = {1.0f, 1.8f, 3.6f, 0.8f, 5.2f, 2.6f, 4.6f, 5.0f, 1.6f, 5.2f};
    Sdf rock = [=](float x, float y) { return SdPolygon(x, y, v); };
    // The bevel term shades the stone; Scale changes only the colour channels and keeps alpha.
    Fill(c, rock, [&](float x, float y, float) { return Scale(Rgb(0x8A7F74), 1.0f + 0.8f * Bevel(rock, x, y, 1.0f)); });
    return c.Resolve();
}

CImage8 SlimeDrop() {
    CCanvas c(7, 7);
    Ball(c, 3.5f, 3.5f, 2.6f, Rgb(0x5ED62A), 0.8f, Rgb(0xC8FF7A));
    return c.Resolve();
}

// A number with a glow, for the points that bounce out of collected pills.
CImage8 Points(const std::string& text, const SColour& colour) {
    // The text is centred at (22,13), the middle of the 44x26 canvas, with 3x supersampling.
    CCanvas c(44, 26, 3);
    const CMask m = TextMask(c, "DejaVuSans-Bold.ttf", 15, text, 22, 13, 0.5f);
    STitleStyle st;
    st.top = Pal::White;
    // The gradient runs from white at the top to the given colour at the bottom, and the glow uses
    // that colour too.
    st.bottom = colour;
    st.glow = colour;
    st.glowRadius = 3.5f;
    st.outlineWidth = 1.2f;
    PaintTitleText(c, m, st);
    return c.Resolve();
}

CImage8 ExtraLifeBadge() {
    CCanvas c(40, 36);
    Sdf heart = HeartShape(20, 16, 26);
    Glow(c, heart, 5, Pal::Magenta, 0.6f);
    Symbol(c, heart, Rgb(0xFF3D6E), 1.2f, 3);
    // The label is centred at y 29, below the heart, which is centred at y 16.
    const CMask m = TextMask(c, "DejaVuSans-Bold.ttf", 9.5f, "1UP", 20, 29, 0.3f);
    STitleStyle st;
    st.top = Pal::White;
    st.bottom = Pal::Yellow;
    st.glowRadius = 0;
    st.outlineWidth = 1.0f;
    PaintTitleText(c, m, st);
    return c.Resolve();
}

CImage8 Reticule() {
    CCanvas c(20, 20);
    // Four corner brackets around the cell.
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks the left or right column and i/2 picks the top or bottom row. sx and sy
        // turn each bracket's arms inward. For example, i = 3 is the bottom-right bracket, with
        // arms reaching back to x 13.6 and y 13.6.
        const float cx = (i % 2) ? 18.6f : 1.4f, cy = (i / 2) ? 18.6f : 1.4f;
        const float sx = (i % 2) ? -1.0f : 1.0f, sy = (i / 2) ? -1.0f : 1.0f;
        Sdf l = Union(CapsuleShape(cx, cy, cx + sx * 5.0f, cy, 0.75f), CapsuleShape(cx, cy, cx, cy + sy * 5.0f, 0.75f));
        // Subtracting 0.5 from the distance grows the shape. Its dark translucent fill is drawn
        // first, so the bracket drawn over it keeps an outline on any background.
        Fill(c, [&](float x, float y) { return l(x, y) - 0.5f; }, SColour(0, 0.05f, 0.1f, 0.7f));
        Fill(c, l, Rgb(0x9FF4FF));
    }
    return c.Resolve();
}

CImage8 NoTile() {
    CCanvas c(20, 20);
    // Taking the absolute distance to the radius-7.2 circle makes a ring 1.3 wide on each side of
    // it.
    Sdf ring = [](float x, float y) { return std::fabs(SdCircle(x, y, 10, 10, 7.2f)) - 1.3f; };
    Sdf bar = CapsuleShape(5.2f, 14.8f, 14.8f, 5.2f, 1.3f);
    Sdf sign = Union(ring, bar);
    // The same grow-by-0.8 dark backing as the reticule, under the sign.
    Fill(c, [&](float x, float y) { return sign(x, y) - 0.8f; }, SColour(0.05f, 0, 0, 0.8f));
    Fill(c, sign, Rgb(0xFF4848));
    return c.Resolve();
}

// A banner of text in the house title style.
CImage8 Banner(int w, int h, const std::string& text, float size, const STitleStyle& st, float spacing = 1.0f,
               int ss = 3) {
    // The text is centred on the canvas. ss defaults to 3; the large end-screen banners pass 2.
    CCanvas c(w, h, ss);
    const CMask m = TextMask(c, "DejaVuSans-Bold.ttf", size, text, float(w) / 2, float(h) / 2, spacing);
    PaintTitleText(c, m, st);
    return c.Resolve();
}

CImage8 KidMode() {
    // Rainbow letters, one hue each.
    const std::string text = "KID MODE";
    CCanvas c(200, 40, 3);
    const CMask m = TextMask(c, "DejaVuSans-Bold.ttf", 24, text, 100, 20, 2);
    STitleStyle st;
    st.top = Pal::White;
    // Both ends of the gradient are white, so the letters come out as shaded white, ready for the
    // per-column tint below.
    st.bottom = Pal::White;
    st.glow = Pal::Magenta;
    PaintTitleText(c, m, st);
    // Tint the letters by their x position through the rainbow, keeping the shading.
    CImage8 img = c.Resolve();
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            uint8_t* p = img.At(x, y);
            // The hue rises 1.8 degrees per pixel, so the 200-pixel width spans exactly 360
            // degrees; x 100 gets hue 180.
            const SColour hue = Hsv(float(x) * 1.8f, 0.6f, 1.0f);
            const float lum = (p[0] + p[1] + p[2]) / (3.0f * 255.0f);
            // Pixels whose mean channel is below a quarter keep their colour, so dark outlines are
            // not tinted.
            if (lum < 0.25f) continue;
            // Each channel is multiplied by the hue's channel, so the letter's shading survives,
            // and the result is capped at 255. Alpha is left untouched.
            p[0] = uint8_t(std::min(255.0f, p[0] * hue.r));
            p[1] = uint8_t(std::min(255.0f, p[1] * hue.g));
            p[2] = uint8_t(std::min(255.0f, p[2] * hue.b));
        }
    return img;
}

CImage8 LifeIcon() {
    CCanvas c(28, 28);
    Glow(c, [](float x, float y) { return SdCircle(x, y, 14, 14, 9); }, 5, Pal::Cyan, 0.5f);
    Ball(c, 14, 14, 9, Rgb(0xC8D8F0), 1.2f);
    return c.Resolve();
}

// HUD panels: dark glass with a neon edge, a label along the top and room for the
// number the game draws below it (baseline at y 36).
CImage8 HudPanel(int w, const std::string& label, bool rightAnchored, bool pillIcon) {
    const int h = 44;
    CCanvas c(w, h, 3);
    // The box is shifted 8 pixels toward its anchored side and its half-width is w/2 + 8, so it
    // runs 16 pixels past that edge. The canvas therefore cuts that end off square. Its vertical
    // span, -14.5 to 42.5, likewise cuts off the top and keeps only the lower rounded corners.
    const float cx = rightAnchored ? float(w) / 2 + 8 : float(w) / 2 - 8;
    Sdf panel = [=](float x, float y) { return SdRoundBox(x, y, cx, 14, float(w) / 2 + 8, 28.5f, 10); };
    Fill(c, panel, [&](float x, float y, float) {
        // The glass darkens from top to bottom over the 44 rows.
        SColour col = Mix(Rgb(0x14204A), Rgb(0x060A1C), Clamp01(y / 44.0f));
        col = Scale(col, 1.0f + 0.5f * Bevel(panel, x, y, 2));
        col.a = 0.92f;
        return col;
    });
    // Adding 0.9 to the distance shrinks the outline, so the neon line sits just inside the glass
    // edge.
    Stroke(c, [&](float x, float y) { return panel(x, y) + 0.9f; }, 1.2f, SColour(0.2f, 0.9f, 1.0f, 0.9f));
    // The label is centred 48 pixels from the anchored side; for the 150-wide score panel that is
    // x 102. The pill panel always uses 48.
    const float lx = pillIcon ? 48.0f : (rightAnchored ? float(w) - 48.0f : 48.0f);
    const CMask m = TextMask(c, "DejaVuSans-Bold.ttf", 9.5f, label, lx, 8, 2.5f);
    PaintMask(c, m, [](float, float, float) { return Rgb(0x8FE9FF); });
    if (pillIcon) {
        Sdf cap = CapsuleShape(10, 8, 20, 8, 3.2f);
        Fill(c, cap, [](float x, float y, float) {
            const SColour b = x < 15 ? Rgb(0xF4F8FF) : Rgb(0x2FD4F0);
            // The capsule spans x 10 to 20 at y 8, in two colours split at x 15. It darkens toward
            // its underside: at y 11 the colour is scaled by 0.6.
            return Scale(b, 1.0f - 0.4f * Clamp01((y - 6) / 5));
        });
    } else {
        // The star sits at x w - 14, opposite the label.
        Sdf star = [=](float x, float y) { return SdStar(x, y, float(w) - 14, 8, 2.2f, 5.2f, 5, 0); };
        Fill(c, star, Pal::Yellow);
    }
    return c.Resolve();
}

CImage8 Cursor() {
    CCanvas c(24, 30);
    // Seven vertices as x,y pairs, with the tip at (1.5,1.5).
    const std::vector<float> v = {1.5f, 1.5f, 1.5f, 22.0f, 6.6f, 17.2f, 10.6f, 26.5f, 14.2f, 25.0f, 10.4f, 16.0f, 17.5f, 16.0f};
    Sdf arrow = [=](float x, float y) { return SdPolygon(x, y, v); };
    Glow(c, arrow, 3.0f, Pal::Cyan, 0.55f);
    // A dark outline made from the arrow grown by 1.1, under the lit arrow.
    Fill(c, [&](float x, float y) { return arrow(x, y) - 1.1f; }, SColour(0.01f, 0.02f, 0.06f, 1.0f));
    Fill(c, arrow, [&](float x, float y, float) {
        // The colour moves from white at the tip toward the second colour as x + y grows, and
        // reaches it fully at 30.
        SColour col = Mix(Pal::White, Rgb(0xA8E6FF), Clamp01((x + y) / 30.0f));
        return Scale(col, 1.0f + 0.35f * Bevel(arrow, x, y, 1.5f));
    });
    return c.Resolve();
}

// The busy indicator: a ring of twelve beads with a bright head running round.
CImage8 Busy(int frame, int frames) {
    const int S = 64;
    CCanvas c(S, S, 3);
    for (int i = 0; i < 12; ++i) {
        // Bead i sits i/12 of a turn clockwise from the top, 22 pixels from the centre; sin for x
        // and minus cos for y put bead 0 at the top.
        const float a = float(i) / 12.0f * 2 * kPi;
        const float bx = 32 + std::sin(a) * 22, by = 32 - std::cos(a) * 22;
        // How far behind the head this bead is, 0..1.
        float lag = std::fmod(float(frame) / float(frames) * 12.0f - float(i) + 12.0f, 12.0f) / 12.0f;
        // The head is frame/frames * 12 beads round, and the +12 keeps fmod's argument positive.
        // For frame 3 of 12, bead 3 has lag 0 and heat 1. Bead 2 has lag 1/12 and heat about 0.84.
        // Bead 4 has lag 11/12 and heat about 0.007, so it is the dim end of the tail.
        const float heat = std::pow(1.0f - lag, 2.0f);
        // The radius grows from 3.2 for cold beads to 5.6 at the head.
        const float r = 3.2f + 2.4f * heat;
        Glow(c, [=](float x, float y) { return SdCircle(x, y, bx, by, r); }, 6, Pal::Cyan, 0.7f * heat);
        Ball(c, bx, by, r, Mix(Rgb(0x28406A), Rgb(0x9FF4FF), heat), 0.8f + heat);
    }
    return c.Resolve();
}

}  // namespace

void GenerateGameSprites(COutput& out) {
    // Glows that the game tints (the ball's colour, a mirror's hit, place and removal
    // colours, the pill colours) are coverage sprites: depth 8 takes the caller's colour.
    {
        SSprite glow = SSprite::Centred(GlowSprite(48, Pal::White, 2.2f));
        glow.depth = 8;
        out.Sprite(kSprites + "ball glow.sprite", glow);
    }
    {
        // The offsets of 10 match the 10-pixel margin that MirrorGlow draws around the 20x20 cell.
        SSprite a(MirrorGlow(true), "10", "10"), b(MirrorGlow(false), "10", "10");
        a.depth = b.depth = 8;
        out.Sprite(kSprites + "mirror a glow.sprite", a);
        out.Sprite(kSprites + "mirror b glow.sprite", b);
    }
    out.Sprite(kSprites + "flame.sprite", SSprite::Centred(Flame()));
    out.Sprite(kSprites + "spark.sprite", SSprite::Centred(GlowSprite(7, Rgb(0xFFE08A), 1.6f, 1.0f)));
    out.Sprite(kSprites + "explosion particle.sprite", SSprite::Centred(Debris()));
    out.Sprite(kSprites + "transporter particle.sprite", SSprite::Centred(GlowSprite(8, Rgb(0xB48CFF), 1.5f, 0.8f)));
    out.Sprite(kSprites + "slime particle.sprite", SSprite::Centred(SlimeDrop()));
    {
        SSprite glow = SSprite::Centred(GlowSprite(6, Pal::White, 1.3f));
        glow.depth = 8;
        out.Sprite(kSprites + "particle glow.sprite", glow);
    }
    out.Sprite(kSprites + "flare.sprite", SSprite::Centred(Flare()));
    out.Sprite(kSprites + "points10.sprite", SSprite::Centred(Points("+10", Pal::Cyan)));
    out.Sprite(kSprites + "points50.sprite", SSprite::Centred(Points("+50", Pal::Amber)));
    out.Sprite(kSprites + "extralife.sprite", SSprite::Centred(ExtraLifeBadge()));
    out.Sprite(kSprites + "reticule.sprite", SSprite(Reticule()));
    out.Sprite(kSprites + "notile.sprite", SSprite(NoTile()));
    {
        STitleStyle st;
        st.top = Pal::White;
        st.bottom = Pal::Yellow;
        st.glow = Pal::Amber;
        // Letter spacing is 3; the offsets are half the width across and 0 down.
        out.Sprite(kSprites + "watch this.sprite", SSprite(Banner(260, 46, "WATCH THIS", 26, st, 3), "50%", "0"));
    }
    out.Sprite(kSprites + "kid mode.sprite", SSprite::Centred(KidMode()));
    out.Sprite(kSprites + "life.sprite", SSprite(LifeIcon(), "50%", "0"));
    out.Sprite(kSprites + "hud pills.sprite", SSprite(HudPanel(118, "PILLS", false, true)));
    // An x offset of 100% matches this panel being right anchored.
    out.Sprite(kSprites + "hud score.sprite", SSprite(HudPanel(150, "SCORE", true, false), "100%", "0"));

    // The falling pictures land with their top at the height the screen gives, under
    // the message lines.
    STitleStyle win;
    win.top = Pal::White;
    win.bottom = Rgb(0x5CF08A);
    win.glow = Rgb(0x2FD47A);
    win.outlineWidth = 3;
    win.glowRadius = 9;
    out.Sprite("assets/gamemode/misc/level complete.sprite",
               SSprite(Banner(560, 90, "LEVEL COMPLETE!", 50, win, 2, 2), "50%", "0"));
    // pack copies win and changes only the lower colour and the glow. over does the same with its
    // own colours, so both keep outline 3 and glow radius 9.
    STitleStyle pack = win;
    pack.bottom = Pal::Amber;
    pack.glow = Pal::Magenta;
    out.Sprite("assets/gamemode/misc/pack complete.sprite",
               SSprite(Banner(560, 90, "PACK COMPLETE!", 50, pack, 2, 2), "50%", "0"));
    STitleStyle over = win;
    over.top = Rgb(0xFFE0E0);
    over.bottom = Rgb(0xFF3B3B);
    over.glow = Rgb(0xB0102A);
    out.Sprite("assets/gamemode/misc/game over.sprite", SSprite(Banner(520, 110, "GAME OVER", 70, over, 4, 2), "50%", "0"));

    // The picture the "Extra Life! :)" burst is made of: each lit pixel becomes a glow.
    {
        // A plain RGBA image with no canvas or supersampling: each pixel is tested once, at its
        // centre.
        CImage8 heart(24, 21, 4);
        Sdf h = HeartShape(12, 10.5f, 22);
        for (int y = 0; y < heart.height; ++y)
            for (int x = 0; x < heart.width; ++x) {
                const float d = h(float(x) + 0.5f, float(y) + 0.5f);
                // Outline and a sparse fill: a few hundred particles in all.
                const bool lit = (d < 0 && d > -1.2f) || (d < 0 && (x + y) % 3 == 0);
                if (!lit) continue;
                uint8_t* p = heart.At(x, y);
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        out.Png("assets/gamemode/misc/extralife.png", heart);
    }

    out.Sprite("assets/system/mousecursor.sprite", SSprite(Cursor()));
    SSprite busy;
    // The busy sprite has one repeating sequence of twelve frames with length 1.0.
    busy.offsetX = busy.offsetY = "50%";
    busy.sequences.emplace_back();
    busy.sequences.back().loop = "repeat";
    busy.sequences.back().length = 1.0f;
    // Frame f puts the head on bead f, so each frame moves it one bead, and frame 11 leads back
    // into frame 0 without a jump.
    for (int f = 0; f < 12; ++f) busy.sequences.back().frames.push_back(Busy(f, 12));
    out.Sprite("assets/system/cd.sprite", busy);
}

}  // namespace AssetGen
