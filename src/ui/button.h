#pragma once
// CButton: the base of every button of the game (text buttons in menus, sprite buttons on
// the title screen, numbered level buttons, volume sliders). A button is a game entity
// that lives in a mode's entity manager and draws itself with hover and press feedback;
// when clicked it sends a CButtonMsg to its target, which tells buttons apart by their id
// (or their caption). The mode's CButtonGroup turns the pointer and the left mouse button
// into hover, press and click; the button itself only keeps the state and draws it.
//
// Buttons are looked up by handle: a message names the button that sent it, and the
// receiver resolves the handle (CButtonMessage::GetButton) to read its id or value, so a
// button removed in the meantime simply is not found.

#include <cstdint>

#include "foundation/image.h"
#include "foundation/message.h"
#include "foundation/string.h"
#include "scene/entity_manager.h"

namespace Bounzel {

class CButton : public CGameEntity {
public:
    // Every button draws at this depth: over the screen's pictures and text, under the
    // pointer.
    static constexpr int kDepth = 9;

    CButton(CEntityManager& manager, const Norv::CHandle& target);

    // An inactive button neither draws nor takes part in hover, press or click (apart from
    // the entity's own visible flag).
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    // A disabled button is drawn dimmed, plays "error" when clicked and never fires.
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsPressed() const { return m_pressed; }
    // The pointer is over it (kept by the button group, for the hover sound).
    bool IsHovered() const { return m_hovered; }
    void SetHovered(bool hovered) { m_hovered = hovered; }
    const Norv::CHandle& GetTarget() const { return m_target; }
    void SetTarget(const Norv::CHandle& target) { m_target = target; }
    // How the receiver tells buttons apart; -1 until its creator sets it.
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    // The last pointer position the group reported; drawing tests it against the button.
    void SetMousePosition(int x, int y) {
        m_mouseX = x;
        m_mouseY = y;
    }
    int GetMouseX() const { return m_mouseX; }
    int GetMouseY() const { return m_mouseY; }

    // Whether the screen point lies on the button.
    virtual bool Contains(int x, int y) const;
    // The rectangle the button takes on the screen (keyboard play steps between buttons
    // by it); false for a button without one.
    virtual bool GetBounds(Norv::SRect& bounds) const {
        (void)bounds;
        return false;
    }
    // The left button is held (or released) with the pointer at (x, y) over the button.
    virtual void SetPressed(bool pressed, int x, int y);
    // A keyboard or gamepad step (dx, dy each -1, 0 or 1) with the pointer on the button:
    // true when the button used it itself (a slider moves its knob), so the pointer stays.
    virtual bool TakeStep(int dx, int dy) {
        (void)dx;
        (void)dy;
        return false;
    }
    // Sends a CButtonMsg to the target. The receiver may remove this button (and the whole
    // screen) while handling it, so nothing of the button is touched after sending.
    virtual void Fire();
    // What a receiver calls the button: a text button's text, "unnamed" for the others.
    // (The entity's own name, GetName, is its name in the object table, by which screens
    // find their entities.)
    virtual Norv::CString GetCaption() const;

protected:
    // The pointer the group last reported lies on the button.
    bool IsMouseOver() const { return Contains(m_mouseX, m_mouseY); }
    // Sends a message to the target; a target that has gone is logged and skipped.
    void Send(Norv::CMessage& message);

private:
    bool m_active = true;
    bool m_enabled = true;
    bool m_pressed = false;
    bool m_hovered = false;
    Norv::CHandle m_target;
    int m_mouseX = 0, m_mouseY = 0;
    int m_id = -1;
};

// What a button sends. The flag is 0 when a button sends it; a receiver ignores a message
// whose flag is set.
class CButtonMessage : public Norv::CMessage {
public:
    explicit CButtonMessage(const Norv::CHandle& button) : m_button(button) {}
    const Norv::CHandle& GetButtonHandle() const { return m_button; }
    // The button that sent the message, or nullptr when it no longer exists.
    CButton* GetButton() const;
    uint32_t GetFlag() const { return m_flag; }
    void SetFlag(uint32_t flag) { m_flag = flag; }

private:
    Norv::CHandle m_button;
    uint32_t m_flag = 0;
};

// A click on a button.
class CButtonMsg : public CButtonMessage {
public:
    using CButtonMessage::CButtonMessage;
};

// A slider's knob moved; the receiver reads the slider's new value.
class CSliderMsg : public CButtonMessage {
public:
    using CButtonMessage::CButtonMessage;
};

// Whether a point lies in a rectangle, its edges included.
inline bool ContainsPoint(const Norv::SRect& r, int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The pan of an interface sound made at a horizontal pixel, as the entity host takes it
// (PanAt): the pointer's x for hover and press, the middle of the screen for "error".
constexpr int kCentrePan = 320;

}  // namespace Bounzel
