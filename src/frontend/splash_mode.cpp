/*
 * Shows a still picture, or black when there is none, with the pointer over it, until its time
 * runs out, button 1 is released or a quit request arrives. Then it hands over to the next mode.
 * Tick counts the time from its own first tick. HandOver flags itself first, so any later call
 * does nothing, and queues next as the set mode, or finishes the splash when there is no next. The
 * destructor ends next only if it was never handed over.
 */
#include "frontend/splash_mode.h"

#include "app/game.h"
#include "app/game_clock.h"
#include "ui/pointer.h"

namespace Bounzel {

CSplashMode::CSplashMode(const Norv::CImage* picture, double duration, CMode* next)
    : m_duration(duration), m_next(next), m_pointer(MakePointerSprite()) {
    // A null or empty picture leaves m_picture without pixels, so Draw clears to black instead.
    if (picture && picture->HasPixels()) m_picture.Copy(*picture);
}

CSplashMode::~CSplashMode() {
    if (!m_handedOver && m_next) m_next->End();
}

void CSplashMode::Start() {
    // A negative start time tells Tick to take the time of its first call as the start.
    m_startTime = -1.0;
    if (CGame* game = GetGame()) game->RequestCursor(false);
}

void CSplashMode::HandOver() {
    if (m_handedOver) return;
    m_handedOver = true;
    m_showCursor = false;
    CGame* game = GetGame();
    if (!game) return;
    game->RequestTransition(false);
    if (m_next) game->QueueSet(m_next);
    else SetFinished();
}

bool CSplashMode::Tick(double time) {
    if (m_handedOver) return false;
    // The time counts from the splash's first tick, on its own clock.
    if (m_startTime < 0.0) m_startTime = time;
    const CGame* game = GetGame();
    if (time - m_startTime >= m_duration || (game && game->IsButtonReleased(1))) {
        HandOver();
        return false;
    }
    return true;
}

bool CSplashMode::QuitRequest() {
    HandOver();
    return true;
}

void CSplashMode::Draw(Norv::CImage& image) {
    if (m_picture.HasPixels()) image.CopyToPosition(m_picture, 0, 0);
    else image.Clear(Norv::CColour(0, 0, 0));
    const CGame* game = GetGame();
    // The pointer stops being drawn from the moment of handing over.
    if (m_showCursor && game) {
        CFrameCanvas canvas(image);
        CSpriteView pointer(m_pointer.get());
        canvas.DrawSprite(pointer, game->GetMouseX(), game->GetMouseY(), GetGameClock().GetVirtualTime());
    }
}

}  // namespace Bounzel
