/*
 * Runs the skeet shoot round: each tick updates the entities, handles the on-screen buttons, ends
 * the round at kRoundSeconds, turns new left-button presses into shots and may throw a target.
 * Targets are CTargetEntity projectiles that keep their ETarget, so a hit can look up its sprite
 * name and points. A hit removes the target, starts an explosion whose colour comes from a
 * file-wide cycle, plays a sound and floats the points gained. Finish runs at most once: it
 * reports the score, floored at zero, and leaves the mode, whether it is reached from the Continue
 * button or a quit request.
 */
#include "minigames/skeet_shoot_mode.h"

#include <algorithm>
#include <cmath>

#include "app/game.h"
#include "foundation/output_stream.h"
#include "sound/sound.h"
#include "ui/button.h"

namespace Bounzel {

namespace {

constexpr const char* kCaption = "Mini Game 1 - Skeet Shoot";
constexpr int kStatusY = 22;
constexpr int kScoreY = 240;
constexpr int kMessageDepth = 9;
// Passed to Launch with each target; it is small against the launch speeds, so an upward vy of -1
// to -3 carries the target up for roughly 65 to 200 ticks before it falls.
constexpr float kGravity = 0.015f;

// Indexed by ETarget (0 pill, 1 gold pill, 2 spiked ball); the order must match the enum, because
// both Throw and the hit log look names up here.
const char* const kTargetSprites[] = {"pill1", "pill2", "spikeyball"};

const uint32_t kColours[CMiniGameSkeetShootMode::kColourCount] = {
    PackColour(255, 20, 255), PackColour(20, 255, 32), PackColour(60, 60, 255), PackColour(255, 255, 20),
    PackColour(20, 255, 255)};
// Kept at file scope, not in the mode, so the colour cycle continues from one game to the next;
// Shoot advances it modulo kColourCount, which keeps it in 0..4.
int g_colourIndex = 0;

std::unique_ptr<CSpriteFolder> LoadSprites() {
    return LoadMiniGameSprites({
        {"pill1", "minigames/skeetshoot/pill.sprite"},
        {"pill2", "minigames/skeetshoot/pill2.sprite"},
        {"spikeyball", "minigames/skeetshoot/spikeyball.sprite"},
        {"glow", "minigames/skeetshoot/glow.sprite"},
        {"gunflame", "minigames/skeetshoot/gunflame.sprite"},
    });
}

}  // namespace

// The game's own two sounds, from the game mode's folder: a hit and a miss. They belong
// to the mode, so they are gone before the sound system shuts down.
struct CMiniGameSkeetShootMode::SSounds {
    CSound collect, missed;
    // With no game, or with either file missing, that sound stays unloaded.
    SSounds() {
        CGame* game = GetGame();
        if (!game) return;
        auto hit = game->GetAssetsDrive().OpenFile("gamemode/sounds/collect.wav", Norv::kModeRead);
        if (hit && hit->IsOpen()) collect.Load(*hit);
        auto miss = game->GetAssetsDrive().OpenFile("gamemode/sounds/edgehit.wav", Norv::kModeRead);
        if (miss && miss->IsOpen()) missed.Load(*miss);
    }
};

namespace {

// A thrown target remembers what it is.
class CTargetEntity : public CProjectileEntity {
public:
    CTargetEntity(CEntityManager& manager, ISprite* sprite, CMiniGameSkeetShootMode::ETarget target)
        : CProjectileEntity(manager, sprite, CMiniGameSkeetShootMode::kTargetDepth), target(target) {}
    // Decides the points in PointsOf and the name in kTargetSprites when this target is hit.
    CMiniGameSkeetShootMode::ETarget target;
};

}  // namespace

bool CMiniGameSkeetShootMode::RollThrow(Norv::CRandom& random, SThrow& thrown) {
    if (random.NextInt(0, 19) != 0) return false;
    const int side = random.NextInt(0, 1);
    // Five equal outcomes clamped to 2: 0 is a pill, 1 a gold pill, and 2, 3 and 4 all give a
    // spiked ball, so spiked balls come three times in five.
    const int kind = std::min(random.NextInt(0, 4), 2);
    thrown.target = static_cast<ETarget>(kind);
    // Side 1 starts just off the left edge and moves right; side 0 starts just off the right edge
    // and moves left. For example, side 0 with NextDouble 0.5 gives vx = -(0.2 + 1.4) = -1.6.
    thrown.x = side == 1 ? -20.0f : 660.0f;
    thrown.y = static_cast<float>(random.NextInt(200, 550));
    const float across = 0.2f + 2.8f * static_cast<float>(random.NextDouble());
    thrown.vx = side == 1 ? across : -across;
    thrown.vy = -1.0f - 2.0f * static_cast<float>(random.NextDouble());
    return true;
}

int CMiniGameSkeetShootMode::PointsOf(ETarget target) {
    switch (target) {
    case kPill:
        return 10;
    case kGoldPill:
        return 50;
    default:
        return -100;
    }
}

// The double modulo maps negative indices into range too: index -1 gives ((-1 % 5) + 5) % 5 = 4.
uint32_t CMiniGameSkeetShootMode::ExplosionColour(int index) { return kColours[((index % kColourCount) + kColourCount) % kColourCount]; }

int CMiniGameSkeetShootMode::GetColourIndex() { return g_colourIndex; }

CMiniGameSkeetShootMode::SStatus CMiniGameSkeetShootMode::StatusAt(double time, bool gameOver) {
    const double remaining = kRoundSeconds - time;
    SStatus status;
    // Past 0.1 seconds left the clock shows; at or under it, "Time Up!" shows instead, so the text
    // never reads 0.0.
    status.text = remaining > 0.1 ? Norv::CString::Formatted("%2.1f seconds left", remaining) : Norv::CString("Time Up!");
    status.colour = gameOver ? kRed : kWhite;
    status.alpha = 230;
    // The last ten seconds blink.
    if (!gameOver && remaining <= 10.0 && std::fmod(remaining, 0.8) <= 0.4) status.alpha = 110;
    return status;
}

CMiniGameSkeetShootMode::CMiniGameSkeetShootMode(FMiniGameResult result, const ISpriteCollection* sprites)
    : CMiniGameMode(std::move(result)), m_sprites(sprites) {
    // The mode owns sprites it loads itself through m_ownSprites. Sprites that are passed in are
    // only pointed to.
    if (!m_sprites) {
        m_ownSprites = LoadSprites();
        m_sprites = m_ownSprites.get();
    }
}

CMiniGameSkeetShootMode::~CMiniGameSkeetShootMode() = default;

void CMiniGameSkeetShootMode::Start() {
    // m_sounds also serves as a started flag, so a second Start does nothing.
    if (m_sounds) return;
    // Sets a baseline press count, so presses made before the round are not taken as shots on the
    // first tick.
    if (const CGame* game = GetGame()) m_downs = game->GetInput().GetButtonDownCount(1);
    m_sounds = std::make_unique<SSounds>();
    StartScene(kCaption);
}

bool CMiniGameSkeetShootMode::StepPointer(int dx, int dy, int& x, int& y) {
    x = std::clamp(x + dx * kAimStep, 0, CGame::kScreenWidth - 1);
    y = std::clamp(y + dy * kAimStep, 0, CGame::kScreenHeight - 1);
    return true;
}

bool CMiniGameSkeetShootMode::Tick(double time) {
    if (m_ended) return false;
    m_time = time;
    GetEntities().UpdateAll(time);
    HandleButtons();
    // HandleButtons can deliver the Continue click, and so call Finish, during this tick.
    if (m_ended) return false;
    // Runs once: the score is floored at zero before it shows, matching what Finish reports.
    if (!m_gameOver && time >= kRoundSeconds) {
        m_gameOver = true;
        m_score = std::max(m_score, 0);
        ShowCentredText(Norv::CString::Formatted("You scored %d points!", m_score).View(), kWhite,
                        CentredPenY(kScoreY), 15.0f, 14.0f, true, kMessageDepth);
        SetBottomButton("Continue...", kContinueId, "continue button");
    }
    const CGame* game = GetGame();
    // Every press is a shot, even one whose button came up again before the tick saw it
    // held (a quick click between two frames).
    const uint32_t downs = game ? game->GetInput().GetButtonDownCount(1) : 0;
    const bool shot = downs != m_downs;
    // Updated even after the round ends, so presses made on the score screen never turn into
    // shots.
    m_downs = downs;
    if (m_gameOver) return true;
    if (shot) Shoot(MouseX(), MouseY());
    SThrow thrown;
    if (RollThrow(Norv::GetRandom(), thrown)) Throw(thrown);
    return true;
}

CProjectileEntity* CMiniGameSkeetShootMode::Throw(const SThrow& thrown) {
    // The ETarget value picks both the sprite and the type recorded on the entity.
    auto* target = new CTargetEntity(GetEntities(), m_sprites->Find(kTargetSprites[thrown.target]), thrown.target);
    target->Launch(thrown.x, thrown.y, thrown.vx, thrown.vy, kGravity);
    return target;
}

void CMiniGameSkeetShootMode::Shoot(int x, int y) {
    // Sounds are also created here, so a shot works even when Start has not run.
    if (!m_sounds) m_sounds = std::make_unique<SSounds>();
    new CGlowEntity(GetEntities(), m_sprites->Find("gunflame"), x, y, kWhite, 0.5f, true);
    // Only entities at kTargetDepth are looked for, so the gun flame created just above cannot be
    // found as a target.
    auto* target = dynamic_cast<CTargetEntity*>(GetEntities().FindAt(kTargetDepth, x, y));
    const float pan = PanAt(x);
    if (!target) {
        m_sounds->missed.Play(pan);
        Norv::VerboseLogLine(Norv::CString::Formatted("Skeet shoot: missed at %d,%d", x, y).View());
        return;
    }
    target->RemoveSelf();
    // The explosion spreads 30 to 50 pixels, picked afresh for each hit.
    const float distance = 30.0f + 20.0f * static_cast<float>(Norv::GetRandom().NextDouble());
    new CParticleExplosionEntity(GetEntities(), static_cast<float>(x), static_cast<float>(y),
                                 ExplosionColour(g_colourIndex), 300, 1.0f, 1.0f, distance, m_sprites->Find("glow"));
    g_colourIndex = (g_colourIndex + 1) % kColourCount;
    m_sounds->collect.Play(pan);
    const int points = PointsOf(target->target);
    m_score += points;
    Norv::VerboseLogLine(
        Norv::CString::Formatted("Skeet shoot: hit %s at %d,%d, score %d", kTargetSprites[target->target], x, y, m_score)
            .View());
    // The explicit sign gives "+10!", "+50!" or "-100!"; a loss shows in red and a gain in green.
    const Norv::CString message = Norv::CString::Formatted("%+d!", points);
    const IFont* font = Font();
    const int width = font ? font->GetTextWidth(message.View()) : 0;
    // The text is centred on x and placed half a font height below y, with the pen moved up by the
    // font's smallest y offset. Without a font, the width and both offsets count as zero.
    const int top = y + (font ? font->GetHeight() / 2 : 0);
    const int pen = top - (font ? font->GetSmallestYOffset() : 0);
    new CFloatingTextEntity(GetEntities(), font, message, points < 0 ? kRed : kGreen, x - width / 2, pen, 2.0f, 1.5f,
                            false, kMessageDepth);
}

void CMiniGameSkeetShootMode::Draw(Norv::CImage& image) { DrawScene(image); }

void CMiniGameSkeetShootMode::DrawUnderEntities(ICanvas& canvas) {
    const IFont* font = Font();
    if (!font) return;
    const SStatus status = StatusAt(m_time, m_gameOver);
    const int width = font->GetTextWidth(status.text.View());
    // Centred across the screen on the status row, using the colour and blinking alpha from
    // StatusAt.
    canvas.DrawText(*font, status.text.View(), (CGame::kScreenWidth - width) / 2, CentredPenY(kStatusY), status.colour,
                    status.alpha, kBlendAlpha);
}

uint32_t CMiniGameSkeetShootMode::OnMessage(Norv::CMessage& message) {
    auto* click = dynamic_cast<CButtonMsg*>(&message);
    if (!click) return Norv::kMessageHandled;
    CButton* button = click->GetButton();
    // Only a flag-0 click on the Continue button ends the game; other button messages are passed
    // on as not handled.
    if (click->GetFlag() != 0 || !button || button->GetId() != kContinueId) return Norv::kMessageNotHandled;
    Finish();
    return Norv::kMessageHandled;
}

bool CMiniGameSkeetShootMode::QuitRequest() {
    Finish();
    return true;
}

void CMiniGameSkeetShootMode::Finish() {
    // Escape and the button can both come in one tick: the points go back once.
    if (m_ended) return;
    m_ended = true;
    // The points go back as a score gain of at least zero, even if a quit comes while the score is
    // negative.
    Report(kMiniGameAddScore, std::max(m_score, 0));
    Leave();
}

}  // namespace Bounzel
