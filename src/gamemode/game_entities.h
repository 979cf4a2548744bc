#pragma once
// The game mode's own entities. They keep no state: each draws one part of the game
// mode's picture at its depth, so the level, the effects the level makes and the HUD
// interleave by depth like every other entity.
//
//   CTilesEntity      0   the level's background blocks and tiles
//   CReticuleEntity   1   the reticule and the pulsing mirror preview under the pointer
//   CAllIceEntity     3   the sliding ice blocks
//   CBallsEntity      4   the balls
//   CHUDTextEntity   13   the HUD panels, numbers, lives and the ticker
//
// On a canvas that shows nothing (headless play) they draw nothing at all, which keeps a
// verifying run to the play itself.

#include "scene/entity_manager.h"

namespace Bounzel {

class CGameMode;

class CTilesEntity : public CGameEntity {
public:
    CTilesEntity(CEntityManager& manager, CGameMode& mode) : CGameEntity(manager, 0), m_mode(mode) {}
    void Draw(ICanvas& canvas) override;

private:
    CGameMode& m_mode;
};

class CReticuleEntity : public CGameEntity {
public:
    CReticuleEntity(CEntityManager& manager, CGameMode& mode) : CGameEntity(manager, 1), m_mode(mode) {}
    void Draw(ICanvas& canvas) override;

private:
    CGameMode& m_mode;
};

class CAllIceEntity : public CGameEntity {
public:
    CAllIceEntity(CEntityManager& manager, CGameMode& mode) : CGameEntity(manager, 3), m_mode(mode) {}
    void Draw(ICanvas& canvas) override;

private:
    CGameMode& m_mode;
};

class CBallsEntity : public CGameEntity {
public:
    CBallsEntity(CEntityManager& manager, CGameMode& mode) : CGameEntity(manager, 4), m_mode(mode) {}
    void Draw(ICanvas& canvas) override;

private:
    CGameMode& m_mode;
};

class CHUDTextEntity : public CGameEntity {
public:
    CHUDTextEntity(CEntityManager& manager, CGameMode& mode) : CGameEntity(manager, 13), m_mode(mode) {}
    void Draw(ICanvas& canvas) override;

private:
    CGameMode& m_mode;
};

}  // namespace Bounzel
