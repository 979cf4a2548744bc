#pragma once
// CMiniGameSkeetShootMode: the first bonus mini game. For sixty seconds pills and spiked
// balls are thrown up from both sides of the screen and the player shoots them with the
// left button: a pill is worth 10 points, a gold pill 50, a spiked ball costs 100. When
// the time is up the score shows with "Continue..."; leaving (that button or Escape, at
// any time) hands the points gained, never fewer than none, back as kMiniGameAddScore.
//
// The explosions take their colours in turn from a short cycle that carries on from one
// game to the next.

#include <cstdint>
#include <memory>

#include "foundation/random.h"
#include "minigames/mini_game_mode.h"
#include "scene/effects.h"

namespace Bounzel {

class CMiniGameSkeetShootMode : public CMiniGameMode {
public:
    static constexpr double kRoundSeconds = 60.0;
    static constexpr int kTargetDepth = 5;
    static constexpr int kContinueId = 0;
    static constexpr int kColourCount = 5;

    enum ETarget { kPill = 0, kGoldPill = 1, kSpikeyBall = 2 };

    // One throw: what, from where, how fast.
    struct SThrow {
        ETarget target = kPill;
        float x = 0.0f, y = 0.0f, vx = 0.0f, vy = 0.0f;
    };
    // Whether this tick throws something (one chance in twenty), and what: a pill or a
    // gold pill a fifth of the time each, a spiked ball otherwise, from the left or the
    // right edge below the middle of the screen, upwards and across.
    static bool RollThrow(Norv::CRandom& random, SThrow& thrown);
    static int PointsOf(ETarget target);
    static uint32_t ExplosionColour(int index);
    // The colour the next hit explodes in (0..4), kept for the run.
    static int GetColourIndex();

    // The status line at a moment of the round.
    struct SStatus {
        Norv::CString text;
        uint32_t colour;
        int alpha;
    };
    static SStatus StatusAt(double time, bool gameOver);

    // The sprites come from the assets unless given (tests give their own).
    explicit CMiniGameSkeetShootMode(FMiniGameResult result, const ISpriteCollection* sprites = nullptr);
    ~CMiniGameSkeetShootMode() override;

    void Start() override;
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    uint32_t OnMessage(Norv::CMessage& message) override;
    bool QuitRequest() override;
    // Keyboard and gamepad play: the sights move in steps of kAimStep pixels.
    bool StepPointer(int dx, int dy, int& x, int& y) override;
    static constexpr int kAimStep = 24;

    int GetScore() const { return m_score; }
    bool IsGameOver() const { return m_gameOver; }
    // Throws a target now (the tick does it by chance).
    CProjectileEntity* Throw(const SThrow& thrown);

private:
    struct SSounds;
    void DrawUnderEntities(ICanvas& canvas) override;
    void Shoot(int x, int y);
    void Finish();

    // The game's own sprites, unless the maker gave some; they go with the mode.
    std::unique_ptr<CSpriteFolder> m_ownSprites;
    const ISpriteCollection* m_sprites;
    std::unique_ptr<SSounds> m_sounds;
    int32_t m_score = 0;
    bool m_gameOver = false;
    bool m_ended = false;
    uint32_t m_downs = 0;  // presses of the left button seen so far
    double m_time = 0.0;
};

}  // namespace Bounzel
