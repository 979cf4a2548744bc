#include "ui/slider_button.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Bounzel {

CSliderButton::CSliderButton(CEntityManager& manager, const Norv::CHandle& target, int x, int y, ISprite* scale,
                             ISprite* knob)
    : CButton(manager, target), m_scale(scale), m_knob(knob), m_x(x), m_y(y) {}

int CSliderButton::GetScaleWidth() const { return m_scale.sprite ? std::max(0, m_scale.sprite->GetWidth()) : 0; }

double CSliderButton::GetValue() const {
    const int width = GetScaleWidth();
    if (width <= 0) return m_value;
    return std::clamp(static_cast<double>(m_knobOffset) / width, 0.0, 1.0);
}

void CSliderButton::SetValue(double v) {
    m_value = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    m_knobOffset = static_cast<int>(GetScaleWidth() * m_value);
}

bool CSliderButton::Contains(int x, int y) const {
    const int height = m_scale.sprite ? m_scale.sprite->GetHeight() : 0;
    return x >= m_x - kReach && x <= m_x + GetScaleWidth() + kReach && y >= m_y - kReach && y <= m_y + height + kReach;
}

bool CSliderButton::GetBounds(Norv::SRect& bounds) const {
    const int height = m_scale.sprite ? m_scale.sprite->GetHeight() : 0;
    bounds = Norv::SRect(m_x, m_y, m_x + GetScaleWidth(), m_y + height);
    return true;
}

void CSliderButton::SetPressed(bool pressed, int x, int y) {
    CButton::SetPressed(pressed, x, y);
    m_pressX = x;
    m_pressY = y;
}

bool CSliderButton::TakeStep(int dx, int dy) {
    if (dx == 0 || dy != 0) return false;
    const int width = GetScaleWidth();
    // A scale of no width has nowhere to move the knob; the step is still the slider's, so
    // the pointer does not jump off it sideways.
    if (width <= 0) return true;
    // From wherever a drag left it, to the next step of the scale that way. The value, not
    // the knob's whole pixel, says where it is, so a step always gets somewhere.
    const double at = m_value * kKeySteps;
    const double next = dx > 0 ? std::floor(at + 1e-9) + 1 : std::ceil(at - 1e-9) - 1;
    const double before = m_value;
    SetValue(next / kKeySteps);
    if (m_value == before) return true;
    m_labelAlpha = 255;
    CSliderMsg message(GetHandle());
    Send(message);
    return true;
}

void CSliderButton::Update(double) { m_labelAlpha = std::max(0, m_labelAlpha - 10); }

void CSliderButton::Draw(ICanvas& canvas) {
    if (!IsActive()) return;
    const int scaleHeight = m_scale.sprite ? m_scale.sprite->GetHeight() : 0;
    if (m_scale.sprite) {
        CSpriteView scale = m_scale;
        if (IsEnabled()) {
            scale.mode = kBlendNormal;
            scale.alpha = 255;
            canvas.DrawSprite(scale, m_x, m_y, 0.0);
            if (IsHovered()) {
                scale.mode = kBlendAddAlpha;
                scale.alpha = static_cast<int>(std::sin(6.0 * Now()) * 80.0 + 110.0);
                canvas.DrawSprite(scale, m_x, m_y, 0.0);
            }
        } else {
            scale.mode = kBlendAlpha;
            scale.alpha = 160;
            canvas.DrawSprite(scale, m_x, m_y, 0.0);
        }
    }

    // Held: the knob follows the pointer along the scale and says so when it moves.
    if (IsPressed()) {
        if (IsHovered()) m_labelAlpha = 255;
        const int width = GetScaleWidth();
        const int offset = std::clamp(m_pressX - m_x, 0, width);
        if (offset != m_knobOffset) {
            m_knobOffset = offset;
            if (width > 0) m_value = static_cast<double>(offset) / width;
            CSliderMsg message(GetHandle());
            Send(message);
            // The receiver may have removed the screen with this slider; it is still alive
            // until the end of this draw, but has nothing more to show.
            if (IsRemoved()) return;
        }
    }

    if (m_knob.sprite) {
        CSpriteView knob = m_knob;
        knob.mode = IsEnabled() ? kBlendNormal : kBlendAlpha;
        knob.alpha = IsEnabled() ? 255 : 128;
        canvas.DrawSprite(knob, m_x + m_knobOffset, m_y + scaleHeight / 2, 0.0);
    }
    if (m_font && m_labelAlpha > 0) {
        const std::string label = std::to_string(static_cast<int>(GetValue() * 100.0)) + "%";
        const int x = m_x + m_knobOffset - m_font->GetTextWidth(label) / 2;
        canvas.DrawText(*m_font, label, x, m_y + scaleHeight + m_font->GetHeight(), kYellow, m_labelAlpha, kBlendAlpha);
    }
}

}  // namespace Bounzel
