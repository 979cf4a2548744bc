/*
 * Places a message screen's lines: MessageLineY gives each pen row, and ShowMessageLines creates
 * one centred floating text per line.
 */
#include "ui/message_lines.h"

#include "scene/effects.h"

namespace Bounzel {

// Example: line height 30, two lines: (30 - 100 + 530) / 2 = 230, so rows 230 and 280.
int MessageLineY(int lineHeight, size_t count, size_t index) {
    return (lineHeight - kMessageLineSpacing * static_cast<int>(count) + 530) / 2 +
           kMessageLineSpacing * static_cast<int>(index);
}

void ShowMessageLines(CEntityManager& entities, const IFont* font, const std::vector<Norv::CString>& lines,
                      float totalTime, float fadeStart) {
    // A null font measures 0, so its lines sit at x 320.
    const int lineHeight = font ? font->GetLineHeight() : 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int width = font ? font->GetTextWidth(lines[i].View()) : 0;
        new CFloatingTextEntity(entities, font, lines[i], kWhite, (640 - width) / 2,
                                MessageLineY(lineHeight, lines.size(), i), totalTime, fadeStart, true);
    }
}

}  // namespace Bounzel
