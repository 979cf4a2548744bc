#pragma once
// A mode is one screen of the game: splash, title, level select, the game itself, menus,
// the pause screen. CGame keeps them in a stack; only the top mode gets ticks and is
// drawn, the ones below keep their state and their clock frame stands still.

#include <cstdint>

#include "foundation/message.h"

namespace Norv {
class CImage;
}

namespace Bounzel {

enum EModeInstruction {
    kModePush = 1,
    kModePop = 2,
    kModeSet = 3,
    kModePopTo = 4,
    kModeReplace = 5,
    kModeClear = 6,
};

class CMode;

// A change of the mode stack asked for during a frame and applied after it.
struct CModeInstruction {
    EModeInstruction kind = kModePop;
    CMode* mode = nullptr;  // none for Pop and Clear
};

class CMode : public Norv::CMessageObject {
public:
    // Game ticks taken in one frame at most; the rest wait for the following frames.
    static constexpr int kMaxTicksPerFrame = 100;

    CMode() = default;
    ~CMode() override = default;

    // Set-up for becoming the top mode (after Push, Set or Replace).
    virtual void Start() = 0;
    // Called when the mode leaves the stack; by default the mode deletes itself. A mode
    // that must outlive the stack overrides it.
    virtual void End();
    // Another mode was pushed over this one / this one is the top again after a Pop.
    virtual void Suspend() {}
    virtual void Resume() {}
    // The common frame: takes the game ticks due (at most kMaxTicksPerFrame), calling Tick
    // for each, then draws once. False when the mode has finished and is to be popped.
    virtual bool Frame(Norv::CImage& image) final;
    // One fixed step of the mode's logic at the given clock time in seconds; false stops
    // ticking and drawing for this frame.
    virtual bool Tick(double time) = 0;
    virtual void Draw(Norv::CImage& image) = 0;
    // A full redraw: the mode and the frame overlay.
    virtual void Redraw(Norv::CImage& image);
    // The reaction to Escape or a window close; on a window close false ends the program.
    virtual bool QuitRequest() = 0;

    // Play without a mouse: the arrow keys (and W, A, S, D, and a gamepad's stick and
    // pad) step the pointer. Given where it is and a direction (dx, dy each -1, 0 or 1),
    // a screen says where one step takes it: the next cell of a grid, the next button of
    // a menu. False leaves the pointer where it is. The main thread asks between frames.
    virtual bool StepPointer(int dx, int dy, int& x, int& y) {
        (void)dx, (void)dy, (void)x, (void)y;
        return false;
    }
    // Whether what is typed now is text (a name being entered): letters are then letters,
    // not steps, and Enter, Delete and Tab are keys rather than clicks.
    virtual bool TakesTypedText() const { return false; }

    bool IsFinished() const { return m_finished; }
    // A finished mode stops ticking at once, is not drawn, and is popped after the frame.
    void SetFinished(bool finished = true) { m_finished = finished; }
    bool GetSkipNextDraw() const { return m_skipNextDraw; }
    // The next frame ticks but does not draw.
    void SetSkipNextDraw(bool skip = true) { m_skipNextDraw = skip; }
    // Escape presses made so far are not this mode's to answer (the one that opened a menu
    // must not close it again): CGame calls it whenever the mode becomes the top (Start,
    // Resume). A mode that never went through CGame starts counting at its first frame.
    void ForgetEscapePresses();

private:
    bool m_finished = false;
    bool m_skipNextDraw = false;
    // Escape presses already answered: the key's down count as this mode last saw it, so
    // a tap that goes down and up between two ticks still reaches QuitRequest, once.
    bool m_escapeCounted = false;
    uint32_t m_escapeDowns = 0;
};

}  // namespace Bounzel
