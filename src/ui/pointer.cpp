/*
 * Wraps the game's cursor sprite, or an empty sprite reference without a game, in an adapter.
 */
#include "ui/pointer.h"

#include "app/game.h"

namespace Bounzel {

std::unique_ptr<CSpriteAdapter> MakePointerSprite() {
    const CGame* game = GetGame();
    return std::make_unique<CSpriteAdapter>(game ? game->GetCursorSprite() : CSpriteRef());
}

}  // namespace Bounzel
