// The entity manager (order, depth, removal while walking) and the effect entities'
// motion, fading and drawing, measured through a canvas that records every draw.

#include <gtest/gtest.h>

#include <cmath>

#include "app/game_clock.h"
#include "scene/effects.h"
#include "scene/game_entity_host.h"
#include "scene/headless_sprites.h"
#include "scene_test_util.h"

using namespace Bounzel;
using namespace BounzelTest;

namespace {

// One captured draw call: sprite draws leave text empty, and text draws leave sprite null, so a
// test can tell the two kinds apart in a single list.
struct SDraw {
    const ISprite* sprite;
    int x, y, alpha, mode;
    uint32_t colour;
    std::string text;
};

// Stands in for a frame. GetPixels gives null and pitch 0, so nothing draws into a background.
// Each DrawSprite and DrawText appends to draws in call order, so tests read the manager's draw
// order and each draw's alpha, mode and colour by index.
class CRecordingCanvas : public ICanvas {
public:
    uint32_t* GetPixels() override { return nullptr; }
    int GetPitch() const override { return 0; }
    // The trailing double argument is ignored; only the view's sprite, alpha, mode and colour and
    // the position are kept.
    void DrawSprite(const CSpriteView& v, int x, int y, double) override {
        draws.push_back({v.sprite, x, y, v.alpha, v.mode, v.colour, ""});
    }
    void DrawText(const IFont&, std::string_view text, int x, int y, uint32_t colour, int alpha, int mode) override {
        draws.push_back({nullptr, x, y, alpha, mode, colour, std::string(text)});
    }
    std::vector<SDraw> draws;
};

// An entity that logs its calls and can remove itself or others on cue.
class CProbe : public CGameEntity {
public:
    // The base constructor registers the probe with the manager at the given depth. The log is
    // held by reference and written again by the destructor, so it must outlive the manager that
    // destroys the probe.
    CProbe(CEntityManager& m, std::vector<std::string>& log, const char* name, int depth = 0)
        : CGameEntity(m, depth), m_log(log), m_name(name) {}
    // Logging "~name" shows exactly when, and in which order, the manager destroys each probe.
    ~CProbe() override { m_log.push_back(std::string("~") + m_name); }
    // Logs first, then removes itself and/or another entity. Both removals are requested even when
    // the probe has just removed itself.
    void Update(double) override {
        m_log.push_back(std::string("u") + m_name);
        if (removeInUpdate) RemoveSelf();
        if (removeOther) removeOther->RemoveSelf();
    }
    void Draw(ICanvas&) override {
        m_log.push_back(std::string("d") + m_name);
        if (removeInDraw) RemoveSelf();
    }
    // The y coordinate is ignored: a probe is hit at any x from hitFrom on. The default of 1000
    // lies beyond every x these tests pass.
    bool HitTest(int x, int) const override { return x >= hitFrom; }
    bool removeInUpdate = false, removeInDraw = false;
    CGameEntity* removeOther = nullptr;
    int hitFrom = 1000;

private:
    std::vector<std::string>& m_log;
    const char* m_name;
};

// Every entry is followed by a space, so expected strings end in a trailing space.
std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + " ";
    return s;
}

}  // namespace

// Updates follow registration order whatever the depth: a, b, c, d. Draws go by ascending depth,
// with ties kept in registration order: b(0), d(1, hidden), a(2), c(2). After b moves to depth 5
// and d is shown, the order is d(1), a, c, b(5).
TEST(Entities, UpdateInRegistrationOrderDrawByDepth) {
    CTestEntityHost host;
    std::vector<std::string> log;  // outlives the manager, whose entities write to it
    CEntityManager em(host);
    // The manager takes ownership of raw new'd probes; their destruction shows up as "~" entries
    // when it destroys them.
    new CProbe(em, log, "a", 2);
    auto* b = new CProbe(em, log, "b", 0);
    new CProbe(em, log, "c", 2);
    auto* d = new CProbe(em, log, "d", 1);
    d->SetVisible(false);
    CRecordingCanvas canvas;
    em.UpdateAll(0.01);
    em.DrawAll(canvas);
    EXPECT_EQ(Join(log), "ua ub uc ud db da dc ");  // invisible d is updated, not drawn
    log.clear();
    b->SetDepth(5);  // takes effect at the next draw
    d->SetVisible(true);
    em.DrawAll(canvas);
    EXPECT_EQ(Join(log), "dd da dc db ");
}

// a removes itself and c during the update, so c is never updated and only b still counts (count
// 1, two pending). In the draw only b is drawn; it removes itself mid-draw. At the end of that
// draw all three are destroyed in the order their removals were asked for. A later draw and update
// touch nothing, which shows each was destroyed only once.
TEST(Entities, RemovalWhileWalkingDestroysOnceAtTheEndOfTheNextDraw) {
    CTestEntityHost host;
    std::vector<std::string> log;  // outlives the manager, whose entities write to it
    CEntityManager em(host);
    auto* a = new CProbe(em, log, "a");
    auto* b = new CProbe(em, log, "b");
    auto* c = new CProbe(em, log, "c");
    a->removeInUpdate = true;
    a->removeOther = c;  // c goes before its turn comes
    b->removeInDraw = true;
    CRecordingCanvas canvas;
    em.UpdateAll(0.01);
    EXPECT_EQ(Join(log), "ua ub ");
    EXPECT_EQ(em.GetCount(), 1u);
    EXPECT_EQ(em.GetPendingRemovals(), 2u);
    log.clear();
    em.DrawAll(canvas);
    // b removes itself while drawn and is still whole until the draw is over.
    EXPECT_EQ(Join(log), "db ~a ~c ~b ");
    EXPECT_EQ(em.GetCount(), 0u);
    log.clear();
    em.DrawAll(canvas);
    em.UpdateAll(0.02);
    EXPECT_TRUE(log.empty());
}

// A handle keeps resolving to a removed entity until the draw that destroys it, then gives null. A
// default-constructed handle resolves to null from the start.
TEST(Entities, HandlesGoStaleAfterDestruction) {
    CTestEntityHost host;
    std::vector<std::string> log;  // outlives the manager, whose entities write to it
    CEntityManager em(host);
    auto* a = new CProbe(em, log, "a");
    CEntityHandle h = a->GetHandle();
    EXPECT_EQ(em.Resolve(h), a);
    a->RemoveSelf();
    EXPECT_EQ(em.Resolve(h), a);  // removed but not yet destroyed
    CRecordingCanvas canvas;
    em.DrawAll(canvas);
    EXPECT_EQ(em.Resolve(h), nullptr);
    EXPECT_EQ(em.Resolve(CEntityHandle()), nullptr);
}

// SetName registers the entity under that name in the Norv object table. Resolving the found
// handle gives back the same object, and the name is gone once the entity is destroyed.
TEST(Entities, NamesGoIntoTheObjectTableUntilTheEntityIsDestroyed) {
    // Screens find their value texts and controls by entity name through the table.
    CTestEntityHost host;
    std::vector<std::string> log;
    CEntityManager em(host);
    auto* speed = new CProbe(em, log, "speed");
    speed->SetName("speed value");
    EXPECT_EQ(speed->GetName(), "speed value");
    EXPECT_EQ(Norv::FindHandle("speed value"), speed->GetHandle());
    Norv::CHandleObject* found = Norv::Resolve(Norv::FindHandle("speed value"));
    EXPECT_EQ(dynamic_cast<CProbe*>(found), speed);
    speed->RemoveSelf();
    EXPECT_EQ(Norv::FindHandle("speed value"), speed->GetHandle());  // alive until the next draw
    CRecordingCanvas canvas;
    em.DrawAll(canvas);
    EXPECT_TRUE(Norv::FindHandle("speed value").IsNull());
}

// FindAt(depth, x, y) only looks at entities of that depth, and tries later-registered ones first.
// At x=60 both probes hit (from 0 and from 50), so high wins. At x=10 only low hits. Depths 2 and
// 99 hold nothing. Clear destroys everything in registration order.
TEST(Entities, ClearAndFindAt) {
    CTestEntityHost host;
    std::vector<std::string> log;  // outlives the manager, whose entities write to it
    CEntityManager em(host);
    auto* low = new CProbe(em, log, "low", 3);
    auto* high = new CProbe(em, log, "high", 3);
    low->hitFrom = 0;
    high->hitFrom = 50;
    EXPECT_EQ(em.FindAt(3, 60, 0), high);  // drawn last, found first
    EXPECT_EQ(em.FindAt(3, 10, 0), low);
    EXPECT_EQ(em.FindAt(2, 60, 0), nullptr);
    EXPECT_EQ(em.FindAt(99, 60, 0), nullptr);
    em.Clear();
    EXPECT_EQ(Join(log), "~low ~high ");
    EXPECT_EQ(em.FindAt(3, 60, 0), nullptr);
}

// Blink with 100 on and 100 off against the host's tick counter. Ticks 0 and 100 fall in the on
// part at the sprite's alpha of 160. Ticks 101 and 199 fall in the off part at half, 80. At 200
// the cycle restarts at 160.
TEST(Entities, BlinkingSpriteHalvesItsAlphaInTheOffPart) {
    CTestEntityHost host;
    CEntityManager em(host);
    CHeadlessSprites sprites;
    // The "blend= 160" description gives the draw its alpha and the kBlendAlpha mode.
    sprites.Add("s", "blend= 160");
    auto* e = new CSpriteEntity(em, sprites.Find("s"), 320, 0, 0);
    e->SetBlinking(true, 100, 100);
    CRecordingCanvas canvas;
    for (uint32_t t : {0u, 100u, 101u, 199u, 200u}) {
        host.ticks = t;
        em.DrawAll(canvas);
    }
    ASSERT_EQ(canvas.draws.size(), 5u);
    EXPECT_EQ(canvas.draws[0].alpha, 160);
    EXPECT_EQ(canvas.draws[1].alpha, 160);
    EXPECT_EQ(canvas.draws[2].alpha, 80);
    EXPECT_EQ(canvas.draws[3].alpha, 80);
    EXPECT_EQ(canvas.draws[4].alpha, 160);
    EXPECT_EQ(canvas.draws[0].mode, kBlendAlpha);
}

// The glow lives 1.0 s, and its alpha is 255 times the square of the time left. At 0.5 s that is
// 255 * 0.25 = 63.75, drawn as 64. At 1.0 s it is removed without a draw, leaving the canvas at
// one draw and the manager empty.
TEST(Effects, GlowFadesAsTheSquareOfTimeLeft) {
    CTestEntityHost host;
    CEntityManager em(host);
    CHeadlessSprites sprites;
    sprites.Add("g", "");
    auto* glow = new CGlowEntity(em, sprites.Find("g"), 10, 20, kRed, 1.0f, true);
    CRecordingCanvas canvas;
    host.now = 0.5;
    em.DrawAll(canvas);
    ASSERT_EQ(canvas.draws.size(), 1u);
    EXPECT_EQ(canvas.draws[0].alpha, 64);
    EXPECT_EQ(canvas.draws[0].mode, kBlendAddAlpha);
    EXPECT_EQ(canvas.draws[0].colour, kRed);
    EXPECT_EQ(canvas.draws[0].x, 10);
    EXPECT_EQ(glow->AlphaAt(0.0), 255);
    host.now = 1.0;
    em.DrawAll(canvas);
    EXPECT_EQ(canvas.draws.size(), 1u);  // gone, not drawn
    EXPECT_EQ(em.GetCount(), 0u);
}

// Each of the 20 particles starts at a speed of at most 2. Each Update moves it by its velocity
// and then adds gravity to vy, so after t steps y grows by vy t + g t(t-1)/2. With g = 0.015 and t
// = 50, that is 0.015 * 1225 = 18.375 below the straight line.
TEST(Effects, ExplosionParticlesFollowParabolas) {
    CTestEntityHost host;
    CEntityManager em(host);
    for (float gravity : {0.0f, 0.015f}) {
        auto* e = new CExplosionEntity(em, nullptr, 100.0f, 100.0f, 20, 1.0f, false, 2.0, gravity);
        std::vector<CExplosionEntity::SParticle> start = e->GetParticles();
        for (const auto& p : start) EXPECT_LE(std::hypot(p.vx, p.vy), 2.0f);
        for (int t = 0; t < 50; ++t) e->Update(0);
        for (size_t i = 0; i < start.size(); ++i) {
            const auto& p = e->GetParticles()[i];
            EXPECT_NEAR(p.x, 100.0f + 50 * start[i].vx, 1e-3);
            // y = vy t + g t (t - 1) / 2 after t steps
            EXPECT_NEAR(p.y, 100.0f + 50 * start[i].vy + gravity * 50 * 49 / 2, 1e-3);
        }
    }
}

// Launched upward at vy -2 from the floor at y 400. Gravity 0.04 is added before the landing is
// reflected at 0.6 of the speed, so a landing at 2.0 rebounds at 0.6 * 2.04 = 1.224.
TEST(Effects, BouncingSpriteLosesSpeedAndFallsSilent) {
    CTestEntityHost host;
    CEntityManager em(host);
    CHeadlessSprites sprites;
    sprites.Add("p", "", 1, 20, 20);
    auto* b = new CBounceyEntity(em, sprites.Find("p"), 9);
    b->Launch(300.0f, 400.0f, 0.0f, -2.0f);
    b->SetFloor(400.0f);
    float lastUp = 2.0f;
    int bounces = 0;
    for (int t = 0; t < 2000; ++t) {
        float vyBefore = b->GetVY();
        b->Update(0);
        // A bounce is a step that started moving down and ended clamped exactly on the floor.
        if (b->GetY() == 400.0f && vyBefore > 0.0f) {
            ++bounces;
            EXPECT_NEAR(-b->GetVY(), 0.6f * (vyBefore + 0.04f), 1e-4);
            // Real bounces shrink; at rest on the floor it jitters at a tiny fixed speed.
            if (lastUp > 0.1f) {
                EXPECT_LT(-b->GetVY(), lastUp);
            }
            lastUp = -b->GetVY();
        }
    }
    EXPECT_GT(bounces, 5);
    // Every ping was for a bounce faster than 0.1; slower bounces were silent.
    EXPECT_GE(host.sounds.size(), 3u);
    EXPECT_LT(host.sounds.size(), static_cast<size_t>(bounces));
    for (const auto& s : host.sounds) EXPECT_EQ(s.first, "ping");
}

// 50 particles on a unit sphere. The red channel falls with depth: pz -1 keeps 255, and pz +1
// gives 255 * 0.2 = 51. Without spin, each particle's screen angle from the centre stays within
// 0.25 rad between the two draws. Points within 8 px of the centre are skipped, because their
// angle is too coarse to compare.
TEST(Effects, ParticleBurstWithoutSpinKeepsItsRays) {
    CTestEntityHost host;
    CEntityManager em(host);
    CHeadlessSprites sprites;
    sprites.Add("glow", "");
    auto* e = new CParticleExplosionEntity(em, 320.0f, 240.0f, PackColour(255, 20, 255), 50, 2.0f, 1.0f, 40.0f,
                                           sprites.Find("glow"));
    for (const auto& p : e->GetParticles()) {
        EXPECT_NEAR(p.px * p.px + p.py * p.py + p.pz * p.pz, 1.0f, 1e-4);
        // Far points are darker: red scaled by 1 - (pz + 1) / 2 * 0.8.
        EXPECT_NEAR(static_cast<int>((p.colour >> 16) & 255), 255 * (1.0f - (p.pz + 1.0f) / 2.0f * 0.8f), 1.0);
    }
    CRecordingCanvas early, late;
    for (int t = 0; t < 10; ++t) em.UpdateAll(0);
    host.now = 0.1;
    em.DrawAll(early);
    for (int t = 0; t < 60; ++t) em.UpdateAll(0);
    host.now = 1.5;
    em.DrawAll(late);
    ASSERT_EQ(early.draws.size(), late.draws.size());
    for (size_t i = 0; i < early.draws.size(); ++i) {
        double ex = early.draws[i].x - 320, ey = early.draws[i].y - 240;
        double lx = late.draws[i].x - 320, ly = late.draws[i].y - 240;
        if (std::hypot(ex, ey) < 8 || std::hypot(lx, ly) < 8) continue;  // too close to measure a direction
        EXPECT_NEAR(std::atan2(ey, ex), std::atan2(ly, lx), 0.25);
    }
    EXPECT_EQ(early.draws[0].alpha, 255);
    // At 1.5 s the alpha is 255 - 0.25 * 510 = 127.5, which rounds to 128.
    EXPECT_EQ(late.draws[0].alpha, static_cast<int>(std::lround(255 - (0.75 - 0.5) * 510)));
    // After 70 updates the rate decays by 0.956 per update, from just under 3 to about 0.129,
    // which is still above its 0.02 floor.
    EXPECT_NEAR(e->GetRate(), std::max(2.9999998f * std::pow(0.956f, 70.0f), 0.02f), 1e-4);
}

TEST(Effects, FloatingTextFadesAndWaves) {
    CTestEntityHost host;
    CEntityManager em(host);
    struct CFont : IFont {
        int GetTextWidth(std::string_view t) const override { return 10 * static_cast<int>(t.size()); }
        int GetLineHeight() const override { return 28; }
    } font;
    new CFloatingTextEntity(em, &font, "Hi", kWhite, 100, 200, 4.0f, 3.5f, false, 12);
    new CFloatingTextEntity(em, &font, "Hey", kWhite, 100, 300, 4.0f, 3.5f, true, 12);
    CRecordingCanvas canvas;
    host.now = 3.75;
    em.DrawAll(canvas);
    ASSERT_EQ(canvas.draws.size(), 4u);
    EXPECT_EQ(canvas.draws[0].text, "Hi");
    EXPECT_EQ(canvas.draws[0].alpha, 128);  // half-way through its fade
    EXPECT_EQ(canvas.draws[1].text, "H");    // wave text goes character by character
    EXPECT_EQ(canvas.draws[1].mode, kBlendAddAlpha);  // added, and fading with its alpha
    EXPECT_EQ(canvas.draws[1].alpha, 128);
    EXPECT_EQ(canvas.draws[2].x, 110);
    EXPECT_EQ(canvas.draws[1].y, 300 + static_cast<int>(std::lround(std::sin(3 * 3.75) * 12)));
    host.now = 4.01;
    canvas.draws.clear();
    em.DrawAll(canvas);
    EXPECT_TRUE(canvas.draws.empty());
    EXPECT_EQ(em.GetCount(), 0u);
}

// Hit tests use the 16x8 sprite's coverage, so x 99 lies left of the sprite placed at x 100.
// Launched with no vertical speed and gravity 1, after 14 updates y is 500 + 91 = 591, and the
// projectile is gone by the draw.
TEST(Effects, ProjectileHitsByCoverageAndLeavesBelowTheScreen) {
    CTestEntityHost host;
    CEntityManager em(host);
    CHeadlessSprites sprites;
    sprites.Add("clay", "", 1, 16, 8);
    auto* p = new CProjectileEntity(em, sprites.Find("clay"), 4);
    p->Launch(100.0f, 500.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(p->HitTest(105, 503));
    EXPECT_FALSE(p->HitTest(99, 503));
    EXPECT_EQ(em.FindAt(4, 105, 503), p);
    CRecordingCanvas canvas;
    for (int t = 0; t < 14; ++t) em.UpdateAll(0);  // 500 + 0 + 1 + ... + 13 passes 580
    em.DrawAll(canvas);
    EXPECT_EQ(em.GetCount(), 0u);
}

// The cursor draws at the host pointer (123, 45) in a normal frame, but is skipped while the host
// reports a full redraw. That leaves one draw over the two DrawAll calls.
TEST(Effects, MouseCursorFollowsThePointerExceptInFullRedraws) {
    CTestEntityHost host;
    CEntityManager em(host);
    CHeadlessSprites sprites;
    sprites.Add("pointer", "");
    new CMouseCursorEntity(em, sprites.Find("pointer"), 11);
    CRecordingCanvas canvas;
    em.DrawAll(canvas);
    host.fullRedraw = true;
    em.DrawAll(canvas);
    ASSERT_EQ(canvas.draws.size(), 1u);
    EXPECT_EQ(canvas.draws[0].x, 123);
    EXPECT_EQ(canvas.draws[0].y, 45);
}

// One spark is emitted. After 65 updates it is 15 steps into a 30-step fade: 255 - 127.5, which
// rounds to 128, drawn additively. By 80 updates it has died and the emitter holds no particles.
TEST(Effects, EmitterParticlesFadeAndDie) {
    CTestEntityHost host;
    CEntityManager em(host);
    CHeadlessSprites sprites;
    sprites.Add("spark", "");
    auto* e = new CParticleEmitter(em, sprites.Find("spark"));
    e->SetPosition(50, 50);
    e->Emit(1, 0.6f, 0.5f, 0.8f);
    CRecordingCanvas canvas;
    for (int t = 0; t < 65; ++t) em.UpdateAll(0);
    em.DrawAll(canvas);
    ASSERT_EQ(canvas.draws.size(), 1u);
    EXPECT_EQ(canvas.draws[0].alpha, static_cast<int>(std::lround(255.0 - 15 * 255.0 / 30)));
    EXPECT_EQ(canvas.draws[0].mode, kBlendAddAlpha);
    for (int t = 0; t < 15; ++t) em.UpdateAll(0);
    EXPECT_EQ(e->GetParticleCount(), 0u);
}

// Only non-zero coverage values make particles: 1, 0.5 and 1 in the 3x2 map give three. Cut to its
// first two values {0, 1}, the map yields one.
TEST(Effects, ExplodingPictureMakesAParticlePerCoveredPixel) {
    CTestEntityHost host;
    CEntityManager em(host);
    SCoverageMap map;
    map.width = 3;
    map.height = 2;
    map.values = {0, 1, 0, 0.5f, 0, 1};
    auto* e = new CExplodingTextEntity(em, 320, 240, map, nullptr, 2.0f);
    EXPECT_EQ(e->GetParticleCount(), 3u);
    map.values.resize(2);  // a map shorter than it says is read only as far as it goes
    auto* f = new CExplodingTextEntity(em, 320, 240, map, nullptr, 2.0f);
    EXPECT_EQ(f->GetParticleCount(), 1u);
}

// With a host that shows nothing, the effects build no particles. After one update and one draw,
// every decoration is removed without drawing, leaving only the emitter and the projectile.
TEST(Effects, WhereNothingIsShownDecorationsGoAtTheFirstFrame) {
    // A headless run of the game: effects cost nothing beyond being made.
    CTestEntityHost host;
    host.showsNothing = true;
    CEntityManager em(host);
    SCoverageMap map;
    map.width = map.height = 2;
    map.values = {1, 1, 1, 1};
    auto* explosion = new CExplosionEntity(em, nullptr, 10, 10, 80, 1.5f, true, 2.0, 0.015);
    auto* burst = new CParticleExplosionEntity(em, 10, 10, kWhite, 300, 1.1f, 1.0f, 40.0f, nullptr);
    auto* picture = new CExplodingTextEntity(em, 10, 10, map, nullptr, 2.0f);
    new CGlowEntity(em, nullptr, 0, 0, kRed, 1.0f, true);
    new CBounceyEntity(em, nullptr);
    auto* emitter = new CParticleEmitter(em, nullptr);
    auto* projectile = new CProjectileEntity(em, nullptr);
    emitter->Emit(5, 0.6f, 0.5f, 0.8f);
    EXPECT_TRUE(explosion->GetParticles().empty());
    EXPECT_TRUE(burst->GetParticles().empty());
    EXPECT_EQ(picture->GetParticleCount(), 0u);
    EXPECT_EQ(emitter->GetParticleCount(), 0u);
    em.UpdateAll(0.01);
    CRecordingCanvas canvas;
    em.DrawAll(canvas);
    // The emitter stays for the ball that owns it; a projectile is hit by the player.
    EXPECT_EQ(em.GetEntities(), (std::vector<CGameEntity*>{emitter, projectile}));
    EXPECT_TRUE(canvas.draws.empty());

    // Where the frames are seen the same effects stay for their time.
    host.showsNothing = false;
    // Once frames are shown, a new glow survives its first draw, so the count is the two survivors
    // plus it: 3.
    new CGlowEntity(em, nullptr, 0, 0, kRed, 1.0f, true);
    em.DrawAll(canvas);
    EXPECT_EQ(em.GetCount(), 3u);
}

// Uses the process-wide game clock with a hand-driven time source, so the host's tick counter,
// time and fraction come from the clock rather than from test fields.
TEST(Entities, GameHostFollowsTheGameClock) {
    double real = 0.0;
    CGameClock& clock = GetGameClock();
    clock.SetTimeSource([&] { return real; });
    clock.Reset();
    CGameEntityHost host;
    CEntityManager em(host);
    CHeadlessSprites sprites;
    sprites.Add("g", "");
    new CGlowEntity(em, sprites.Find("g"), 0, 0, kWhite, 1.0f, false);
    real = 0.505;
    // Draining the pending ticks advances the clock to real time. 0.505 s makes 50 whole ticks of
    // 0.01 s, with the next one half elapsed, giving a fraction of 0.5.
    for (int n = clock.GetPendingTicks(); n > 0; --n) clock.NextTick();
    EXPECT_EQ(host.GetTickCounter(), 50u);
    EXPECT_NEAR(host.GetTime(), 0.505, 1e-9);
    EXPECT_NEAR(host.GetFraction(), 0.5, 1e-6);
    CRecordingCanvas canvas;
    em.DrawAll(canvas);
    ASSERT_EQ(canvas.draws.size(), 1u);
    // 255 * 0.495² = 255 * 0.245 ≈ 62.5, giving 62.
    EXPECT_EQ(canvas.draws[0].alpha, 62);  // (1 - 0.505)^2 of full
    host.PlaySound("ping", 0);             // no application: silent, and no harm done
    EXPECT_EQ(host.GetPointerX(), 0);
    EXPECT_FALSE(host.IsFullRedraw());
    // The empty time source is put back because the clock is shared, and later tests would
    // otherwise read this lambda over a dead local.
    clock.SetTimeSource({});
}
