#pragma once
// Balls travel the grid in straight lines in half-pixel steps and call the controllers
// of the cells they cross and pass the centres of. They never collide with each other.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "foundation/handle_object.h"
#include "puzzle/cell.h"
#include "puzzle/coord.h"
#include "scene/entity_manager.h"
#include "scene/sprite_view.h"

namespace Bounzel {

class CLevel;

class CBall : public Norv::CHandleObject {
public:
    struct CSpinner {
        CSpriteView sprite;
        float rate = 0.0f;      // radians per unit of age
        double start = 0.0;     // game seconds
    };

    explicit CBall(CLevel& level);
    ~CBall() override = default;

    // Sets the direction; at top speed a change of course ricochets with a spark burst.
    void SetDirection(int32_t d);
    int32_t Turn(int n);
    void SetSpeed(int32_t s);
    void AddSpinner(ISprite* sprite, float rate);
    bool IsAtTopSpeed() const;
    // One game tick of movement.
    void Step();
    void Draw(ICanvas& canvas);

    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    void SetPosition(float x, float y) {
        m_x = x;
        m_y = y;
    }
    CCoord GetCell() const { return m_cell; }
    void SetCell(CCoord c) { m_cell = c; }
    int32_t GetDirection() const { return m_direction; }
    int32_t GetSpeed() const { return m_speed; }
    bool IsSuspended() const { return m_suspended; }
    void SetSuspended(bool s) { m_suspended = s; }
    uint32_t GetTint() const { return m_tint; }
    CCell::EController GetPreviousType() const { return m_previousType; }
    int32_t GetSparkTimer() const { return m_sparkTimer; }
    void SetSparkTimer(int32_t t) { m_sparkTimer = t; }
    const std::vector<CSpinner>& GetSpinners() const { return m_spinners; }
    CSpriteView& GetSprite() { return m_sprite; }
    CSpriteView& GetGlow() { return m_glow; }
    bool IsKilled() const { return m_killed; }
    CLevel& GetLevel() const { return m_level; }

private:
    friend class CBallManager;

    CSpriteView m_sprite;
    CSpriteView m_glow;
    float m_x = 0.0f, m_y = 0.0f;
    CCoord m_cell;
    bool m_suspended = false;
    int32_t m_direction = 0;
    int32_t m_speed = 2;
    CLevel& m_level;
    uint32_t m_tint = 0;
    std::vector<CSpinner> m_spinners;
    CCell::EController m_previousType = CCell::kBlank;
    int32_t m_sparkTimer = 0;
    CEntityHandle m_sparkEmitter;
    bool m_killed = false;
};

class CBallManager : public Norv::CHandleObject {
public:
    explicit CBallManager(CLevel& level) : m_level(level) { SetName("ball manager"); }
    ~CBallManager();
    CBallManager(const CBallManager&) = delete;
    CBallManager& operator=(const CBallManager&) = delete;

    // A new ball at the cell's centre; the caller sets its sprites and suspension.
    CBall& AddBall(CCoord cell, int32_t direction, int32_t speed);
    // Steps every ball in the order added, unless frozen.
    void Update();
    int CountMoving() const;
    size_t GetCount() const { return m_balls.size(); }
    // Stops every ball for good (the level is won).
    void Freeze();
    bool IsFrozen() const { return m_frozen; }
    void Draw(ICanvas& canvas);
    // Unlinks and destroys the ball. During a step the ball is kept alive until the
    // step is over, so the ball's own code never runs on a deleted object.
    void RemoveBall(CBall& ball);
    // The balls in the order added (for tests and the simulation's reports).
    std::vector<const CBall*> GetBalls() const;

private:
    CLevel& m_level;
    std::list<std::unique_ptr<CBall>> m_balls;
    std::vector<std::unique_ptr<CBall>> m_dying;
    bool m_frozen = false;
    int m_updating = 0;
};

}  // namespace Bounzel
