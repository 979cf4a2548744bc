#pragma once
// CInputState: what the player is doing with the keyboard and the mouse, as the modes
// read it. Keys and buttons remember whether they are down and the game tick of their
// last change, so a mode can ask for "pressed during this tick" as well as "held". Key
// presses also queue in arrival order, for typing. The pointer is smoothed: each frame's
// sample is averaged with the samples of the last sample period, weighted by age, so a
// jittery mouse does not make the cursor shake; a jump (keyboard or gamepad play) puts it
// on a point at once.
//
// CGame owns one and feeds it from SDL events; it knows nothing of SDL itself, so tests
// drive it with plain calls and a tick counter of their own.

#include <deque>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "foundation/containers.h"

namespace Bounzel {

class CInputState {
public:
    static constexpr int kKeyCount = 323;   // SDL key symbols 0..322
    static constexpr int kButtonCount = 4;  // SDL buttons 1 left, 2 middle, 3 right
    static constexpr size_t kMaxKeyPresses = 256;
    static constexpr double kDefaultSamplePeriod = 0.04;

    struct SKeyInfo {
        bool down = false;
        bool changed = false;  // whether the state ever changed; until then tick means nothing
        uint32_t tick = 0;     // the tick counter when the state last changed
        // Every down and every up so far. A press and release between two game ticks
        // leaves the state as it was; these still show that it happened.
        uint32_t downs = 0, ups = 0;
    };
    struct SKeyPress {
        int key = 0;  // SDL key symbol
    };

    // The tick counter that stamps changes and decides "pressed" (the game clock's).
    using FTickCounter = std::function<uint32_t()>;
    explicit CInputState(FTickCounter tickCounter);

    // ------------------------------------------------------------------ keys and buttons
    const SKeyInfo& GetKeyInfo(int key) const;
    bool IsKeyDown(int key) const { return GetKeyInfo(key).down; }
    // True during the first tick after the key went down.
    bool IsKeyPressed(int key) const;
    bool IsButtonDown(int button) const;
    // True during the first tick after the button went down, or up.
    bool IsButtonPressed(int button) const;
    bool IsButtonReleased(int button) const;
    // How often the button went down / came up, and the key went down, since the start:
    // a reader that remembers the figure sees every click, however short, at its next look.
    uint32_t GetButtonDownCount(int button) const;
    uint32_t GetButtonUpCount(int button) const;
    uint32_t GetKeyDownCount(int key) const { return GetKeyInfo(key).downs; }
    // One entry per key-down in arrival order; modes take them from the front.
    std::deque<SKeyPress>& GetKeyPresses() { return m_keyPresses; }

    // A key went down (queued as a press too) or up. Keys outside 0..kKeyCount-1 are
    // queued but not tracked.
    void KeyDown(int key);
    void KeyUp(int key);
    // Buttons 1..3 are tracked; others (the wheel) are ignored.
    void SetButton(int button, bool down);
    // Every key and button up, the press queue empty; the pointer stays where it is.
    void Reset();

    // ------------------------------------------------------------------ pointer
    // Adds a pointer sample taken at the given clock time and recomputes the smoothed
    // position over the samples of the last sample period.
    void SampleMouse(double now, int x, int y);
    int GetMouseX() const { return m_mouseX; }
    int GetMouseY() const { return m_mouseY; }
    int GetPreviousMouseX() const { return m_previousMouseX; }
    int GetPreviousMouseY() const { return m_previousMouseY; }
    // The time of the last sample that moved the smoothed position.
    double GetLastMouseMoveTime() const { return m_lastMouseMove; }
    // Counts the pointer as moved at that time (a screen that comes back restarts its
    // idle count so).
    void SetLastMouseMoveTime(double time) { m_lastMouseMove = time; }
    // Puts the pointer on a point at once, without smoothing (the keyboard or a gamepad
    // moved it). It stays there while the samples keep showing the system pointer where it
    // was before or where it was sent to (a warp lands a frame or so later); a sample
    // anywhere else means the mouse itself moved, and the pointer follows it again.
    void JumpPointer(double now, int x, int y);
    bool IsPointerJumped() const { return m_jumped; }

    // Seconds of samples averaged; 0 or less takes the pointer as it is.
    double GetMouseSamplePeriod() const { return m_mouseSamplePeriod; }
    void SetMouseSamplePeriod(double seconds) { m_mouseSamplePeriod = seconds; }

private:
    struct SMouseSample {
        double time = 0.0;
        int x = 0;
        int y = 0;
    };

    // A key or button that was never touched did nothing last tick, whatever the counter
    // says: without this, every button would read as just released on the first tick.
    static bool ChangedLastTick(const SKeyInfo& info, uint32_t tickCounter) {
        return info.changed && info.tick == tickCounter - 1;
    }
    void Stamp(SKeyInfo& info, bool down) const;

    FTickCounter m_tickCounter;
    Norv::CArray<SKeyInfo> m_keys;
    Norv::CArray<SKeyInfo> m_buttons;
    std::deque<SKeyPress> m_keyPresses;

    double m_mouseSamplePeriod = kDefaultSamplePeriod;
    Norv::CList<SMouseSample> m_mouseSamples;
    int m_mouseX = 0, m_mouseY = 0;
    int m_previousMouseX = 0, m_previousMouseY = 0;
    double m_lastMouseMove = 0.0;
    // The last sample as it came, and what a jump keeps the pointer against.
    int m_rawX = 0, m_rawY = 0;
    bool m_jumped = false;
    int m_jumpFromX = 0, m_jumpFromY = 0, m_jumpToX = 0, m_jumpToY = 0;
};

}  // namespace Bounzel
