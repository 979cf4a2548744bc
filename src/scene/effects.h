#pragma once
// Short-lived effects: glows, sprite explosions, 3D particle bursts, particle trails,
// bouncing and falling sprites, floating and exploding text, projectiles and the mouse
// pointer. Each registers with an entity manager, moves in Update (one game tick),
// draws itself at positions interpolated by the fraction of the next tick, and removes
// itself when its time is up. Their randomness is the program-wide generator's: effects
// are looks, and a level's own generator must only ever decide play.

#include <cstdint>
#include <string>
#include <vector>

#include "scene/entity_manager.h"

namespace Bounzel {

class CGlowEntity : public CGameEntity {
public:
    CGlowEntity(CEntityManager& manager, ISprite* sprite, int x, int y, uint32_t colour, float duration,
                bool additive);
    void Draw(ICanvas& canvas) override;
    bool IsDecoration() const override { return true; }
    CSpriteView& GetView() { return m_view; }
    // The alpha the glow draws with at a moment: (1 - f)^2 of full, f the part of its time gone.
    int AlphaAt(double now) const;

private:
    CSpriteView m_view;
    double m_start;
    float m_duration;
};

class CExplosionEntity : public CGameEntity {
public:
    struct SParticle {
        float x, y, vx, vy;
    };
    CExplosionEntity(CEntityManager& manager, ISprite* sprite, float cx, float cy, int count, float lifetime,
                     bool additive, double topSpeed, double gravity);
    void Update(double time) override;
    void Draw(ICanvas& canvas) override;
    bool IsDecoration() const override { return true; }
    int GetDepth() const override { return 7; }
    const std::vector<SParticle>& GetParticles() const { return m_particles; }

private:
    CSpriteView m_view;
    std::vector<SParticle> m_particles;
    double m_start;
    float m_lifetime;
    float m_gravity;
};

class CParticleExplosionEntity : public CGameEntity {
public:
    struct SParticle {
        float px, py, pz;
        uint32_t colour;
    };
    CParticleExplosionEntity(CEntityManager& manager, float cx, float cy, uint32_t colour, int count, float duration,
                             float size, float distance, ISprite* sprite);
    void Update(double time) override;
    void Draw(ICanvas& canvas) override;
    bool IsDecoration() const override { return true; }
    int GetDepth() const override { return 7; }
    void SetSpin(float spin) { m_spin = spin; }
    float GetExpansion() const { return m_expansion; }
    float GetRate() const { return m_rate; }
    const std::vector<SParticle>& GetParticles() const { return m_particles; }

private:
    CSpriteView m_view;
    std::vector<SParticle> m_particles;
    float m_cx, m_cy;
    double m_start;
    float m_duration, m_size, m_distance;
    float m_expansion = 0.0f;
    float m_rate = 2.9999998f;
    float m_spin = 0.0f;
};

class CParticleEmitter : public CGameEntity {
public:
    struct SParticle {
        float x, y, vx, vy;
        uint32_t birth, fade, death;
        float fadeRate;
    };
    CParticleEmitter(CEntityManager& manager, ISprite* sprite, int mode = kBlendAddAlpha);
    void SetPosition(float x, float y) {
        m_x = x;
        m_y = y;
    }
    // count particles with random directions and speeds below speed; full alpha for
    // fadeStart seconds, gone after life seconds.
    void Emit(int count, float speed, float fadeStart, float life);
    void Update(double time) override;
    void Draw(ICanvas& canvas) override;
    int GetDepth() const override { return 7; }
    size_t GetParticleCount() const { return m_particles.size(); }

private:
    CSpriteView m_view;
    std::vector<SParticle> m_particles;
    float m_x = 0.0f, m_y = 0.0f;
    float m_gravity = 0.015f;
    uint32_t m_ticks = 0;
};

class CBounceyEntity : public CGameEntity {
public:
    CBounceyEntity(CEntityManager& manager, ISprite* sprite, int depth = 0);
    void Launch(float x, float y, float vx, float vy);
    void SetFloor(float floor) { m_floor = floor; }
    void SetFade(double start, double end) {
        m_fadeStart = start;
        m_fadeEnd = end;
    }
    void SetSound(bool on) { m_sound = on; }
    void Update(double time) override;
    void Draw(ICanvas& canvas) override;
    bool IsDecoration() const override { return true; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetVX() const { return m_vx; }
    float GetVY() const { return m_vy; }

private:
    CSpriteView m_view;
    float m_x, m_y, m_vx, m_vy, m_px, m_py;
    float m_gravity = 0.04f;
    float m_floor = 480.0f;
    double m_start, m_fadeStart = 6.0, m_fadeEnd = 7.0;
    bool m_sound = true;
};

class CFallingEntity : public CGameEntity {
public:
    CFallingEntity(CEntityManager& manager, ISprite* sprite, float floor, int depth = 0);
    void Update(double time) override;
    void Draw(ICanvas& canvas) override;
    bool IsDecoration() const override { return true; }
    float GetY() const { return m_y; }
    float GetVY() const { return m_vy; }

private:
    CSpriteView m_view;
    float m_x = 320.0f, m_y = 0.0f, m_vx = 0.0f, m_vy = 0.0f, m_px = 320.0f, m_py = 0.0f;
    float m_floor;
};

class CFloatingTextEntity : public CGameEntity {
public:
    CFloatingTextEntity(CEntityManager& manager, const IFont* font, const Norv::CString& text, uint32_t colour,
                        int x, int y, float totalTime, float fadeStart, bool wave, int depth = 0);
    void Update(double time) override;
    void Draw(ICanvas& canvas) override;
    bool IsDecoration() const override { return true; }
    void SetBlinking(int onTicks, int offTicks) {
        m_blinkOn = onTicks;
        m_blinkOff = offTicks;
    }
    void SetAlpha(int alpha) { m_alpha = alpha; }
    // The alpha plain text draws with t seconds after its start.
    int PlainAlpha(double t) const;

private:
    const IFont* m_font;
    Norv::CString m_text;
    uint32_t m_colour;
    int m_x, m_y;
    float m_total, m_fade;
    bool m_wave;
    double m_start;
    int m_alpha = 255;
    int m_blinkOn = 0, m_blinkOff = 0;
};

// A picture as coverage values, row by row (the "Extra Life! :)" burst).
struct SCoverageMap {
    int width = 0, height = 0;
    std::vector<float> values;  // width * height
};

class CExplodingTextEntity : public CGameEntity {
public:
    struct SParticle {
        float ox, oy, value;
    };
    CExplodingTextEntity(CEntityManager& manager, float cx, float cy, const SCoverageMap& map, ISprite* sprite,
                         float duration);
    void Update(double time) override;
    void Draw(ICanvas& canvas) override;
    bool IsDecoration() const override { return true; }
    int GetDepth() const override { return 7; }
    size_t GetParticleCount() const { return m_particles.size(); }

private:
    CSpriteView m_view;
    std::vector<SParticle> m_particles;
    float m_cx, m_cy;
    double m_start;
    float m_duration;
    float m_expansion = 0.0f, m_rate = 120.0f;
};

class CProjectileEntity : public CGameEntity {
public:
    CProjectileEntity(CEntityManager& manager, ISprite* sprite, int depth = 0);
    void Launch(float x, float y, float vx, float vy, float gravity, double lifetime = -1.0);
    void Update(double time) override;
    void Draw(ICanvas& canvas) override;
    bool HitTest(int x, int y) const override;
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }

private:
    CSpriteView m_view;
    float m_x = 0, m_y = 0, m_vx = 0, m_vy = 0, m_gravity = 0;
    double m_start, m_lifetime = -1.0;
};

class CMouseCursorEntity : public CGameEntity {
public:
    CMouseCursorEntity(CEntityManager& manager, ISprite* sprite, int depth);
    void Draw(ICanvas& canvas) override;

private:
    CSpriteView m_view;
};

}  // namespace Bounzel
