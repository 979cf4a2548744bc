// Mock-ups for review: the title screen, a level in play, the level select and a mini game, composed from the
// generated files the way the game places them (hot spots, blend of glows), so the
// pieces can be judged together rather than one by one.

#include <cmath>
#include <cstdlib>
#include <map>

#include "generator.h"
#include "paint.h"

namespace AssetGen {
namespace {

// A 640x480 float canvas plus a name lookup of sheet entries. The map holds pointers it does not
// own, so the sheet it points into must outlive the scene.
struct SScene {
    CFloatImage img{640, 480};
    std::map<std::string, const SSheetEntry*> sprites;

    // Returns null for unknown names; Draw then draws nothing.
    const SSheetEntry* Find(const std::string& name) const {
        auto it = sprites.find(name);
        return it == sprites.end() ? nullptr : it->second;
    }

    // A value ending in '%' is a fraction of size: "50%" with size 40 gives 20. Any other value is
    // read as whole pixels, so "10" gives 10.
    static int Offset(const std::string& v, int size) {
        if (!v.empty() && v.back() == '%') return int(std::atof(v.c_str()) / 100.0 * size);
        return std::atoi(v.c_str());
    }

    // Draws frame f of a sprite at (x, y) through its hot spot; additive for glows.
    void Draw(const std::string& name, int x, int y, int frame = 0, bool additive = false, float alpha = 1.0f,
              SColour tint = SColour(1, 1, 1, 1)) {
        const SSheetEntry* e = Find(name);
        if (!e || e->frames.empty()) return;
        // The frame index wraps modulo the frame count, so callers can pass any count, such as a
        // tile's x + y.
        const CImage8& f = e->frames[size_t(frame) % e->frames.size()];
        int w = 0, h = 0;
        // Percentage hot spots are measured against the largest frame, not the drawn one.
        for (const CImage8& g : e->frames) { w = std::max(w, g.width); h = std::max(h, g.height); }
        // The top-left corner is the anchor minus the hot spot. For example, a 40x40 centred
        // sprite at (100, 100) starts at (80, 80).
        const int ox = x - Offset(e->offsetX, w), oy = y - Offset(e->offsetY, h);
        for (int yy = 0; yy < f.height; ++yy)
            for (int xx = 0; xx < f.width; ++xx) {
                const int px = ox + xx, py = oy + yy;
                // Pixels outside the 640x480 scene are clipped one by one.
                if (px < 0 || py < 0 || px >= 640 || py >= 480) continue;
                const uint8_t* s = f.At(xx, yy);
                const float a = s[3] / 255.0f * alpha;
                if (a <= 0) continue;
                SColour c(s[0] / 255.0f * tint.r, s[1] / 255.0f * tint.g, s[2] / 255.0f * tint.b, a);
                SColour& d = img.At(px, py);
                // Additive drawing adds colour times alpha and clamps each channel at 1, leaving
                // the destination alpha untouched.
                if (additive) {
                    d.r = std::min(1.0f, d.r + c.r * a);
                    d.g = std::min(1.0f, d.g + c.g * a);
                    d.b = std::min(1.0f, d.b + c.b * a);
                } else {
                    img.Over(px, py, c);
                }
            }
    }

    void Text(const std::string& text, int x, int baseline, float size, SColour colour, bool additive = false) {
        // Each call renders into a fresh full-screen mask and then visits all 640x480 pixels. The
        // cost is the same however short the text is.
        CMask m(640, 480);
        DrawText(m, "DejaVuSans-Bold.ttf", size, text, float(x), float(baseline));
        for (int y = 0; y < 480; ++y)
            for (int xx = 0; xx < 640; ++xx) {
                const float a = m.At(xx, y) * colour.a;
                if (a <= 0) continue;
                SColour& d = img.At(xx, y);
                if (additive) {
                    d.r = std::min(1.0f, d.r + colour.r * a);
                    d.g = std::min(1.0f, d.g + colour.g * a);
                    d.b = std::min(1.0f, d.b + colour.b * a);
                } else {
                    img.Over(xx, y, SColour(colour.r, colour.g, colour.b, a));
                }
            }
    }
};

void Background(SScene& s, const std::string& path) {
    const CImage8 bg = ReadPngRgba(path);
    // A picture that is not exactly 640x480 is ignored, leaving the scene's initial pixels.
    if (bg.width != 640 || bg.height != 480) return;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = bg.At(x, y);
            s.img.At(x, y) = SColour(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1);
        }
}

void TitleScene(SScene& s, const std::string& root) {
    Background(s, root + "/assets/system/background.png");
    // A sphere of bobs behind the logo.
    for (int i = 0; i < 110; ++i) {
        // y steps evenly from near 1 to near -1, r is that latitude's ring radius, and the angle
        // advances 2.4 radians per bob, which spreads the 110 bobs around the sphere.
        const float y = 1.0f - 2.0f * (float(i) + 0.5f) / 110.0f, r = std::sqrt(1 - y * y), a = float(i) * 2.4f;
        // The sphere has radius 8 and is centred at z = -57.5, so z ranges from about -65.5 to
        // -49.5. The projection scales by 600 / -z, which is about 10.4 pixels per unit at the
        // centre depth.
        const float x3 = std::cos(a) * r * 8, z3 = std::sin(a) * r * 8 - 55 * 0.5f - 30;
        s.Draw("titlemode/ball.sprite", int(320 + x3 * 2 * 300 / -z3), int(240 + y * 8 * 2 * 300 / -z3));
    }
    s.Draw("titlemode/minilogo.sprite", 320, 25);
    s.Draw("titlemode/playbutton.sprite", 250, 380, 1);
    s.Draw("titlemode/optionsbutton.sprite", 110, 340);
    s.Draw("titlemode/scoresbutton.sprite", 530, 340);
    s.Draw("titlemode/quitbutton.sprite", 390, 380);
    s.Draw("system/mousecursor.sprite", 262, 370);
}

void GameScene(SScene& s, const std::string& root) {
    // The ".." steps out of the system folder, so the picture is read from the gamemode folder.
    Background(s, root + "/assets/system/../gamemode/background1.png");
    // A small level: a frame of blocks, pills, mirrors and a sample of every cell kind.
    const char* rows[24] = {
        "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
        "B..............................B",
        "B..............................B",
        "B..p...p...p.......2222222.....B",
        "B.........................P....B",
        "B..a.....>.....v.....c.....k...B",
        "B..............................B",
        "B..3333..p..b.....F....SSS..p..B",
        "B..3..3...........F....SSS.....B",
        "B..3333..w...<....F..x.........B",
        "B..............................B",
        "B..g..i..i..T.....T...e..r..u..B",
        "B..............................B",
        "B..p..A..p..B4444B..L..H..s..d.B",
        "B...........B....B.............B",
        "B..p..Q..p..B.p..B..^...!..p...B",
        "B...........B4444B.............B",
        "B..5555..6666..............p...B",
        "B..............................B",
        "B..p....p....p....p....p....p..B",
        "B..............................B",
        "B..............................B",
        "B..............................B",
        "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    };
    // Characters missing from this map, such as '.', draw nothing. Both 'H' and 'd' map to the
    // shield tile, and both 'e' and '!' map to the explosive tile.
    const std::map<char, std::string> tiles = {
        {'B', "block1"}, {'2', "block2"}, {'3', "block3"}, {'4', "block4"}, {'5', "block5"}, {'6', "block6"},
        {'p', "pill"},   {'P', "pill50"}, {'a', "mirror a"}, {'b', "mirror b"}, {'A', "fixed mirror a"},
        {'Q', "fixed mirror b"}, {'>', "right"}, {'<', "left"}, {'^', "up"}, {'v', "down"}, {'c', "clockwise"},
        {'k', "anticlockwise"}, {'F', "fire"}, {'S', "slime"}, {'w', "weakshield"}, {'x', "ballkiller"},
        {'g', "glass"}, {'i', "ice"}, {'T', "transporter"}, {'e', "explosive"}, {'r', "random"}, {'u', "speedup"},
        {'L', "slowdown"}, {'H', "shield"}, {'s', "extralife"}, {'d', "shield"}, {'!', "explosive"}};
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            auto it = tiles.find(rows[y][x]);
            // The cells form a 20-pixel grid, so 32x24 cells cover the full 640x480 scene. Passing
            // x + y as the frame varies the animation phase across the board.
            if (it != tiles.end()) s.Draw("tile sprites/" + it->second + ".sprite", x * 20, y * 20, x + y);
        }
    s.Draw("sprites/reticule.sprite", 300, 200, 0, false, 200.0f / 255);
    s.Draw("tile sprites/mirror a.sprite", 300, 200, 0, false, 0.4f);
    // Balls with their glows, one fast (red) and one slow (blue).
    s.Draw("sprites/ball glow.sprite", 230, 110, 0, true, 1.0f, SColour(0.55f, 0.0f, 0.05f, 1));
    s.Draw("tile sprites/ball.sprite", 230, 110);
    s.Draw("sprites/ball glow.sprite", 410, 290, 0, true, 1.0f, SColour(0.0f, 0.0f, 0.5f, 1));
    s.Draw("tile sprites/ball.sprite", 410, 290);
    s.Draw("sprites/flare.sprite", 470, 390, 0, true, 0.6f);
    s.Draw("sprites/points10.sprite", 470, 370);
    s.Draw("sprites/hud pills.sprite", 0, 0, 0, false, 160.0f / 255);
    s.Draw("sprites/hud score.sprite", 640, 0, 0, false, 160.0f / 255);
    // The lives start at (17 - 3) * 20 = 280 and are 40 pixels apart: 280, 320 and 360.
    for (int i = 0; i < 3; ++i) s.Draw("sprites/life.sprite", (17 - 3) * 20 + i * 40, 3, 0, false, 160.0f / 255);
    // This is a dim grey at 160/255 alpha, drawn additively so that it brightens the background
    // under the HUD.
    const SColour hud(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 160.0f / 255);
    s.Text("3/12", 2, 36, 23, hud, true);
    s.Text("1250", 580, 36, 23, hud, true);
    s.Draw("system/mousecursor.sprite", 306, 206);
}

void LevelSelectScene(SScene& s, const std::string& root) {
    Background(s, root + "/assets/system/background.png");
    const STextLayout l = MeasureText("DejaVuSans-Bold.ttf", 30, "Select Level Pack", 2);
    s.Text("Select Level Pack", int(320 - l.width / 2), 70, 30, Pal::White);
    const CImage8 splash = MakePackSplash("Ice Caves", 195, 4);
    SSheetEntry e;
    e.name = "splash";
    e.frames.push_back(splash);
    e.offsetX = e.offsetY = "0";
    // The splash is not part of the sheet, so it is registered under its own name to be placed
    // through Draw like the sprites.
    s.sprites["splash"] = &e;
    s.Draw("splash", 170, 100);
    s.Draw("levelselect/leftbutton.sprite", 140, 175);
    s.Draw("levelselect/rightbutton.sprite", 500, 175);
    for (int i = 0; i < 10; ++i) {
        const int x = 125 + 40 * i, y = 275;
        const bool enabled = i < 4;
        // Locked buttons are drawn one pixel lower and at 140/255 alpha.
        s.Draw("levelselect/levelbutton1.sprite", x, y + (enabled ? 0 : 1), 0, false, enabled ? 1.0f : 140.0f / 255);
        const std::string label = std::to_string(i + 1);
        const STextLayout t = MeasureText("DejaVuSans-Bold.ttf", 23, label);
        // Each label is centred on x + 15; for the first button, x is 125.
        const int lx = x + 15 - int(t.width) / 2 - 1, ly = y + 15 + 25 / 2 - 1 + (enabled ? 0 : 1);
        // Unlocked labels get a white pass first. Every label then gets a pass one pixel right and
        // down: black except on the third button, which is red, at 190/255 alpha when unlocked and
        // 80/255 when locked.
        if (enabled) s.Text(label, lx, ly - 6, 23, Pal::White);
        s.Text(label, lx + 1, ly - 5, 23, SColour(i == 2 ? 1.0f : 0.0f, 0, 0, enabled ? 190.0f / 255 : 80.0f / 255));
    }
    const STextLayout u = MeasureText("DejaVuSans-Bold.ttf", 23, "User Levels");
    s.Text("User Levels", int(320 - u.width / 2), 370, 23, Pal::Lime);
    s.Text("Back", int(320 - MeasureText("DejaVuSans-Bold.ttf", 23, "Back").width / 2), 440, 23, Pal::Lime);
    s.Draw("system/mousecursor.sprite", 210, 285);
}

void DurezaScene(SScene& s, const std::string& root) {
    Background(s, root + "/assets/minigames/back.png");
    const bool lit[9] = {true, false, true, true, false, true, false, true, true};
    for (int k = 0; k < 9; ++k)
        s.Draw(lit[k] ? "dureza/buttonon.sprite" : "dureza/buttonoff.sprite", 220 + 100 * (k % 3), 110 + 100 * (k / 3));
    s.Draw("dureza/dureza.sprite", 80, 210);
    s.Draw("dureza/dureza.sprite", 560, 210);
    const STextLayout g = MeasureText("DejaVuSans-Bold.ttf", 23, "Give Up");
    s.Text("Give Up", int(320 - g.width / 2), 460, 23, Pal::Lime);
    s.Draw("skeetshoot/pill.sprite", 90, 420);
    s.Draw("skeetshoot/spikeyball.sprite", 560, 420);
    s.Draw("skeetshoot/gunflame.sprite", 540, 400, 0, true, 0.8f);
}

}  // namespace

// Each scene gets pointers into `sheet`, so the sheet must outlive this call.
CImage8 MakePreview(const std::string& root, const std::vector<SSheetEntry>& sheet) {
    SScene scenes[4];
    for (SScene& sc : scenes)
        for (const SSheetEntry& e : sheet) sc.sprites[e.name] = &e;
    TitleScene(scenes[0], root);
    GameScene(scenes[1], root);
    LevelSelectScene(scenes[2], root);
    DurezaScene(scenes[3], root);
    // The four scenes are tiled 2x2 with 10-pixel black gaps: 2 * 640 + 10 = 1290 and 2 * 480 + 10
    // = 970, so scene k sits at ((k % 2) * 650, (k / 2) * 490).
    CFloatImage all(1290, 970, Rgb(0x000000));
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) all.At((k % 2) * 650 + x, (k / 2) * 490 + y) = scenes[k].img.At(x, y);
    return all.ToRGB();
}

}  // namespace AssetGen
