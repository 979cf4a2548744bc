#pragma once
// CMiniGameDurezaMode: the third bonus mini game, Duvuze'r Udoroza. Nine lamps stand in a
// 3x3 square; pressing one toggles a fixed group around it (a corner its 2x2 block, an
// edge lamp its whole edge, the centre itself and the four edge lamps). The player must
// light every lamp but the centre one. Winning disables the lamps and earns an extra
// life (kMiniGameAddLife), shown by the same turning "extra life" as the slide puzzle;
// "Give Up" leaves without one.
//
// The lamps are numbered 1 to 9 row by row from the top left; SLamps is their state.

#include <array>
#include <memory>

#include "foundation/random.h"
#include "minigames/mini_game_mode.h"
#include "ui/sprite_button.h"

namespace Bounzel {

struct SLamps {
    std::array<bool, 9> lit{};  // lamp n at index n - 1
    bool operator==(const SLamps&) const = default;

    // Toggles every lamp of lamp n's group (n from 1 to 9; others do nothing).
    void Press(int n);
    // Every lamp lit but the centre one.
    bool IsGoal() const;
    static SLamps Goal();
    // All dark, then blocks of thirty random presses until the lamps are not the goal.
    static SLamps Scrambled(Norv::CRandom& random);
};

class CMiniGameDurezaMode : public CMiniGameMode {
public:
    // Lamp n's button has the id n + 1.
    static constexpr int kFirstLampId = 2;

    // The sprites come from the assets unless given (tests give their own, by the names
    // "buttonoff", "buttonon", "dureza" and "ball").
    explicit CMiniGameDurezaMode(FMiniGameResult result, const ISpriteCollection* sprites = nullptr);

    void Start() override;
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    uint32_t OnMessage(Norv::CMessage& message) override;
    bool QuitRequest() override;

    const SLamps& GetLamps() const { return m_lamps; }
    void SetLamps(const SLamps& lamps) {
        m_lamps = lamps;
        Refresh();
    }
    CSpriteButton* GetLampButton(int n) const { return m_lampButtons[static_cast<size_t>(n - 1)]; }

private:
    // Every lamp shows its state; at the goal they are all disabled.
    void Refresh();

    // The game's own sprites, unless the maker gave some; they go with the mode.
    std::unique_ptr<CSpriteFolder> m_ownSprites;
    const ISpriteCollection* m_sprites;
    SLamps m_lamps;
    std::array<CSpriteButton*, 9> m_lampButtons{};
    bool m_started = false;
};

}  // namespace Bounzel
