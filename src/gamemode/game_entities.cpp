/*
 * Each entity's Draw passes the canvas to its game mode; the tiles, ice and balls entities skip
 * drawing when the canvas discards, while the reticule and HUD calls are made regardless.
 */
#include "gamemode/game_entities.h"

#include "gamemode/game_mode.h"

namespace Bounzel {

void CTilesEntity::Draw(ICanvas& canvas) {
    if (!canvas.Discards()) m_mode.GetLevel().DrawTiles(canvas);
}

void CReticuleEntity::Draw(ICanvas& canvas) { m_mode.DrawReticule(canvas); }

void CAllIceEntity::Draw(ICanvas& canvas) {
    if (!canvas.Discards()) m_mode.GetLevel().DrawIce(canvas);
}

void CBallsEntity::Draw(ICanvas& canvas) {
    if (!canvas.Discards()) m_mode.GetLevel().GetBalls().Draw(canvas);
}

void CHUDTextEntity::Draw(ICanvas& canvas) { m_mode.DrawHUD(canvas); }

}  // namespace Bounzel
