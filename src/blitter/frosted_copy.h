#pragma once
// The frosted copy of a screen: the picture behind the pause screen, the messages between
// lives and levels and the in-game menu. Each pixel becomes the sum of its 3x3
// neighbourhood divided by 16, so the game shows through blurred and darkened to 9/16,
// and text drawn over it stands out. The work is FFrostBlock's (kernels.h); this chooses
// the routine the way the renderer chose its copy functions and handles the image.

#include "blitter/kernels.h"
#include "foundation/image.h"

namespace Plimb {

// Makes destination a new image of the source's size holding its frosted copy. A 32-bit
// source keeps its pixel format (the top byte of each pixel, alpha or unused, is kept);
// any other source is converted to BGRA_8888 first. False, with destination empty, when
// the source has no pixels or the copy cannot be made.
bool FrostedCopy(const Norv::CImage& source, Norv::CImage& destination);

// The routine for this process: the SSE2 one unless the renderer was started without its
// fast functions.
FFrostBlock ChooseFrostBlock();

}  // namespace Plimb
