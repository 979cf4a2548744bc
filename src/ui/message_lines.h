#pragma once
// The lines of a message screen ("Life lost :(", "Good job! :)" and the like): white wave
// texts, each centred across the screen, 50 pixels apart, the block centred a little below
// the middle of the screen.

#include <cstddef>
#include <vector>

#include "foundation/string.h"
#include "scene/entity_manager.h"
#include "scene/sprite_view.h"

namespace Bounzel {

constexpr int kMessageLineSpacing = 50;

// The pen row of line i of n in a font of that line height.
int MessageLineY(int lineHeight, size_t count, size_t index);

// One wave floating text per line, lasting totalTime seconds and fading from fadeStart.
void ShowMessageLines(CEntityManager& entities, const IFont* font, const std::vector<Norv::CString>& lines,
                      float totalTime, float fadeStart);

}  // namespace Bounzel
