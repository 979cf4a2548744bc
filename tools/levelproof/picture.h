#pragma once
// Level pictures: the text form in which the shipped levels are drawn, turned into the
// level file (.bzlevel) the game reads. A picture is header lines "key: value" (title,
// author, scroll, and one "ball: X Y DIRECTION SPEED [suspended]" per ball, in the order
// the game should list them; lines starting with ";" are notes), a line "----", then 24
// rows of 32 characters, one per cell:
//
//     .  blank                #  block1        1-6  block1 .. block6
//     p  pill                 P  pill50        a b  mirror a / mirror b (the player's kind)
//     \  fixed mirror a       /  fixed mirror b
//     >  right   <  left   ^  up   v  down      (pushers)
//     C  clockwise            K  anticlockwise R  random
//     X  ballkiller           T  transporter   E  explosive
//     S  shield               W  weakshield    M  slime
//     I  ice                  F  fire          L  extralife
//     G  glass                +  speedup       -  slowdown
//     o  where a ball starts (blank; the ball comes from its "ball:" line)

#include <string>

namespace Bounzel {

// The level file of a picture. False with `error` saying what is wrong (an unknown cell
// with its column and row, a ball off its "o", a board of the wrong size).
bool ConvertPicture(const std::string& picture, std::string& level, std::string& error);

}  // namespace Bounzel
