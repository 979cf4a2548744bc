// The game's icon for the desktop's menus: a ball, a mirror and a pill on the night-blue
// tile of the game. One description of its shapes gives both the scalable SVG and the
// PNG sizes, so every size shows the same picture.

#include <cmath>
#include <cstdio>
#include <string>

#include "draw.h"
#include "generator.h"

namespace AssetGen {

namespace {

// The icon on a 256-unit square.
constexpr float kSize = 256.0f;
struct SIconShapes {
    // Tile: a rounded square with a vertical gradient.
    float tileHalf = 120.0f, tileRadius = 44.0f;
    int tileTop = 0x2E4496, tileBottom = 0x141A44;
    // Mirror: a bar from the lower left to the upper right.
    float mirrorX0 = 64.0f, mirrorY0 = 196.0f, mirrorX1 = 196.0f, mirrorY1 = 64.0f, mirrorHalfWidth = 11.0f;
    int mirror = 0xDCE6FA;
    // Ball: a radial gradient from a light spot up and left of its centre.
    float ballX = 88.0f, ballY = 88.0f, ballRadius = 38.0f;
    int ballLight = 0xFFD080, ballDark = 0xC04A10;
    // Pill: a rounded bar.
    float pillX = 178.0f, pillY = 182.0f, pillHalfW = 26.0f, pillHalfH = 13.0f;
    int pill = 0x46D86E;
};
constexpr SIconShapes kIcon{};

std::string Hex(int rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
    return text;
}

// Where the ball's gradient is lightest, and how far it reaches.
constexpr float kLightDX = -0.35f, kLightDY = -0.35f, kLightReach = 1.35f;

}  // namespace

std::string MakeIconSvg() {
    const SIconShapes& s = kIcon;
    char buffer[4096];
    std::snprintf(
        buffer, sizeof buffer,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <defs>\n"
        "    <linearGradient id=\"tile\" x1=\"0\" y1=\"%g\" x2=\"0\" y2=\"%g\" gradientUnits=\"userSpaceOnUse\">\n"
        "      <stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"1\" stop-color=\"%s\"/>\n"
        "    </linearGradient>\n"
        "    <radialGradient id=\"ball\" cx=\"%g\" cy=\"%g\" r=\"%g\" gradientUnits=\"userSpaceOnUse\">\n"
        "      <stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"1\" stop-color=\"%s\"/>\n"
        "    </radialGradient>\n"
        "  </defs>\n"
        "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"url(#tile)\"/>\n"
        "  <line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"%g\" stroke-linecap=\"round\"/>\n"
        "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n"
        "  <circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"url(#ball)\"/>\n"
        "</svg>\n",
        kSize / 2 - s.tileHalf, kSize / 2 + s.tileHalf, Hex(s.tileTop).c_str(), Hex(s.tileBottom).c_str(),
        s.ballX + kLightDX * s.ballRadius, s.ballY + kLightDY * s.ballRadius, s.ballRadius * kLightReach,
        Hex(s.ballLight).c_str(), Hex(s.ballDark).c_str(), kSize / 2 - s.tileHalf, kSize / 2 - s.tileHalf,
        2 * s.tileHalf, 2 * s.tileHalf, s.tileRadius, s.mirrorX0, s.mirrorY0, s.mirrorX1, s.mirrorY1,
        Hex(s.mirror).c_str(), 2 * s.mirrorHalfWidth, s.pillX - s.pillHalfW, s.pillY - s.pillHalfH, 2 * s.pillHalfW,
        2 * s.pillHalfH, s.pillHalfH, Hex(s.pill).c_str(), s.ballX, s.ballY, s.ballRadius);
    return buffer;
}

CImage8 MakeIcon(int size) {
    const SIconShapes& s = kIcon;
    CCanvas canvas(size, size, 4);
    const float k = float(size) / kSize;  // icon units to pixels
    const float soft = 0.5f / k;          // half a pixel, in icon units
    auto layer = [&](auto&& colourAt) {
        canvas.Paint([&](float px, float py) { return colourAt(px / k, py / k); });
    };
    layer([&](float x, float y) {
        float d = SdRoundBox(x, y, kSize / 2, kSize / 2, s.tileHalf, s.tileHalf, s.tileRadius);
        float t = Clamp01((y - (kSize / 2 - s.tileHalf)) / (2 * s.tileHalf));
        SColour c = Mix(Rgb(s.tileTop), Rgb(s.tileBottom), t);
        c.a = Cover(d, soft);
        return c;
    });
    layer([&](float x, float y) {
        float d = SdSegment(x, y, s.mirrorX0, s.mirrorY0, s.mirrorX1, s.mirrorY1) - s.mirrorHalfWidth;
        return Rgb(s.mirror, Cover(d, soft));
    });
    layer([&](float x, float y) {
        float d = SdRoundBox(x, y, s.pillX, s.pillY, s.pillHalfW, s.pillHalfH, s.pillHalfH);
        return Rgb(s.pill, Cover(d, soft));
    });
    layer([&](float x, float y) {
        float d = SdCircle(x, y, s.ballX, s.ballY, s.ballRadius);
        float lx = s.ballX + kLightDX * s.ballRadius, ly = s.ballY + kLightDY * s.ballRadius;
        float t = Clamp01(std::hypot(x - lx, y - ly) / (s.ballRadius * kLightReach));
        SColour c = Mix(Rgb(s.ballLight), Rgb(s.ballDark), t);
        c.a = Cover(d, soft);
        return c;
    });
    return canvas.Resolve();
}

bool GenerateIcons(COutput& out) {
    bool ok = out.WriteText("scalable/apps/bounzel.svg", MakeIconSvg());
    for (int size : {48, 128, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size) + "/apps/bounzel.png";
        ok = out.Png(name, MakeIcon(size)) && ok;
    }
    return ok;
}

}  // namespace AssetGen
