#pragma once
// The narrow interface through which the level, its cells and its balls reach the game
// mode: the entity manager and sprite collections, sounds, kid mode, score, lives, the
// level-complete step, the mode's clock and its timeline. CGameMode implements it
// (its resources object and CGameClock/CTimeLine behind it); CSimulation implements it
// for headless runs; tests implement it too.

#include <cstdint>
#include <string_view>

#include "foundation/message.h"
#include "puzzle/coord.h"
#include "scene/effects.h"
#include "scene/entity_manager.h"
#include "scene/sprite_view.h"
#include "timing/time_line.h"

namespace Bounzel {

class CLevel;

// A delayed instruction to a level, delivered through the mode's timeline.
class CLevelMessage : public Norv::CMessage {
public:
    enum EKind : int32_t { kExplode = 0 };
    CLevelMessage(int32_t k, int32_t cx, int32_t cy) : kind(k), x(cx), y(cy) {}
    int32_t kind;
    int32_t x, y;
};

class IPuzzleHost {
public:
    virtual ~IPuzzleHost() = default;

    virtual CEntityManager& GetEntities() = 0;
    virtual const ISpriteCollection& GetTileSprites() const = 0;
    virtual const ISpriteCollection& GetGameSprites() const = 0;
    // Plays a named sound effect ("ping", "blockhit", ...) panned by a horizontal pixel
    // position: the game mode plays it with CGame::PlaySound(name, PanAt(x)).
    virtual void PlaySound(std::string_view name, int x) = 0;
    virtual bool IsKidMode() const = 0;

    virtual void AddPoints(int points) = 0;
    // An extra life was collected from that cell.
    virtual void AddLife(CCoord cell) = 0;
    // The last pill is gone (the balls are already frozen).
    virtual void LevelComplete() = 0;

    // Game seconds of the mode's clock frame (the time of the current tick).
    virtual double GetTime() const = 0;
    virtual double GetFraction() const = 0;
    // The mode's timeline, on which delayed messages (chain explosions) wait; its times
    // are those of GetTime.
    virtual Tockle::CTimeLine& GetTimeLine() = 0;

    // The application's "arial28" font, or nullptr when there is none (headless).
    virtual const IFont* GetFont() const = 0;
    // The extra-life picture ("gamemode/misc/extralife.png") as coverage values.
    virtual const SCoverageMap& GetExtraLifePicture() const = 0;
};

}  // namespace Bounzel
