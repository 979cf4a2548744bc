/*
 * Runs the lamp puzzle. SLamps holds nine lamp states and toggles the group listed in kGroups for
 * each lamp. Start scrambles the lamps and builds a 3x3 grid of lamp buttons. Each click on a lamp
 * presses it and calls Refresh, so the sprites and enabled state follow the lamps. Tick turns the
 * reward, updates entities and handles the mouse, then calls Win once the goal is reached; other
 * clicks go to OnPuzzleMessage. The sprite collection is either borrowed or loaded and owned by
 * the mode.
 */
#include "minigames/dureza_mode.h"

#include "app/game.h"
#include "ui/button.h"

namespace Bounzel {

namespace {

constexpr const char* kCaption = "Mini Game 3 - Duvuze'r Udoroza";
constexpr const char* kRewardPicture = "minigames/dureza/extralife3d.png";
constexpr int kLampDepth = 5;
constexpr int kPressesPerBlock = 30;

// The lamps each lamp toggles, lamp 1 first.
constexpr const char* kGroups[9] = {"1245", "123", "2356", "147", "24568", "369", "4578", "789", "5689"};

std::unique_ptr<CSpriteFolder> LoadSprites() {
    return LoadMiniGameSprites({
        {"buttonoff", "minigames/dureza/buttonoff.sprite"},
        {"buttonon", "minigames/dureza/buttonon.sprite"},
        {"dureza", "minigames/dureza/dureza.sprite"},
        {"ball", "minigames/dureza/ball.sprite"},
    });
}

// A lamp keeps its light when the puzzle is won: disabled, it still shows lit or dark at
// full strength (a plain disabled button fades, and every lamp would look alike).
class CLampButton : public CSpriteButton {
public:
    using CSpriteButton::CSpriteButton;
    // Only active lamps with a sprite are drawn.
    void Draw(ICanvas& canvas) override {
        if (IsActive() && GetSprite()) DrawPicture(canvas, 60, 255, 0);
    }
};

}  // namespace

void SLamps::Press(int n) {
    if (n < 1 || n > 9) return;
    // Each character is a lamp digit, mapped to index digit - '1'; pressing lamp 1 toggles indices
    // 0, 1, 3 and 4.
    for (const char* digit = kGroups[n - 1]; *digit; ++digit) {
        bool& lamp = lit[static_cast<size_t>(*digit - '1')];
        lamp = !lamp;
    }
}

SLamps SLamps::Goal() {
    SLamps goal;
    goal.lit.fill(true);
    // Index 4 is lamp 5, the centre.
    goal.lit[4] = false;
    return goal;
}

bool SLamps::IsGoal() const { return *this == Goal(); }

SLamps SLamps::Scrambled(Norv::CRandom& random) {
    SLamps lamps;
    // Whole blocks repeat until the state differs from the goal, so the puzzle never starts
    // solved.
    do {
        for (int i = 0; i < kPressesPerBlock; ++i) lamps.Press(random.NextInt(1, 9));
    } while (lamps.IsGoal());
    return lamps;
}

CMiniGameDurezaMode::CMiniGameDurezaMode(FMiniGameResult result, const ISpriteCollection* sprites)
    : CMiniGameMode(std::move(result)), m_sprites(sprites) {
    // Without a given collection the mode loads its own, and m_ownSprites keeps it alive as long
    // as the mode.
    if (!m_sprites) {
        m_ownSprites = LoadSprites();
        m_sprites = m_ownSprites.get();
    }
}

void CMiniGameDurezaMode::Start() {
    // The guard stops a second Start from building a second set of buttons.
    if (m_started) return;
    m_started = true;
    m_lamps = SLamps::Scrambled(Norv::GetRandom());
    for (int k = 0; k < 9; ++k) {
        // Grid step 100: k = 4 sits at 320, 210 and k = 5 at 420, 210. Each button starts dark
        // until Refresh sets its real sprite.
        auto* button = new CLampButton(GetEntities(), GetHandle(), m_sprites->Find("buttonoff"), 220 + 100 * (k % 3),
                                         110 + 100 * (k / 3));
        button->SetDepth(kLampDepth);
        button->SetMaskHitTest(true);
        // The id lets OnMessage recover the lamp number as id - kFirstLampId + 1.
        button->SetId(kFirstLampId + k);
        button->SetName(Norv::CString::Formatted("dureza button %d", k + 1));
        m_buttons.Add(button);
        m_lampButtons[static_cast<size_t>(k)] = button;
    }
    for (int x : {80, 560}) new CSpriteEntity(GetEntities(), m_sprites->Find("dureza"), x, 210, kLampDepth);
    StartScene(kCaption);
    // Refresh runs after scrambling so the buttons show the scrambled state; AddReward also adds
    // the "Give Up" button.
    Refresh();
    AddReward(m_sprites->Find("ball"), kRewardPicture);
}

void CMiniGameDurezaMode::Refresh() {
    const bool goal = m_lamps.IsGoal();
    for (int n = 1; n <= 9; ++n) {
        CSpriteButton* button = GetLampButton(n);
        // Before Start no buttons exist, so SetLamps only stores the state.
        if (!button) continue;
        button->SetSprite(m_sprites->Find(m_lamps.lit[static_cast<size_t>(n - 1)] ? "buttonon" : "buttonoff"));
        button->SetEnabled(!goal);
    }
}

bool CMiniGameDurezaMode::Tick(double time) {
    if (IsFinished()) return false;
    TurnReward();
    GetEntities().UpdateAll(time);
    HandleButtons();
    // Clicks handled during HandleButtons can lead to Leave, so finish is checked again before
    // winning.
    if (IsFinished()) return false;
    if (!IsWon() && m_lamps.IsGoal()) Win();
    return true;
}

void CMiniGameDurezaMode::Draw(Norv::CImage& image) { DrawScene(image); }

uint32_t CMiniGameDurezaMode::OnMessage(Norv::CMessage& message) {
    // Only flag-0 clicks count. "Give Up" (id 0) gives n = -1 and "Continue..." (id 1) gives n =
    // 0, so both fall through to OnPuzzleMessage.
    if (auto* click = dynamic_cast<CButtonMsg*>(&message); click && click->GetFlag() == 0) {
        CButton* button = click->GetButton();
        const int n = button ? button->GetId() - kFirstLampId + 1 : 0;
        if (n >= 1 && n <= 9) {
            m_lamps.Press(n);
            Refresh();
            return Norv::kMessageHandled;
        }
    }
    return OnPuzzleMessage(message);
}

bool CMiniGameDurezaMode::QuitRequest() {
    // Quitting leaves the same way as "Give Up", with no reward.
    Leave();
    return true;
}

}  // namespace Bounzel
