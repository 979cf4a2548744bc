#include "ui/game_fonts.h"

namespace Bounzel {

namespace {
// Stands in for the fonts when there is no application.
const Plimb::CFont& EmptyFont() {
    static const Plimb::CFont font;
    return font;
}
}  // namespace

CGameFonts::CGameFonts() {
    const CGame* game = GetGame();
    for (int role = 0; role < CGame::kFontCount; ++role)
        m_fonts[static_cast<size_t>(role)] =
            std::make_unique<CFontAdapter>(game ? game->GetFont(static_cast<CGame::EFont>(role)) : EmptyFont());
}

const IFont* CGameFonts::Get(CGame::EFont role) const {
    const int index = role >= 0 && role < CGame::kFontCount ? role : CGame::kFontGame;
    return m_fonts[static_cast<size_t>(index)].get();
}

}  // namespace Bounzel
