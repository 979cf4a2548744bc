#pragma once
// Small loaders the front-end screens share: the title background and whole text files
// from the assets drive, each with a log line when the file is not there.

#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/image.h"
#include "foundation/string.h"

namespace Bounzel {

// "system/background.png" as it is stored (a palette picture); false, with a log line and
// the image empty, when it cannot be read.
bool LoadBackground(Norv::CDrive& drive, Norv::CImage& image, bool keepPalette = false);
// The rest of the file as text (at most maxBytes; more is cut off with a log line).
Norv::CString ReadWholeFile(Norv::CFile& file, uint32_t maxBytes = 4u << 20);

}  // namespace Bounzel
