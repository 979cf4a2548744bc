#include "ui/button_group.h"

#include <algorithm>

namespace Bounzel {

namespace {
void PlayAt(CButton& button, const char* sound, int x) { button.GetManager().GetHost().PlaySound(sound, x); }
}  // namespace

CButton* CButtonGroup::Resolve(const Norv::CHandle& handle) {
    CButton* button = dynamic_cast<CButton*>(Norv::TryResolve(handle));
    return button && !button->IsRemoved() ? button : nullptr;
}

void CButtonGroup::Add(CButton* button) {
    if (button) m_buttons.push_back(button->GetHandle());
}

void CButtonGroup::DropDead() {
    m_buttons.erase(std::remove_if(m_buttons.begin(), m_buttons.end(),
                                   [](const Norv::CHandle& h) { return Resolve(h) == nullptr; }),
                    m_buttons.end());
}

size_t CButtonGroup::GetCount() {
    DropDead();
    return m_buttons.size();
}

std::vector<CButton*> CButtonGroup::GetButtons() {
    DropDead();
    std::vector<CButton*> buttons;
    for (const auto& handle : m_buttons) buttons.push_back(Resolve(handle));
    return buttons;
}

void CButtonGroup::UpdateHover(int x, int y) {
    m_lastX = x;
    m_lastY = y;
    for (CButton* button : GetButtons()) {
        if (!button->IsActive()) continue;
        if (button->Contains(x, y)) {
            if (!button->IsHovered() && button->IsEnabled()) PlayAt(*button, "hover", x);
            button->SetHovered(true);
        } else {
            button->SetHovered(false);
        }
        button->SetMousePosition(x, y);
    }
}

bool CButtonGroup::IsOverAny(int x, int y) {
    for (CButton* button : GetButtons())
        if (button->IsActive() && button->Contains(x, y)) return true;
    return false;
}

bool CButtonGroup::SetPressed(int x, int y, bool down) {
    bool any = false;
    for (CButton* button : GetButtons()) {
        if (!button->IsActive() || !button->IsEnabled() || !button->Contains(x, y)) continue;
        button->SetPressed(down, x, y);
        any = true;
    }
    return down && any;
}

bool CButtonGroup::Click(int x, int y) {
    m_lastX = x;
    m_lastY = y;
    // The handles, not the buttons: a disabled button's "error" cannot remove anything, but
    // each button is looked up again as it comes.
    DropDead();
    const std::vector<Norv::CHandle> handles = m_buttons;
    for (const auto& handle : handles) {
        CButton* button = Resolve(handle);
        if (!button || !button->IsActive() || !button->Contains(x, y)) continue;
        if (!button->IsEnabled()) {
            PlayAt(*button, "error", kCentrePan);
            continue;
        }
        PlayAt(*button, "buttonpress", x);
        button->Fire();
        return true;
    }
    return false;
}

}  // namespace Bounzel
