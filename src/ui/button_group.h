#pragma once
// CButtonGroup: the buttons of one screen, by handle, turning the pointer and the left
// mouse button into hover, press and click, with the interface sounds ("hover" on entering
// an enabled button, "buttonpress" on a click, "error" on a click on a disabled one). The
// screen's entity manager owns the buttons; the group only refers to them and drops those
// that have gone before each operation.
//
// A screen calls UpdateHover once per frame before drawing, SetPressed every tick with
// whether the left button is down, and Click when the left button has just been released.

#include <cstddef>
#include <vector>

#include "foundation/handle_object.h"
#include "ui/button.h"

namespace Bounzel {

class CButtonGroup {
public:
    void Add(CButton* button);
    size_t GetCount();
    // The live buttons in the order they were added.
    std::vector<CButton*> GetButtons();

    // Marks the active buttons under the point as hovered (the others not), playing
    // "hover" for each enabled one the pointer has just entered, and tells every active
    // button where the pointer is.
    void UpdateHover(int x, int y);
    // Whether an active button lies under the point.
    bool IsOverAny(int x, int y);
    // Presses (or releases) every active, enabled button under the point; true when down
    // and at least one was there.
    bool SetPressed(int x, int y, bool down);
    // Fires the first active button under the point, in the order they were added: a
    // disabled one plays "error" and lets the next one under the point have the click.
    // True when a button fired. The target may remove every button while handling the
    // click, so the group touches none of them afterwards.
    bool Click(int x, int y);

    // Keyboard and gamepad play: from the point, one step in the direction (dx, dy each
    // -1, 0 or 1) to the nearest active, enabled button that way (nearer in line counts
    // for more than nearer across), the point becoming a point on that button. A point
    // on no button with none that way goes to the nearest button at all, so the first
    // step always lands on one. False when there is nowhere to go.
    bool StepFrom(int dx, int dy, int& x, int& y);

    int GetLastX() const { return m_lastX; }
    int GetLastY() const { return m_lastY; }

private:
    // Drops the handles of buttons that are gone (or taken out of their manager).
    void DropDead();
    static CButton* Resolve(const Norv::CHandle& handle);

    std::vector<Norv::CHandle> m_buttons;
    int m_lastX = 0, m_lastY = 0;
};

}  // namespace Bounzel
