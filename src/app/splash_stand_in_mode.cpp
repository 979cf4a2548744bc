#include "app/splash_stand_in_mode.h"

#include <cmath>

#include "app/game.h"

namespace Bounzel {

namespace {
constexpr int kRing = 12;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

CSplashStandInMode::CSplashStandInMode(std::unique_ptr<Norv::CImage> startScreen, double delay, bool secondPage)
    : m_startScreen(std::move(startScreen)), m_delay(delay), m_secondPage(secondPage) {}

void CSplashStandInMode::Start() {
    if (CGame* game = GetGame()) {
        m_busy.SetSprite(game->GetBusySprite());
        m_cursor.SetSprite(game->GetCursorSprite());
    }
}

bool CSplashStandInMode::Tick(double time) {
    m_time = time;
    CGame* game = GetGame();
    if (time >= m_delay) {
        SetFinished();
        return false;
    }
    if (game && game->IsButtonPressed(1)) {
        // The next page comes in through a blend from this one; the time left goes with it.
        game->RequestTransition(true);
        game->QueueReplace(new CSplashStandInMode(std::move(m_startScreen), m_delay - time, !m_secondPage));
        return false;
    }
    return true;
}

void CSplashStandInMode::Draw(Norv::CImage& image) {
    if (m_startScreen && !m_secondPage) {
        image.CopyToPosition(*m_startScreen, 0, 0);
    } else {
        // The second page: a plain gradient, so the blend between the pages shows.
        for (int y = 0; y < image.GetHeight(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image.GetRow(y));
            for (int x = 0; x < image.GetWidth(); ++x)
                row[x] = 0xFF000000u | (static_cast<uint32_t>(x * 255 / 640) << 16) | (static_cast<uint32_t>(y * 200 / 480) << 8) | 0x40u;
        }
    }
    // The ring: each sign turns at its own pace and drifts by fractions of a pixel.
    for (int i = 0; i < kRing; ++i) {
        const double angle = 2 * kPi * i / kRing + m_time * 0.5;
        m_busy.SetFinePosition(static_cast<float>(320 + 180 * std::cos(angle)), static_cast<float>(240 + 150 * std::sin(angle)));
        m_busy.SetTimeOffset(0.1 * i);
        m_busy.SetAlpha(255 - i * 12);
        m_busy.SetMode(i == 0 ? 0 : 1);
        m_busy.SetUseFlatMask(i != 0);
        m_busy.Draw(image, m_time * (1.0 + 0.1 * i));
    }
    if (CGame* game = GetGame()) {
        m_cursor.SetPosition(game->GetMouseX(), game->GetMouseY());
        m_cursor.Draw(image, m_time);
    }
}

bool CSplashStandInMode::QuitRequest() {
    SetFinished();
    return false;
}

}  // namespace Bounzel
