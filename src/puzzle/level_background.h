#pragma once
// The level background: the 8-bit picture with a palette that the level's cells are
// copied from, read from a picture file or filled with one colour.

#include <cstdint>

#include "foundation/file.h"
#include "puzzle/level.h"

namespace Bounzel {

// Reads the level background from a picture file (normally an 8-bit PNG with a palette).
// A picture of another size keeps its top-left part, padded with its darkest colour; a
// picture without a palette is mapped onto a palette of its own colours (or, with more
// than 256 of them, a fixed colour cube). When the file cannot be read at all the
// background becomes plain black and false is returned, with the reason in the log, so
// the tiles are still drawn over a clean field and never over an old frame.
bool LoadLevelBackground(Norv::CFile& file, SLevelBackground& background);
// Fills the background with one colour.
void MakePlainBackground(SLevelBackground& background, uint32_t colour);

}  // namespace Bounzel
