/*
 * Tracks key and button state and a smoothed pointer for the game modes. Key and button events
 * pass through Stamp, which records the direction, the counts and the tick counter's value at the
 * change. The query methods compare that stamp with the counter's current value minus one to
 * report presses and releases. Pointer samples go through SampleMouse, which keeps a window of
 * timed samples and averages them by age. JumpPointer sets the position directly and holds it
 * until a sample shows the mouse moving elsewhere.
 */
#include "app/input_state.h"

#include <cmath>

namespace Bounzel {

namespace {

// Returned for out-of-range keys so GetKeyInfo can always hand back a reference; it reads as never
// touched, with zero counts.
const CInputState::SKeyInfo kNoKey;

}  // namespace

CInputState::CInputState(FTickCounter tickCounter) : m_tickCounter(std::move(tickCounter)) {
    m_keys.SetSize(kKeyCount);
    // Slot 0 stays unused: SetButton only stamps buttons 1 to 3.
    m_buttons.SetSize(kButtonCount);
}

const CInputState::SKeyInfo& CInputState::GetKeyInfo(int key) const {
    return key >= 0 && key < kKeyCount ? m_keys[static_cast<size_t>(key)] : kNoKey;
}

bool CInputState::IsKeyPressed(int key) const {
    const SKeyInfo& info = GetKeyInfo(key);
    // Example: a key stamped down while the counter read 41 reports pressed while the counter
    // reads 42, and no longer at 43.
    return info.down && ChangedLastTick(info, m_tickCounter());
}

bool CInputState::IsButtonDown(int button) const {
    return button >= 0 && button < kButtonCount && m_buttons[static_cast<size_t>(button)].down;
}

bool CInputState::IsButtonPressed(int button) const {
    if (button < 0 || button >= kButtonCount) return false;
    const SKeyInfo& info = m_buttons[static_cast<size_t>(button)];
    return info.down && ChangedLastTick(info, m_tickCounter());
}

bool CInputState::IsButtonReleased(int button) const {
    if (button < 0 || button >= kButtonCount) return false;
    const SKeyInfo& info = m_buttons[static_cast<size_t>(button)];
    return !info.down && ChangedLastTick(info, m_tickCounter());
}

uint32_t CInputState::GetButtonDownCount(int button) const {
    return button >= 0 && button < kButtonCount ? m_buttons[static_cast<size_t>(button)].downs : 0;
}

uint32_t CInputState::GetButtonUpCount(int button) const {
    return button >= 0 && button < kButtonCount ? m_buttons[static_cast<size_t>(button)].ups : 0;
}

void CInputState::Stamp(SKeyInfo& info, bool down) const {
    // Every down is counted, including a repeated down while already down, which also stamps the
    // tick again; an up counts only when the state was down, so an up after Reset leaves ups
    // alone.
    if (down) ++info.downs;
    else if (info.down) ++info.ups;
    info.down = down;
    info.changed = true;
    info.tick = m_tickCounter();
}

void CInputState::KeyDown(int key) {
    // A mode that never reads the queue must not let it grow without end.
    if (m_keyPresses.size() >= kMaxKeyPresses) m_keyPresses.pop_front();
    m_keyPresses.push_back(SKeyPress{key});
    if (key >= 0 && key < kKeyCount) Stamp(m_keys[static_cast<size_t>(key)], true);
}

void CInputState::KeyUp(int key) {
    if (key >= 0 && key < kKeyCount) Stamp(m_keys[static_cast<size_t>(key)], false);
}

void CInputState::SetButton(int button, bool down) {
    if (button >= 1 && button < kButtonCount) Stamp(m_buttons[static_cast<size_t>(button)], down);
}

void CInputState::Reset() {
    for (auto& k : m_keys) k = SKeyInfo();
    for (auto& b : m_buttons) b = SKeyInfo();
    // Counts and stamps go back to zero as well; the pointer fields are left untouched.
    m_keyPresses.clear();
}

void CInputState::JumpPointer(double now, int x, int y) {
    // The previous position becomes the one before the jump, so the jump reads as a move for one
    // frame; the samples are cleared so smoothing does not pull the pointer back toward them.
    m_previousMouseX = m_mouseX;
    m_previousMouseY = m_mouseY;
    m_mouseX = x;
    m_mouseY = y;
    m_mouseSamples.Clear();
    m_jumped = true;
    // From is the last raw sample, so SampleMouse can tell a sample that still shows the old
    // system position from a real move.
    m_jumpFromX = m_rawX;
    m_jumpFromY = m_rawY;
    m_jumpToX = x;
    m_jumpToY = y;
    if (m_mouseX != m_previousMouseX || m_mouseY != m_previousMouseY) m_lastMouseMove = now;
}

void CInputState::SampleMouse(double now, int x, int y) {
    // The raw position is stored even while a jump holds the pointer, so a later jump starts from
    // the newest sample.
    m_rawX = x;
    m_rawY = y;
    if (m_jumped) {
        const bool stale = x == m_jumpFromX && y == m_jumpFromY;
        const bool landed = x == m_jumpToX && y == m_jumpToY;
        if (stale || landed) {
            // Previous is set equal to current here, so the held pointer reads as still.
            m_previousMouseX = m_mouseX;
            m_previousMouseY = m_mouseY;
            return;
        }
        // The mouse itself moved: it leads again, from where it is.
        m_jumped = false;
        m_mouseSamples.Clear();
    }
    m_mouseSamples.AddTail(SMouseSample{now, x, y});
    m_previousMouseX = m_mouseX;
    m_previousMouseY = m_mouseY;
    // Written negated so that a NaN period also takes this branch.
    if (!(m_mouseSamplePeriod > 0.0)) {
        // No smoothing (a period of 0 would divide by nothing): the pointer as it is.
        m_mouseSamples.Clear();
        m_mouseX = x;
        m_mouseY = y;
    } else {
        double sumW = 0.0, sumX = 0.0, sumY = 0.0;
        for (auto it = m_mouseSamples.begin(); it != m_mouseSamples.end();) {
            double age = now - it->time;
            if (age > m_mouseSamplePeriod) {
                it = m_mouseSamples.Remove(it);
                continue;
            }
            // Weight falls linearly with age, floored to whole units: with the default 0.04 s
            // period a new sample weighs 100, one 0.02 s old 50, and one exactly 0.04 s old 0 but
            // is kept. Example: x 100 at age 0.02 and x 110 at age 0 give (5000 + 11000) / 150 =
            // 106.67, floored to 106.
            double w = std::floor((1.0 - age / m_mouseSamplePeriod) * 100.0);
            sumW += w;
            sumX += w * it->x;
            sumY += w * it->y;
            ++it;
        }
        if (sumW > 0.0) {
            // floor rounds negative averages down, not toward zero.
            m_mouseX = static_cast<int>(std::floor(sumX / sumW));
            m_mouseY = static_cast<int>(std::floor(sumY / sumW));
        } else {
            m_mouseX = x;
            m_mouseY = y;
        }
    }
    if (m_mouseX != m_previousMouseX || m_mouseY != m_previousMouseY) m_lastMouseMove = now;
}

}  // namespace Bounzel
