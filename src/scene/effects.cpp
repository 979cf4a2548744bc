/*
 * Effect entities that the entity manager updates once per tick and draws once per frame. Update
 * advances motion by one tick's step. Draw places each sprite between the tick's position and the
 * next one, using the host's Fraction. Time-limited effects compare Now() with their start time in
 * Draw and remove themselves there once their time runs out. Particle effects draw their random
 * directions from Norv::GetRandom, create no particles when the host ShowsNothing, and skip
 * drawing on a canvas that Discards.
 */
#include "scene/effects.h"

#include <algorithm>
#include <cmath>

#include "foundation/random.h"

namespace Bounzel {

namespace {

constexpr double kPi = 3.14159265358979323846;

int Round(double v) { return RoundToInt(v); }
// Rounds, then clamps to 0..255: 300.4 gives 255 and -3 gives 0.
int ClampAlpha(double a) { return std::clamp(Round(a), 0, 255); }
float Uniform() { return static_cast<float>(Norv::GetRandom().NextDouble()); }

// Scales each of the three low bytes by k, truncating and clamping to 0..255, and keeps the top
// byte. For example, 0xFF804020 with k 0.5 gives 0xFF402010.
uint32_t ScaleColour(uint32_t colour, float k) {
    auto ch = [&](int shift) {
        int v = static_cast<int>(static_cast<float>((colour >> shift) & 255) * k);
        return static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
    };
    return (colour & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

}  // namespace

// ---- glow ----

CGlowEntity::CGlowEntity(CEntityManager& manager, ISprite* sprite, int x, int y, uint32_t colour,
                         float duration, bool additive)
    : CGameEntity(manager), m_view(sprite), m_start(Now()), m_duration(duration) {
    m_view.SetPosition(x, y);
    m_view.colour = colour;
    m_view.alpha = 255;
    m_view.mode = additive ? kBlendAddAlpha : kBlendAlpha;
}

// Fades quadratically with the fraction f of the duration elapsed: f 0.5 gives 0.25 × 255, rounded
// to 64. A duration of zero or less gives 0 at once.
int CGlowEntity::AlphaAt(double now) const {
    double f = m_duration > 0.0f ? (now - m_start) / m_duration : 1.0;
    if (f >= 1.0) return 0;
    return ClampAlpha((1.0 - f) * (1.0 - f) * 255.0);
}

void CGlowEntity::Draw(ICanvas& canvas) {
    double now = Now();
    double f = m_duration > 0.0f ? (now - m_start) / m_duration : 1.0;
    // Removal happens on a drawn frame, once the whole duration has passed.
    if (f >= 1.0) {
        RemoveSelf();
        return;
    }
    m_view.alpha = AlphaAt(now);
    if (!m_view.IsEmpty()) canvas.DrawSprite(m_view, m_view.x, m_view.y, now);
}

// ---- sprite explosion ----

CExplosionEntity::CExplosionEntity(CEntityManager& manager, ISprite* sprite, float cx, float cy, int count,
                                   float lifetime, bool additive, double topSpeed, double gravity)
    : CGameEntity(manager, 7), m_view(sprite), m_start(Now()), m_lifetime(lifetime),
      m_gravity(static_cast<float>(gravity)) {
    m_view.mode = additive ? kBlendAddAlpha : kBlendAlpha;
    // Caps the count at 100000, and at 0 when the host ShowsNothing.
    count = Host().ShowsNothing() ? 0 : std::clamp(count, 0, 100000);
    m_particles.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The angle spans a full turn around pi. The speed is a Uniform fraction of topSpeed. Sine
        // gives the x velocity and cosine the y.
        double a = kPi - Uniform() * 2.0 * kPi;
        double s = Uniform() * topSpeed;
        m_particles.push_back({cx, cy, static_cast<float>(std::sin(a) * s), static_cast<float>(std::cos(a) * s)});
    }
}

// The position moves by the old velocity before gravity changes it. Draw relies on this when it
// extrapolates by frac × velocity.
void CExplosionEntity::Update(double) {
    for (auto& p : m_particles) {
        p.x += p.vx;
        p.y += p.vy;
        p.vy += m_gravity;
    }
}

void CExplosionEntity::Draw(ICanvas& canvas) {
    double now = Now();
    if (now - m_start > m_lifetime) {
        RemoveSelf();
        return;
    }
    if (m_view.IsEmpty() || canvas.Discards()) return;
    float frac = static_cast<float>(Fraction());
    for (const auto& p : m_particles) canvas.DrawSprite(m_view, Round(p.x + frac * p.vx), Round(p.y + frac * p.vy), 0.0);
}

// ---- 3D particle burst ----

CParticleExplosionEntity::CParticleExplosionEntity(CEntityManager& manager, float cx, float cy, uint32_t colour,
                                                   int count, float duration, float size, float distance,
                                                   ISprite* sprite)
    : CGameEntity(manager, 7), m_view(sprite), m_cx(cx), m_cy(cy), m_start(Now()), m_duration(duration),
      m_size(size), m_distance(distance) {
    m_view.mode = kBlendAddAlpha;
    count = Host().ShowsNothing() ? 0 : std::clamp(count, 0, 100000);
    m_particles.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // A uniform point on the sphere: z uniform, angle uniform around the z axis.
        float pz = Uniform() * 2.0f - 1.0f;
        float a = static_cast<float>(Uniform() * 2.0 * kPi);
        float r = std::sqrt(std::max(0.0f, 1.0f - pz * pz));
        // Dims particles by their z: pz −1 keeps full colour (k 1), and pz 1 keeps a fifth (k
        // 0.2).
        float k = 1.0f - ((pz + 1.0f) / 2.0f) * 0.8f;
        m_particles.push_back({r * std::cos(a), r * std::sin(a), pz, ScaleColour(colour, k)});
    }
}

void CParticleExplosionEntity::Update(double) {
    // The expansion grows by the rate each tick. The rate shrinks by the 0.956 factor but never
    // below 0.02, so the burst keeps spreading slowly until it expires.
    m_expansion += m_rate;
    m_rate = std::max(m_rate * 0.956f, 0.02f);
}

void CParticleExplosionEntity::Draw(ICanvas& canvas) {
    double now = Now();
    double t = now - m_start;
    double f = m_duration > 0.0f ? t / m_duration : 1.0;
    if (f >= 1.0) {
        RemoveSelf();
        return;
    }
    // Alpha is full for the first half of the duration, then falls linearly. At f 0.75 it is 255 −
    // 127.5, rounded to 128.
    m_view.alpha = f < 0.5 ? 255 : ClampAlpha(255.0 - (f - 0.5) * 510.0);
    if (m_view.IsEmpty() || canvas.Discards()) return;
    // d is the viewing distance. Each point is projected with the factor 200 / (scale × pz + d).
    float d = m_size * 60.0f + m_distance;
    // The scale is interpolated from this tick's expansion toward the next tick's.
    float scale = (static_cast<float>(Fraction()) * m_rate + m_expansion) * m_size;
    float c = 1.0f, s = 0.0f;
    if (m_spin != 0.0f) {
        c = static_cast<float>(std::cos(m_spin * t));
        s = static_cast<float>(std::sin(m_spin * t));
    }
    for (const auto& p : m_particles) {
        float denom = scale * p.pz + d;
        if (std::fabs(denom) < 1e-3f) continue;  // a point at the eye would fly off to infinity
        float k = 200.0f / denom;
        float ox = scale * p.px * k, oy = scale * p.py * k;
        if (m_spin != 0.0f) {
            float rx = ox * c - oy * s;
            oy = ox * s + oy * c;
            ox = rx;
        }
        CSpriteView v = m_view;
        v.colour = p.colour;
        canvas.DrawSprite(v, Round(m_cx + ox), Round(m_cy + oy), 0.0);
    }
}

// ---- particle trail ----

CParticleEmitter::CParticleEmitter(CEntityManager& manager, ISprite* sprite, int mode)
    : CGameEntity(manager, 7), m_view(sprite) {
    m_view.mode = mode;
}

// Particles start at the emitter's position. Fade and death are counted in ticks, at 100 per
// second. For example, fadeStart 0.5 and life 1.0 give fade at +50, death at +100 and a fadeRate
// of 255/50 = 5.1 alpha per tick.
void CParticleEmitter::Emit(int count, float speed, float fadeStart, float life) {
    count = Host().ShowsNothing() ? 0 : std::clamp(count, 0, 10000);
    for (int i = 0; i < count; ++i) {
        float a = static_cast<float>(Uniform() * 2.0 * kPi);
        float s = Uniform() * speed;
        SParticle p;
        p.x = m_x;
        p.y = m_y;
        p.vx = std::cos(a) * s;
        p.vy = std::sin(a) * s;
        p.birth = m_ticks;
        p.fade = m_ticks + static_cast<uint32_t>(std::max(0.0f, fadeStart * 100.0f));
        p.death = m_ticks + static_cast<uint32_t>(std::max(0.0f, life * 100.0f));
        // Keeps death after fade, so the fadeRate divisor is at least 1.
        if (p.death <= p.fade) p.death = p.fade + 1;
        p.fadeRate = 255.0f / static_cast<float>(p.death - p.fade);
        m_particles.push_back(p);
    }
}

// Compacts the particles in place, in order, dropping each whose death tick has come.
void CParticleEmitter::Update(double) {
    ++m_ticks;
    size_t out = 0;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        SParticle p = m_particles[i];
        if (m_ticks >= p.death) continue;
        p.x += p.vx;
        p.y += p.vy;
        p.vy += m_gravity;
        m_particles[out++] = p;
    }
    m_particles.resize(out);
}

void CParticleEmitter::Draw(ICanvas& canvas) {
    if (m_view.IsEmpty() || canvas.Discards()) return;
    float frac = static_cast<float>(Fraction());
    for (const auto& p : m_particles) {
        CSpriteView v = m_view;
        // Alpha is full until the particle's fade tick, then drops by fadeRate each tick.
        v.alpha = m_ticks < p.fade ? 255 : ClampAlpha(255.0f - static_cast<float>(m_ticks - p.fade) * p.fadeRate);
        canvas.DrawSprite(v, Round(p.x + frac * p.vx), Round(p.y + frac * p.vy), 0.0);
    }
}

// ---- bouncing sprite ----

CBounceyEntity::CBounceyEntity(CEntityManager& manager, ISprite* sprite, int depth)
    : CGameEntity(manager, depth), m_view(sprite), m_start(Now()) {
    m_view.mode = kBlendAlpha;
    // Starts at a random x between 50 and 590 at the top, with a random sideways speed of up to 15
    // either way.
    m_x = 50.0f + 540.0f * Uniform();
    m_y = 0.0f;
    m_vx = 30.0f * Uniform() - 15.0f;
    m_vy = 5.0f * Uniform();
    m_px = m_x;
    m_py = m_y;
}

void CBounceyEntity::Launch(float x, float y, float vx, float vy) {
    m_x = m_px = x;
    m_y = m_py = y;
    m_vx = vx;
    m_vy = vy;
}

void CBounceyEntity::Update(double) {
    // The previous position is kept so that Draw can interpolate between it and the new one.
    m_px = m_x;
    m_py = m_y;
    m_x += m_vx;
    m_y += m_vy;
    m_vy += m_gravity;
    float half = m_view.sprite ? static_cast<float>(m_view.sprite->GetWidth()) / 2.0f : 0.0f;
    bool bounced = false;
    float speed = 0.0f;
    // At a side the x is clamped to half a sprite width inside the 0..640 range, and the x
    // velocity is reversed and halved. At the floor the y velocity is reversed and keeps 0.6 of
    // its size.
    if (m_x < half || m_x > 640.0f - half) {
        m_x = m_x < half ? half : 640.0f - half;
        m_vx = -0.5f * m_vx;
        bounced = true;
        speed = std::fabs(m_vx);
    }
    if (m_y > m_floor) {
        m_y = m_floor;
        m_vy = -0.6f * m_vy;
        bounced = true;
        speed = std::max(speed, std::fabs(m_vy));
    }
    // Pings only on bounces faster than 0.1, so the sound stops as the motion dies out. The sound
    // is panned at the previous x.
    if (bounced && m_sound && speed > 0.1f) Host().PlaySound("ping", Round(m_px));
}

void CBounceyEntity::Draw(ICanvas& canvas) {
    double t = Now() - m_start;
    if (t >= m_fadeEnd) {
        RemoveSelf();
        return;
    }
    int alpha = 255;
    // Alpha falls linearly from 255 at m_fadeStart to 0 at m_fadeEnd.
    if (t > m_fadeStart && m_fadeEnd > m_fadeStart) alpha = ClampAlpha(255.0 * (m_fadeEnd - t) / (m_fadeEnd - m_fadeStart));
    if (m_view.IsEmpty()) return;
    float frac = static_cast<float>(Fraction());
    CSpriteView v = m_view;
    v.alpha = alpha;
    v.mode = kBlendAlpha;
    canvas.DrawSprite(v, Round(m_px + frac * (m_x - m_px)), Round(m_py + frac * (m_y - m_py)), Now());
}

// ---- falling picture ----

CFallingEntity::CFallingEntity(CEntityManager& manager, ISprite* sprite, float floor, int depth)
    : CGameEntity(manager, depth), m_view(sprite), m_floor(floor) {}

void CFallingEntity::Update(double) {
    m_px = m_x;
    m_py = m_y;
    m_x += m_vx;
    m_y += m_vy;
    // Gravity adds 0.02 per tick. Each floor hit reverses and halves the fall speed, and it plays
    // "blockhit" only while that speed exceeds 0.05.
    m_vy += 0.02f;
    if (m_y > m_floor) {
        m_y = m_floor;
        m_vy = -m_vy / 2.0f;
        if (std::fabs(m_vy) > 0.05f) Host().PlaySound("blockhit", Round(m_x));
    }
}

void CFallingEntity::Draw(ICanvas& canvas) {
    if (m_view.IsEmpty()) return;
    float frac = static_cast<float>(Fraction());
    canvas.DrawSprite(m_view, Round(m_px + frac * (m_x - m_px)), Round(m_py + frac * (m_y - m_py)), Now());
}

// ---- floating text ----

CFloatingTextEntity::CFloatingTextEntity(CEntityManager& manager, const IFont* font, const Norv::CString& text,
                                         uint32_t colour, int x, int y, float totalTime, float fadeStart, bool wave,
                                         int depth)
    : CGameEntity(manager, depth), m_font(font), m_text(text), m_colour(colour), m_x(x), m_y(y),
      m_total(totalTime), m_fade(fadeStart), m_wave(wave), m_start(Now()) {}

// The fade-in alpha rises by 10 each tick up to 255. Draw uses the smaller of it and the end fade.
void CFloatingTextEntity::Update(double) { m_alpha = std::min(255, m_alpha + 10); }

int CFloatingTextEntity::PlainAlpha(double t) const {
    // Alpha is full until m_fade, then falls linearly to 0 at m_total. With total 2 and fade 1, t
    // 1.5 gives 127.5, rounded to 128.
    if (t <= m_fade || m_total <= m_fade) return 255;
    return ClampAlpha(255.0 * (m_total - t) / (m_total - m_fade));
}

void CFloatingTextEntity::Draw(ICanvas& canvas) {
    double t = Now() - m_start;
    // A total time of zero or less never expires.
    if (m_total > 0.0f && t > m_total) {
        RemoveSelf();
        return;
    }
    if (m_blinkOn > 0 || m_blinkOff > 0) {
        uint32_t period = static_cast<uint32_t>(std::max(1, m_blinkOn + m_blinkOff));
        // The text shows while the tick counter mod (on + off) is below on. With on 30 and off 20,
        // ticks 0–29 of every 50 show.
        if (Host().GetTickCounter() % period >= static_cast<uint32_t>(m_blinkOn)) return;
    }
    if (!m_font) return;
    int fade = std::min(PlainAlpha(t), m_alpha);
    if (!m_wave) {
        canvas.DrawText(*m_font, m_text.View(), m_x, m_y, m_colour, fade, kBlendAlpha);
        return;
    }
    // Wave text: each character fades in by its distance from the start of the line and
    // bobs on its own phase of the wave. It is added to the picture with its alpha: plain
    // additive drawing would ignore the alpha, so the text would appear all at once and
    // vanish at the end of its time instead of sweeping in and fading out.
    std::string_view text = m_text.View();
    int offset = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string_view ch = text.substr(i, 1);
        // A character at pixel offset 100 starts to appear at t = 100/255 ≈ 0.39 s and is full at
        // about 1.39 s. It is also held under the end fade.
        int alpha = std::clamp(std::min(Round(t * 255.0 - offset), fade), 0, 255);
        // The character bobs up to 12 pixels, its phase shifted by offset/100.
        int dy = Round(std::sin(3.0 * t + offset / 100.0) * 12.0);
        if (alpha > 0) canvas.DrawText(*m_font, ch, m_x + offset, m_y + dy, m_colour, alpha, kBlendAddAlpha);
        // The offset advances even for characters that are not drawn, so every character keeps its
        // place.
        offset += m_font->GetTextWidth(ch);
    }
}

// ---- exploding picture ----

CExplodingTextEntity::CExplodingTextEntity(CEntityManager& manager, float cx, float cy, const SCoverageMap& map,
                                           ISprite* sprite, float duration)
    : CGameEntity(manager, 7), m_view(sprite), m_cx(cx), m_cy(cy), m_start(Now()), m_duration(duration) {
    m_view.mode = kBlendAddAlpha;
    // Negative sizes count as 0, and the cell count is capped by the number of values held.
    size_t cells = static_cast<size_t>(std::max(0, map.width)) * static_cast<size_t>(std::max(0, map.height));
    cells = Host().ShowsNothing() ? 0 : std::min(cells, map.values.size());
    for (size_t i = 0; i < cells; ++i) {
        float v = map.values[i];
        if (v == 0.0f) continue;
        int col = static_cast<int>(i % static_cast<size_t>(map.width));
        int row = static_cast<int>(i / static_cast<size_t>(map.width));
        // Each covered cell becomes a point offset from the picture's centre, in hundredths. For
        // example, column 150 of a 200-wide map gives 0.5.
        m_particles.push_back({(col - map.width / 2.0f) / 100.0f, (row - map.height / 2.0f) / 100.0f, v});
    }
}

void CExplodingTextEntity::Update(double) {
    m_expansion += m_rate;
    m_rate = std::max(m_rate * 0.956f, 0.02f);
}

void CExplodingTextEntity::Draw(ICanvas& canvas) {
    double f = m_duration > 0.0f ? (Now() - m_start) / m_duration : 1.0;
    if (f >= 1.0) {
        RemoveSelf();
        return;
    }
    // Alpha is full until 90% of the duration, then falls steeply. At f 0.95 it is 127.5, rounded
    // to 128.
    m_view.alpha = f < 0.9 ? 255 : ClampAlpha(255.0 - (f - 0.9) * 2550.0);
    if (m_view.IsEmpty() || canvas.Discards()) return;
    // The sine factor is 0 at f 0, peaks mid-life and is close to 0 again at f 1. The picture
    // therefore flies apart and comes back together.
    float scale = (static_cast<float>(Fraction()) * m_rate + m_expansion) * static_cast<float>(std::sin(f * 3.1427));
    for (const auto& p : m_particles)
        canvas.DrawSprite(m_view, Round(m_cx + scale * p.ox), Round(m_cy + scale * p.oy), 0.0);
}

// ---- projectile ----

CProjectileEntity::CProjectileEntity(CEntityManager& manager, ISprite* sprite, int depth)
    : CGameEntity(manager, depth), m_view(sprite), m_start(Now()) {}

void CProjectileEntity::Launch(float x, float y, float vx, float vy, float gravity, double lifetime) {
    m_x = x;
    m_y = y;
    m_vx = vx;
    m_vy = vy;
    m_gravity = gravity;
    m_lifetime = lifetime;
    // Resetting the start makes the lifetime count from the launch, not from construction.
    m_start = Now();
    m_view.SetPosition(Round(x), Round(y));
}

void CProjectileEntity::Update(double) {
    m_x += m_vx;
    m_y += m_vy;
    m_vy += m_gravity;
    m_view.SetPosition(Round(m_x), Round(m_y));
}

void CProjectileEntity::Draw(ICanvas& canvas) {
    double now = Now();
    int alpha = 255;
    // A lifetime of −1 never expires by time. Otherwise alpha is full for the first half of the
    // lifetime, then falls linearly. At three quarters elapsed it is 127.5, rounded to 128.
    if (m_lifetime != -1.0) {
        if (now > m_start + m_lifetime) {
            RemoveSelf();
            return;
        }
        alpha = ClampAlpha(255.0 * std::min(1.0, 2.0 * (1.0 - (now - m_start) / m_lifetime)));
    }
    // Falling past y 580 removes the projectile whatever its lifetime.
    if (m_y > 580.0f) {
        RemoveSelf();
        return;
    }
    if (m_view.IsEmpty()) return;
    float frac = static_cast<float>(Fraction());
    CSpriteView v = m_view;
    v.alpha = alpha;
    // Switches to alpha blending while fading, so the reduced alpha shows.
    if (alpha < 255) v.mode = kBlendAlpha;
    canvas.DrawSprite(v, Round(m_x + frac * m_vx), Round(m_y + frac * m_vy), now);
}

bool CProjectileEntity::HitTest(int x, int y) const {
    if (!m_view.sprite) return false;
    // Tests against the position set in Update (rounded, not interpolated). Only sprite alpha
    // above 128 counts as a hit.
    return m_view.sprite->AlphaAt(x - m_view.x, y - m_view.y, Now()) > 128;
}

// ---- pointer ----

CMouseCursorEntity::CMouseCursorEntity(CEntityManager& manager, ISprite* sprite, int depth)
    : CGameEntity(manager, depth), m_view(sprite) {}

void CMouseCursorEntity::Draw(ICanvas& canvas) {
    // Not drawn on a full redraw. Otherwise it is drawn at the host's pointer position, not at the
    // view's own.
    if (Host().IsFullRedraw() || m_view.IsEmpty()) return;
    canvas.DrawSprite(m_view, Host().GetPointerX(), Host().GetPointerY(), Now());
}

}  // namespace Bounzel
