#include "ui/pause_mode.h"

#include <utility>

#include "app/game.h"
#include "blitter/frosted_copy.h"
#include "foundation/output_stream.h"
#include "scene/graphics_adapters.h"

namespace Bounzel {

CPauseMode::CPauseMode(const Norv::CImage& screen) {
    if (!Plimb::FrostedCopy(screen, m_backdrop)) Norv::LogLine("CPauseMode: no picture of the paused screen to show");
}

void CPauseMode::Draw(Norv::CImage& image) {
    if (m_backdrop.HasPixels()) image.CopyToPosition(m_backdrop, 0, 0);
    CFrameCanvas canvas(image);
    const IFont* font = m_fonts.Game();
    for (auto [text, y] : {std::pair{kTitle, kTitleY}, std::pair{kHint, kHintY}})
        canvas.DrawText(*font, text, (image.GetWidth() - font->GetTextWidth(text)) / 2, y, kWhite, 255, kBlendNormal);
}

bool CPauseMode::QuitRequest() {
    // Escape reaches here from a Tick, which may run on the render worker: the unpause
    // is carried out by the main thread after the frame.
    if (CGame* game = GetGame()) game->RequestUnPause();
    return false;
}

}  // namespace Bounzel
