#pragma once
// What a small screen (a menu, a message, the level complete screen) draws with besides
// its backdrop: the application's fonts, its pointer picture, and an entity manager on the
// game clock for the screen's texts, buttons and pointer. The fonts and the pointer are
// made before the entities and destroyed after them, since the entities draw with them.

#include <memory>

#include "scene/entity_manager.h"
#include "scene/game_entity_host.h"
#include "scene/graphics_adapters.h"
#include "ui/game_fonts.h"

namespace Bounzel {

class CScreenScene {
public:
    // The pointer draws over everything else a screen shows.
    static constexpr int kPointerDepth = 11;

    CScreenScene();
    CScreenScene(const CScreenScene&) = delete;
    CScreenScene& operator=(const CScreenScene&) = delete;

    const CGameFonts& Fonts() const { return m_fonts; }
    CEntityManager& Entities() { return m_entities; }
    // Adds the entity that draws the pointer where the player points.
    void AddPointer();

private:
    CGameFonts m_fonts;
    std::unique_ptr<CSpriteAdapter> m_pointer;
    CGameEntityHost m_host;
    CEntityManager m_entities{m_host};
};

}  // namespace Bounzel
