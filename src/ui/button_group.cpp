/*
 * Holds buttons by handle and turns pointer positions, presses, clicks and keyboard steps into
 * calls on them. Each query first drops handles that no longer resolve to a live button, then
 * resolves the rest in the order they were added, so removed buttons fall out without the group
 * being told. Only active buttons take part; a disabled one is hovered silently, is skipped for
 * press and steps, and answers a click with "error".
 */
#include "ui/button_group.h"

#include <algorithm>
#include <cstdlib>

namespace Bounzel {

namespace {
// The x is the horizontal pixel the entity host turns into a pan.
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
    // Erase-remove keeps the survivors in order of adding, which is the order Click tries them in.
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
            // The hover sound plays only on entering an enabled button, not on every move over it.
            if (!button->IsHovered() && button->IsEnabled()) PlayAt(*button, "hover", x);
            button->SetHovered(true);
        } else {
            button->SetHovered(false);
        }
        // Every active button gets the position, inside or not, so IsMouseOver can tell when the
        // pointer has left.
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
        // Overlapping buttons under the point are all pressed or released, not just the first.
        if (!button->IsActive() || !button->IsEnabled() || !button->Contains(x, y)) continue;
        button->SetPressed(down, x, y);
        any = true;
    }
    // Only a press that hit a button returns true; a release returns false.
    return down && any;
}

namespace {

// A point on the button to put the pointer on: the middle of its rectangle, or, for a
// button shaped by its picture, the point of a coarse grid nearest the middle that the
// button takes.
bool PointOn(const CButton& button, int& x, int& y) {
    Norv::SRect r;
    if (!button.GetBounds(r)) return false;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (button.Contains(cx, cy)) {
        x = cx;
        y = cy;
        return true;
    }
    // A 9 x 9 grid, edges included: for left 0 and right 80, x is sampled at 0, 10, ..., 80;
    // distances are squared in long and ties keep the first point.
    constexpr int kSteps = 8;
    long best = -1;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j) {
            const int px = r.left + (r.right - r.left) * i / kSteps, py = r.top + (r.bottom - r.top) * j / kSteps;
            if (!button.Contains(px, py)) continue;
            const long d = static_cast<long>(px - cx) * (px - cx) + static_cast<long>(py - cy) * (py - cy);
            if (best < 0 || d < best) {
                best = d;
                x = px;
                y = py;
            }
        }
    // False when no grid point lies on the button, which leaves it out of keyboard steps.
    return best >= 0;
}

}  // namespace

bool CButtonGroup::StepFrom(int dx, int dy, int& x, int& y) {
    struct SPlace {
        CButton* button;
        int x, y;
    };
    std::vector<SPlace> places;
    const SPlace* current = nullptr;
    for (CButton* button : GetButtons()) {
        if (!button->IsActive() || !button->IsEnabled()) continue;
        SPlace place{button, 0, 0};
        if (PointOn(*button, place.x, place.y)) places.push_back(place);
    }
    for (const SPlace& place : places)
        if (place.button->Contains(x, y)) {
            current = &place;
            break;
        }
    // A button may take the step itself (a slider's knob moves); the receiver of what it
    // sends may remove every button, so none is touched after it.
    if (current && current->button->TakeStep(dx, dy)) return true;
    // Measured from the current button's own point, so where on it the pointer sits does not
    // change the result.
    const int fromX = current ? current->x : x, fromY = current ? current->y : y;
    const SPlace* best = nullptr;
    long bestScore = 0;
    for (const SPlace& place : places) {
        if (&place == current) continue;
        // dx wins over dy; only places ahead count and sideways offset weighs double: stepping
        // right from (100, 100), (200, 100) scores 100 and beats (150, 140) at 50 + 80 = 130.
        const long along = dx ? static_cast<long>(place.x - fromX) * dx : static_cast<long>(place.y - fromY) * dy;
        const long across = dx ? std::labs(place.y - fromY) : std::labs(place.x - fromX);
        if (along <= 0) continue;
        const long score = along + 2 * across;
        if (!best || score < bestScore) {
            best = &place;
            bestScore = score;
        }
    }
    // With the pointer on no button and nothing ahead, the nearest place by x plus y distance is
    // taken; from a button with nothing ahead the pointer stays.
    if (!best && !current) {
        for (const SPlace& place : places) {
            const long d = std::labs(place.x - x) + std::labs(place.y - y);
            if (!best || d < bestScore) {
                best = &place;
                bestScore = d;
            }
        }
    }
    // On false x and y are left unchanged.
    if (!best) return false;
    x = best->x;
    y = best->y;
    return true;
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
        // A disabled button under the point plays "error" and the search goes on, so an enabled
        // button behind it can still fire.
        if (!button->IsEnabled()) {
            PlayAt(*button, "error", kCentrePan);
            continue;
        }
        PlayAt(*button, "buttonpress", x);
        // Returning straight after Fire means at most one button fires per click and no button is
        // touched after its message.
        button->Fire();
        return true;
    }
    return false;
}

}  // namespace Bounzel
