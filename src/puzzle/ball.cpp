/*
 * Moves the level's balls through a grid of 20-pixel cells in half-pixel steps, letting cell
 * controllers react when a ball enters a cell or passes its exact centre. CBall keeps its
 * position, direction, speed and the cell it was last in. Step runs once per tick, and Draw places
 * the ball between ticks using the host's frame fraction and fades its spinners. CBallManager owns
 * the balls and steps them in Update. A ball removed during an update is held in m_dying until the
 * outermost update ends, so that ball's own Step can still return.
 */
#include "puzzle/ball.h"

#include <algorithm>
#include <cmath>

#include "puzzle/level.h"
#include "scene/effects.h"

namespace Bounzel {

namespace {
int Round(double v) { return RoundToInt(v); }
}  // namespace

// Every ball starts at speed 2, which also sets its tint.
CBall::CBall(CLevel& level) : m_level(level) { SetSpeed(2); }

bool CBall::IsAtTopSpeed() const { return m_speed == m_level.GetMaxSpeed(); }

// Only a change in the low two bits counts as a turn. At or above the level's top speed, a turn
// plays a ricochet panned by x and leaves a spark burst.
void CBall::SetDirection(int32_t d) {
    int32_t old = m_direction;
    m_direction = d;
    if (((old ^ d) & 3) != 0 && m_speed >= m_level.GetMaxSpeed()) {
        IPuzzleHost& host = m_level.GetHost();
        host.PlaySound("ricochet", Round(m_x));
        new CExplosionEntity(host.GetEntities(), host.GetGameSprites().Find("spark"), m_x, m_y, 7, 0.5f, true, 2.0,
                             0.015);
    }
}

int32_t CBall::Turn(int n) {
    SetDirection(TurnDirection(m_direction, n));
    return m_direction;
}

void CBall::SetSpeed(int32_t s) {
    m_speed = s;
    // Slow balls glow blue, fast ones red.
    float t = static_cast<float>(s - 1) / 6.0f;
    // Worked values: speed 1 gives blue 128 only; speed 2 gives t = 1/6, so red 26 and blue 106;
    // speed 7 gives red 160 and no blue; speed 0 raises blue to 149.
    auto mix = [&](int fast, int slow) {
        float v = std::max(0.0f, t) * static_cast<float>(fast) + std::max(0.0f, 1.0f - t) * static_cast<float>(slow);
        return std::min(255, static_cast<int>(v));
    };
    m_tint = PackColour(mix(160, 0), mix(0, 0), mix(0, 128), 0);
}

// Age is counted from the host time at this call, and Draw drops the spinner two seconds later.
void CBall::AddSpinner(ISprite* sprite, float rate) {
    CSpinner s;
    s.sprite.SetSprite(sprite);
    s.rate = rate;
    s.start = m_level.GetHost().GetTime();
    m_spinners.push_back(s);
}

// floor keeps negative positions in the cell to the left or above, so x = -1 lies in cell -1, not
// in cell 0.
static CCoord CellAt(float x, float y) {
    return CCoord(static_cast<int32_t>(std::floor(x / 20.0f)), static_cast<int32_t>(std::floor(y / 20.0f)));
}

void CBall::Step() {
    CCoord c0 = CellAt(m_x, m_y);
    int d = DirectionIndex(m_direction);
    if (m_suspended) {
        // A frozen ball (direction 4) has no way out: it waits for good rather than
        // taking its own blank cell for an open one.
        if (d == 4 || !m_level.GetCell(c0.x + kDirX[d], c0.y + kDirY[d]).IsBlank()) return;
        m_suspended = false;
        m_level.GetHost().PlaySound("poof", CellCentre(c0.x));
        // The ball sparks while the timer is above 1: starting from 50 that is 49 ticks, after
        // which the timer rests at 1.
        m_sparkTimer = 50;
    }
    bool sparking = m_sparkTimer > 1;
    if (sparking) --m_sparkTimer;

    // The number of half-pixel steps is fixed when the tick starts: a speed-up met on
    // the way takes effect from the next tick. Freezing (the level is won) or being
    // killed ends the walk at once.
    const int steps = std::max(0, m_speed);
    for (int i = 0; i < steps; ++i) {
        // The direction is read again on each half-step because a controller can turn or freeze
        // the ball partway through the walk.
        d = DirectionIndex(m_direction);
        if (d == 4) break;
        m_x += kUnitX[d] * 0.5f;
        m_y += kUnitY[d] * 0.5f;
        CCoord k = CellAt(m_x, m_y);
        CCell& cell = m_level.GetCell(k);
        if (k == m_cell) {
            // Half-pixel moves from a cell centre stay exact in float, so an offset of 10 on both
            // axes is hit as the ball crosses the middle. OnCentre fires only in the cell the ball
            // is already in.
            if (m_x - static_cast<float>(k.x * kCellSize) == 10.0f && m_y - static_cast<float>(k.y * kCellSize) == 10.0f)
                if (CCellController* c = GetControllerFor(cell.type)) c->OnCentre(*this, m_level, cell);
        } else {
            // The old cell's type is recorded before OnEnter, so a controller can see where the
            // ball came from. m_cell changes only after the callback.
            m_previousType = m_level.GetCell(m_cell).type;
            // GetCell may hand out the shared edge cell; look it up again for the new cell.
            CCell& entered = m_level.GetCell(k);
            if (CCellController* c = GetControllerFor(entered.type)) c->OnEnter(*this, m_level, entered);
        }
        m_cell = k;
        // The half-step's spark comes before the end of a killed ball's walk, so the
        // trail reaches the place it died.
        if (sparking) {
            IPuzzleHost& host = m_level.GetHost();
            // The emitter is found by handle each time, and a new one is made when the old one no
            // longer resolves.
            auto* emitter = dynamic_cast<CParticleEmitter*>(host.GetEntities().Resolve(m_sparkEmitter));
            if (!emitter) {
                emitter = new CParticleEmitter(host.GetEntities(), host.GetGameSprites().Find("spark"), kBlendAddAlpha);
                m_sparkEmitter = emitter->GetHandle();
            }
            emitter->SetPosition(m_x, m_y);
            emitter->Emit(1, 0.6f, 0.5f, 0.8f);
        }
        if (m_killed) return;
    }
}

void CBall::Draw(ICanvas& canvas) {
    IPuzzleHost& host = m_level.GetHost();
    double now = host.GetTime();
    int d = DirectionIndex(m_direction);
    float dx, dy;
    if (m_suspended) {
        // A waiting ball strains toward its way out.
        float k = 3.0f + 2.0f * static_cast<float>(std::sin(20.0 * now));
        // k swings between 1 and 5 pixels.
        dx = m_x + kUnitX[d] * k;
        dy = m_y + kUnitY[d] * k;
    } else {
        // The ball is drawn ahead by the part of the next tick already passed: speed 4 at fraction
        // 0.5 gives 0.5*4*0.5 = 1 pixel.
        float k = 0.5f * static_cast<float>(m_speed) * static_cast<float>(host.GetFraction());
        dx = m_x + kUnitX[d] * k;
        dy = m_y + kUnitY[d] * k;
    }
    int px = Round(dx), py = Round(dy);
    m_glow.colour = m_tint;
    if (!m_glow.IsEmpty()) canvas.DrawSprite(m_glow, px, py, 0.0);
    if (!m_sprite.IsEmpty()) canvas.DrawSprite(m_sprite, px, py, 0.0);

    for (size_t i = 0; i < m_spinners.size();) {
        CSpinner& s = m_spinners[i];
        double age = (now - s.start) / 2.0;
        // Age runs from 0 to 1 over two seconds. An expired spinner is erased without advancing i.
        if (age >= 1.0) {
            m_spinners.erase(m_spinners.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Alpha fades in to 255 by age 0.1 (0.1*2550), holds, then falls to 0 between age 0.75 and
        // 1 (0.25*1020 = 255). The sprite is drawn at half that value.
        double alpha = age < 0.1 ? age * 2550.0 : age >= 0.75 ? 255.0 - (age - 0.75) * 1020.0 : 255.0;
        CSpriteView v = s.sprite;
        v.mode = kBlendAddAlpha;
        v.alpha = std::clamp(static_cast<int>(alpha / 2.0), 0, 255);
        double a = s.rate * age;
        double r = 125.0 * age;
        // Four copies about a quarter turn apart spiral outward to a radius of 125 pixels, turning
        // by rate radians per unit of age.
        static constexpr double kQuarter[4] = {0.0, 1.57135, 3.1427, 4.71405};
        if (!v.IsEmpty())
            for (double q : kQuarter)
                canvas.DrawSprite(v, Round(px + r * std::sin(a + q) - 10.0), Round(py + r * std::cos(a + q) - 10.0), now);
        ++i;
    }
}

CBallManager::~CBallManager() = default;

CBall& CBallManager::AddBall(CCoord cell, int32_t direction, int32_t speed) {
    // A new ball starts on the centre of its cell. Speed is set after direction, so the tint
    // follows the speed given here.
    auto ball = std::make_unique<CBall>(m_level);
    ball->m_x = static_cast<float>(CellCentre(cell.x));
    ball->m_y = static_cast<float>(CellCentre(cell.y));
    ball->m_cell = cell;
    ball->SetDirection(direction);
    ball->SetSpeed(speed);
    m_balls.push_back(std::move(ball));
    return *m_balls.back();
}

void CBallManager::Update() {
    if (m_frozen) return;
    ++m_updating;
    // next is taken before Step, since a controller can remove the current ball from m_balls
    // during that call.
    for (auto it = m_balls.begin(); it != m_balls.end();) {
        auto next = std::next(it);
        (*it)->Step();
        it = next;
    }
    --m_updating;
    // m_updating counts how deep the updates are nested. Removed balls are freed only when the
    // outermost one finishes.
    if (m_updating == 0) m_dying.clear();
}

int CBallManager::CountMoving() const {
    int n = 0;
    for (const auto& b : m_balls)
        if (!b->m_suspended) ++n;
    return n;
}

// Every ball gets direction 4 and speed 0, and Update no longer steps them; Draw still draws them.
void CBallManager::Freeze() {
    for (auto& b : m_balls) {
        b->SetDirection(4);
        b->SetSpeed(0);
    }
    m_frozen = true;
}

void CBallManager::Draw(ICanvas& canvas) {
    for (auto& b : m_balls) b->Draw(canvas);
}

void CBallManager::RemoveBall(CBall& ball) {
    for (auto it = m_balls.begin(); it != m_balls.end(); ++it) {
        if (it->get() != &ball) continue;
        ball.m_killed = true;
        // Outside an update the erase destroys the ball at once, so the reference passed in must
        // not be used afterwards. A ball that is not in the list changes nothing.
        if (m_updating > 0)
            m_dying.push_back(std::move(*it));  // still running its own step
        m_balls.erase(it);
        return;
    }
}

// Raw pointers to the manager's balls, valid only while those balls stay in it.
std::vector<const CBall*> CBallManager::GetBalls() const {
    std::vector<const CBall*> out;
    for (const auto& b : m_balls) out.push_back(b.get());
    return out;
}

}  // namespace Bounzel
