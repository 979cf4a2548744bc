#pragma once
// The application's four fonts as the scene's font views, for a screen to hold while it
// lives: buttons, texts and effects take an IFont. Outside the application's lifetime
// (tools, some tests) every font is an empty one that measures 0 and draws nothing.

#include <array>
#include <memory>

#include "app/game.h"
#include "scene/graphics_adapters.h"

namespace Bounzel {

class CGameFonts {
public:
    CGameFonts();
    const IFont* Get(CGame::EFont role) const;
    // The font of menus, buttons and messages ("arial28").
    const IFont* Game() const { return Get(CGame::kFontGame); }
    const IFont* Title() const { return Get(CGame::kFontTitle); }

private:
    std::array<std::unique_ptr<CFontAdapter>, CGame::kFontCount> m_fonts;
};

}  // namespace Bounzel
