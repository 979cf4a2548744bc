#pragma once
// CPauseMode: what the player sees while the game is paused (the key "p", or the window
// losing the focus): the frosted picture of the paused screen and two lines saying so.
// CGame pushes it through the screen directory and pops it on the way out of the pause;
// it does nothing itself but show.

#include "app/mode.h"
#include "foundation/image.h"
#include "ui/game_fonts.h"

namespace Bounzel {

class CPauseMode : public CMode {
public:
    static constexpr const char* kTitle = "Bounzel is paused!";
    static constexpr const char* kHint = "Click or press (P) to play";
    static constexpr int kTitleY = 230;
    static constexpr int kHintY = 290;

    // The paused screen (copied and frosted; any size, any format).
    explicit CPauseMode(const Norv::CImage& screen);

    const Norv::CImage& GetBackdrop() const { return m_backdrop; }

    void Start() override {}
    bool Tick(double) override { return true; }
    void Draw(Norv::CImage& image) override;
    // Escape ends the pause. On a window close the answer lets the program end.
    bool QuitRequest() override;

private:
    Norv::CImage m_backdrop;
    CGameFonts m_fonts;
};

}  // namespace Bounzel
