/*
 * Runs one frame of a game mode. Frame takes the clock's pending ticks and passes each to Tick,
 * checking for new escape presses on the way. It then draws once, unless the mode has finished or
 * asked to skip the draw.
 */
#include "app/mode.h"

#include "app/game.h"
#include "app/game_clock.h"

namespace Bounzel {

namespace {
constexpr int kKeyEscape = 27;
}

// The mode must be heap-allocated, and nothing may touch it after End returns.
void CMode::End() { delete this; }

void CMode::ForgetEscapePresses() {
    CGame* game = GetGame();
    // Presses before this point count as already seen, so only later ones raise QuitRequest;
    // without a game the flag stays false and Frame tries again at its next call.
    m_escapeDowns = game ? game->GetKeyDownCount(kKeyEscape) : 0;
    m_escapeCounted = game != nullptr;
}

void CMode::Redraw(Norv::CImage& image) {
    Draw(image);
    if (CGame* game = GetGame()) game->DrawOverlay(image, false);
}

bool CMode::Frame(Norv::CImage& image) {
    CGameClock& clock = GetGameClock();
    CGame* game = GetGame();
    int ticks = clock.GetPendingTicks();
    if (ticks > kMaxTicksPerFrame) ticks = kMaxTicksPerFrame;

    if (!m_escapeCounted) ForgetEscapePresses();
    bool running = true;
    while (ticks-- > 0) {
        double time = clock.NextTick();
        // Compares counts rather than the down state, so a press and release between two ticks
        // still asks to quit once.
        if (game && game->GetKeyDownCount(kKeyEscape) != m_escapeDowns) {
            m_escapeDowns = game->GetKeyDownCount(kKeyEscape);
            QuitRequest();
        }
        running = Tick(time);
        // A mode change asked for in this tick (a pause too) happens after the frame; the
        // mode gets no further ticks until then.
        if (m_finished || !running || (game && game->IsModeChangePending())) break;
    }
    if (running && !m_finished) {
        if (m_skipNextDraw) {
            m_skipNextDraw = false;
        } else {
            clock.GetFraction();
            Draw(image);
        }
    }
    // A Tick returning false stops ticking and drawing for this frame, but only m_finished makes
    // Frame return false.
    return !m_finished;
}

}  // namespace Bounzel
