#pragma once
// The house style, shared by every painter: shapes as signed distances, fills with
// bevel light, outlined symbols, glossy plates, glows. Coordinates are logical pixels of
// the final picture.

#include <functional>

#include "draw.h"
#include "image.h"

namespace AssetGen {

using Sdf = std::function<float(float, float)>;
using Shader = std::function<SColour(float, float, float)>;  // x, y, signed distance

// The palette of the game: deep blue-black grounds and neon accents.
namespace Pal {
inline const SColour Ink = Rgb(0x04060F);
inline const SColour Night = Rgb(0x0A0F24);
inline const SColour Cyan = Rgb(0x35E6FF);
inline const SColour Magenta = Rgb(0xFF3FD8);
inline const SColour Lime = Rgb(0x7CFF4F);
inline const SColour Amber = Rgb(0xFFB22E);
inline const SColour Red = Rgb(0xFF3B3B);
inline const SColour Violet = Rgb(0x9B6BFF);
inline const SColour Yellow = Rgb(0xFFE14A);
inline const SColour White = Rgb(0xFFFFFF);
}  // namespace Pal

// Fills the inside of sdf (negative) with colours from the shader.
void Fill(CCanvas& c, const Sdf& sdf, const Shader& shader, float soft = 0.15f, bool additive = false);
void Fill(CCanvas& c, const Sdf& sdf, const SColour& colour, float soft = 0.15f);
// A ring of the given width along the outline of sdf (centred on the edge).
void Stroke(CCanvas& c, const Sdf& sdf, float width, const SColour& colour, float soft = 0.15f);
// A soft glow around sdf: alpha falls from `strength` at the edge over `radius`.
void Glow(CCanvas& c, const Sdf& sdf, float radius, const SColour& colour, float strength = 0.8f,
          bool additive = false);

// Bevel light for a point at signed distance d inside sdf: positive on edges facing the
// upper left, negative on the others, zero in the flat middle.
float Bevel(const Sdf& sdf, float x, float y, float width);

// A symbol: dark outline, then a fill with bevel light and a gloss on its upper part.
void Symbol(CCanvas& c, const Sdf& sdf, const SColour& colour, float outline = 1.0f, float bevel = 1.2f);

// A rounded plate of the given size centred in the canvas: dark tinted glass with a
// neon rim, bevel and gloss. Returns its signed distance.
Sdf Plate(CCanvas& c, const SColour& body, const SColour& rim, float margin = 1.0f, float radius = 4.0f);

// A shaded sphere.
void Ball(CCanvas& c, float cx, float cy, float r, const SColour& base, float specular = 1.0f,
          const SColour& rim = SColour(0.5f, 0.8f, 1.0f, 1.0f));

// A glossy ball on a faint shadow, centred in a size x size picture.
CImage8 BallSprite(int size, float radius, const SColour& base);

// A soft radial glow sprite: white core falling off to transparent.
CImage8 GlowSprite(int size, const SColour& colour, float power = 2.0f, float core = 0.0f);

// Shape helpers (signed distance functions).
Sdf ArrowShape(float cx, float cy, float len, float width, float headLen, float headWidth, float angle);
Sdf HeartShape(float cx, float cy, float size);
Sdf CapsuleShape(float ax, float ay, float bx, float by, float r);
Sdf ShieldShape(float cx, float cy, float w, float h);
Sdf RotateSdf(const Sdf& sdf, float cx, float cy, float angle);
Sdf Union(const Sdf& a, const Sdf& b);
Sdf Subtract(const Sdf& a, const Sdf& b);

}  // namespace AssetGen
