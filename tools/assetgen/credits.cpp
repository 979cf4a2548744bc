// The credits: a text file of commands the credits screen reads from the top, a logo
// picture and a small animated sprite beside it in the same folder.

#include <cmath>

#include "generator.h"
#include "paint.h"

namespace AssetGen {
namespace {

// Every line ends in CR LF. The image and sprite commands name logo.png and bounce, the files
// GenerateCredits writes beside this text in assets/credits.
const char* kCredits =
    "comment Bounzel credits: one command a line, read from the top\r\n"
    "speed 40\r\n"
    "space 200\r\n"
    "image logo.png\r\n"
    "space 30\r\n"
    "font game\r\n"
    "colour 160 220 255\r\n"
    "text Bounce it. Reflect it. Collect it.\r\n"
    "space 60\r\n"
    "font title\r\n"
    "colour 255 225 74\r\n"
    "text Made by the Bounzel team\r\n"
    "space 20\r\n"
    "font game\r\n"
    "colour 255 255 255\r\n"
    "textspace 6\r\n"
    "text Game design and programming\r\n"
    "colour 130 200 255\r\n"
    "text The Bounzel developers\r\n"
    "space 30\r\n"
    "colour 255 255 255\r\n"
    "text Pictures, sprites and fonts\r\n"
    "colour 130 200 255\r\n"
    "text Painted by our own asset generator\r\n"
    "space 30\r\n"
    "colour 255 255 255\r\n"
    "text Sound effects and music\r\n"
    "colour 130 200 255\r\n"
    "text Synthesised and composed by our own code\r\n"
    "space 30\r\n"
    "colour 255 255 255\r\n"
    "text Levels\r\n"
    "colour 130 200 255\r\n"
    "text The Bounzel level makers\r\n"
    "textspace 0\r\n"
    "space 50\r\n"
    "sprite bounce\r\n"
    "space 50\r\n"
    "font title\r\n"
    "colour 255 63 216\r\n"
    "text Built with\r\n"
    "space 16\r\n"
    "font game\r\n"
    "colour 255 255 255\r\n"
    "textspace 4\r\n"
    "text SDL 1.2\r\n"
    "text zlib and libpng\r\n"
    "text libjpeg (Independent JPEG Group)\r\n"
    "text libvorbis and libogg (Xiph.Org)\r\n"
    "text libmpg123 and LAME\r\n"
    "text FreeType\r\n"
    "textspace 0\r\n"
    "space 24\r\n"
    "font system\r\n"
    "colour 170 170 200\r\n"
    "text Lettering from the DejaVu fonts (Bitstream Vera derivatives)\r\n"
    "text This software is based in part on the work of the Independent JPEG Group.\r\n"
    "text Portions of this software are copyright (c) The FreeType Project (www.freetype.org).\r\n"
    "space 60\r\n"
    "font title\r\n"
    "colour 124 255 79\r\n"
    "text Thanks for playing!\r\n"
    "space 240\r\n"
    "end\r\n"
    "text (nothing after \"end\" is read)\r\n";

CImage8 CreditsLogo() {
    const int W = 360, H = 110;
    CCanvas c(W, H, 2);
    // The big title sits at y 52 in the 360x110 picture, and the small caption below it at y 98.
    const CMask m = TextMask(c, "DejaVuSans-Bold.ttf", 64, "BOUNZEL", W / 2.0f, 52, 3);
    STitleStyle st;
    st.outlineWidth = 3;
    st.glowRadius = 10;
    PaintTitleText(c, m, st);
    const CMask sub = TextMask(c, "DejaVuSans-Bold.ttf", 13, "CREDITS", W / 2.0f, 98, 8);
    PaintMask(c, sub, [](float, float, float) { return Rgb(0xFF9AE8); });
    return c.Resolve();
}

// A ball bouncing on a mirror bar, squashing as it lands.
CImage8 BounceFrame(int f, int frames) {
    const int W = 80, H = 80;
    CCanvas c(W, H, 3);
    // t covers [0, 1) and never reaches 1. Frame 16 would repeat frame 0, so the repeating
    // sequence loops without a doubled frame.
    const float t = float(f) / float(frames);
    const float h = std::fabs(std::sin(t * kPi));  // 0 on the bar, 1 at the top
    // Squash only applies while h is under 1/6. Of the 16 frames only frame 0 (h = 0) qualifies,
    // giving 0.7, so ry = 8.4 and rx = 12 / sqrt(0.7) ≈ 14.3. Frame 1 has h = sin(π/16) ≈ 0.195
    // and stays round.
    const float squash = 1.0f - 0.3f * Clamp01(1.0f - h * 6.0f);
    // by is the ball's centre: 62 at rest on the bar (frame 0) and 18 at the top (frame 8, h = 1).
    const float by = 62 - 44 * h, rx = 12 / std::sqrt(squash), ry = 12 * squash;
    Symbol(c, CapsuleShape(14, 74, 66, 74, 2.5f), Rgb(0xDFF4FF), 1.0f, 1.0f);
    // The ellipse field is scaled to the unsquashed radius 12, so it is zero on the ellipse's
    // edge, and glow and fill treat it like a circle of radius 12.
    Glow(c, [&](float x, float y) { return std::hypot((x - 40) / rx, (y - by) / ry) * 12 - 12; }, 8, Pal::Cyan, 0.5f);
    Fill(c, [&](float x, float y) { return std::hypot((x - 40) / rx, (y - by) / ry) * 12 - 12; },
         [&](float x, float y, float) {
             // Each point is mapped back into the round ball of radius 12 before shading, so the
             // highlight stretches with the squashed shape.
             return ShadeSphere(40 + (x - 40) * 12 / rx, by + (y - by) * 12 / ry, 40, by, 12, Rgb(0xB8D4FF), 1.2f);
         });
    return c.Resolve();
}

}  // namespace

void GenerateCredits(COutput& out) {
    out.WriteText("assets/credits/credits.txt", kCredits);
    out.Png("assets/credits/logo.png", CreditsLogo());
    // No hot spot: the credits centre the sprite by its width themselves.
    SSprite s;
    // One sequence of 16 frames over 0.9 seconds, about 56 ms a frame, repeating.
    s.sequences.emplace_back();
    s.sequences.back().loop = "repeat";
    s.sequences.back().length = 0.9f;
    for (int f = 0; f < 16; ++f) s.sequences.back().frames.push_back(BounceFrame(f, 16));
    out.Sprite("assets/credits/bounce.sprite", s);
}

}  // namespace AssetGen
