/*
 * Gives the base button no shape and a fixed caption, and delivers its messages to the target by
 * handle.
 */
#include "ui/button.h"

#include "foundation/output_stream.h"

namespace Bounzel {

CButton::CButton(CEntityManager& manager, const Norv::CHandle& target)
    : CGameEntity(manager, kDepth), m_target(target) {}

// With no shape, a plain CButton is never hovered, pressed, stepped to or clicked by the group.
bool CButton::Contains(int, int) const { return false; }

void CButton::SetPressed(bool pressed, int, int) { m_pressed = pressed; }

void CButton::Fire() {
    CButtonMsg message(GetHandle());
    Send(message);
}

Norv::CString CButton::GetCaption() const { return Norv::CString("unnamed"); }

void CButton::Send(Norv::CMessage& message) {
    if (m_target.IsNull()) return;
    try {
        Norv::SendTo(m_target, message);
    } catch (const Norv::CStaleHandle&) {
        // The screen that made the button has gone; the click has nowhere to go.
        Norv::VerboseLogLine("Button: the receiver of its message no longer exists");
    }
}

// A handle resolving to something that is not a button, or to a button flagged removed, yields
// nullptr.
CButton* CButtonMessage::GetButton() const {
    CButton* button = dynamic_cast<CButton*>(Norv::TryResolve(m_button));
    return button && !button->IsRemoved() ? button : nullptr;
}

}  // namespace Bounzel
