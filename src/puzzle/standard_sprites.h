#pragma once
// The sprites a headless level needs, known by their descriptions only: the tiles every
// cell kind is made from and the effect and HUD sprites the puzzle asks for by name. The
// simulation plays with these when it is given no collections of its own; tests start
// from them and add what they need.

#include <memory>

#include "scene/headless_sprites.h"

namespace Bounzel {

// One tile per controller keyword, named by the keyword, plus "mirror a" and "mirror b"
// (two frames: whole and cracked), "pill50" (a pill worth 50), "ball", and the other
// names of the generated tile set ("block1" to "block6", "fixed mirror a" and "b"), so
// the shipped levels load with them too.
std::unique_ptr<CHeadlessSprites> MakeStandardTiles();
// The effect and HUD sprites the puzzle asks for by name.
std::unique_ptr<CHeadlessSprites> MakeStandardGameSprites();

}  // namespace Bounzel
