#pragma once
// CSplashStandInMode: stands in for the splash screen and the title until they exist.
// It shows the start screen with the game's own sprites playing over it — the busy sign
// turning in a ring at different speeds and sub-pixel positions, and the mouse pointer —
// for the start-up key "delay" seconds; then, with no title to go on to, the run ends.
// A click blends over to a second page and back (the screen transition); Escape or
// closing the window ends at once.
// TODO(screens): remove this mode when the splash and title land.

#include <memory>

#include "app/mode.h"
#include "foundation/image.h"
#include "graphics/sprite_instance.h"

namespace Bounzel {

class CSplashStandInMode : public CMode {
public:
    // startScreen: the composed brand splash (may be none); delay: seconds to show.
    CSplashStandInMode(std::unique_ptr<Norv::CImage> startScreen, double delay, bool secondPage = false);

    void Start() override;
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    bool QuitRequest() override;

private:
    std::unique_ptr<Norv::CImage> m_startScreen;
    double m_delay;
    bool m_secondPage;
    double m_time = 0.0;
    CSpriteInstance m_busy;
    CSpriteInstance m_cursor;
};

}  // namespace Bounzel
