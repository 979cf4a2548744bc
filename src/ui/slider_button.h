#pragma once
// CSliderButton: a knob on a scale (the volume settings). Dragging moves the knob along
// the scale and sends a CSliderMsg to the target every time its position changes; while
// it is dragged a percentage shows under the knob, fading once it is let go. The value is
// the knob's place along the scale, 0 at the left end and 1 at the right.
//
// A scale that has no width (its picture could not be loaded) has nowhere to move the
// knob: the slider then keeps the value it was given, so a screen that writes the value
// back (the volumes in the player's settings) writes what was there.

#include "scene/sprite_view.h"
#include "ui/button.h"

namespace Bounzel {

class CSliderButton : public CButton {
public:
    // How far outside the scale the slider still takes the pointer, on every side.
    static constexpr int kReach = 20;

    // (x, y) is the scale's top-left corner. The sprites must outlive the slider.
    CSliderButton(CEntityManager& manager, const Norv::CHandle& target, int x, int y, ISprite* scale, ISprite* knob);

    // 0 .. 1, the knob's offset over the scale's width.
    double GetValue() const;
    // Puts the knob at v of the scale (clamped to 0 .. 1; not a number counts as 0).
    void SetValue(double v);
    int GetKnobOffset() const { return m_knobOffset; }
    int GetScaleWidth() const;
    // The font of the percentage (the menu font); none draws no percentage.
    void SetFont(const IFont* font) { m_font = font; }
    int GetLabelAlpha() const { return m_labelAlpha; }

    void Update(double time) override;
    // Draws, and while pressed follows the pointer (sending the message when it moves).
    void Draw(ICanvas& canvas) override;
    bool Contains(int x, int y) const override;
    bool GetBounds(Norv::SRect& bounds) const override;
    void SetPressed(bool pressed, int x, int y) override;
    // A click means nothing to a slider: dragging is what it reports.
    void Fire() override {}
    // Without a mouse: a step left or right moves the knob to the next of kKeySteps even
    // steps along the scale that way and reports it as a drag would; up and down leave
    // the slider for the buttons above and below.
    static constexpr int kKeySteps = 20;
    bool TakeStep(int dx, int dy) override;

private:
    CSpriteView m_scale, m_knob;
    const IFont* m_font = nullptr;
    int m_x, m_y;
    int m_pressX = 0, m_pressY = 0;
    int m_knobOffset = 0;
    double m_value = 0.0;  // what the knob stands for; kept apart for a scale of no width
    int m_labelAlpha = 0;
};

}  // namespace Bounzel
