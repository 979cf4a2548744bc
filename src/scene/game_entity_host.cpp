/*
 * Answers entities from the game clock's current frame and from CGame when one exists; without a
 * game, sounds are dropped, the pointer reads 0, 0 and full redraw is false.
 */
#include "scene/game_entity_host.h"

#include "app/game.h"
#include "app/game_clock.h"

namespace Bounzel {

double CGameEntityHost::GetTime() const { return GetGameClock().GetVirtualTime(); }
double CGameEntityHost::GetFraction() const { return GetGameClock().GetFraction(); }
uint32_t CGameEntityHost::GetTickCounter() const { return GetGameClock().GetTicks(); }

void CGameEntityHost::PlaySound(std::string_view name, int x) {
    // PanAt turns x 480 into 0.5 and x 0 into -1.
    if (CGame* game = GetGame()) game->PlaySound(Norv::CString(name), PanAt(x));
}

int CGameEntityHost::GetPointerX() const {
    const CGame* game = GetGame();
    return game ? game->GetMouseX() : 0;
}

int CGameEntityHost::GetPointerY() const {
    const CGame* game = GetGame();
    return game ? game->GetMouseY() : 0;
}

bool CGameEntityHost::IsFullRedraw() const {
    const CGame* game = GetGame();
    return game && game->GetFullRedraw();
}

}  // namespace Bounzel
