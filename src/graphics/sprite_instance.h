#pragma once
// CSpriteInstance: one playing use of a sprite — which sequence, since when, where, in
// which colour and how transparent. Frames follow time for looping sequences; otherwise
// (and when frozen) the instance shows the entry of the frame list it was stepped to.

#include "foundation/handle_object.h"
#include "foundation/image.h"
#include "graphics/sprite.h"

namespace Bounzel {

class CSpriteInstance : public Norv::CHandleObject {
public:
    CSpriteInstance() = default;
    explicit CSpriteInstance(CSpriteRef sprite, double startTime = 0.0) { SetSprite(std::move(sprite), startTime); }

    // Takes the sprite with its kind and alpha; an alpha below 255 draws with global
    // alpha through the flat mask. Colour becomes white, the position the first entry.
    void SetSprite(CSpriteRef sprite, double startTime = 0.0);
    const CSpriteRef& GetSprite() const { return m_sprite; }
    bool IsEmpty() const { return !m_sprite || m_sprite->GetFrameCount() == 0; }

    // Chooses a sequence; an index the sprite does not have draws nothing.
    void SetSequence(int sequence, double startTime);
    int GetSequenceIndex() const { return m_sequence; }
    void SetStartTime(double time) { m_startTime = time; }
    double GetStartTime() const { return m_startTime; }
    void SetTimeOffset(double offset) { m_timeOffset = offset; }
    double GetTimeOffset() const { return m_timeOffset; }

    // The entry of the frame list shown at a time (time-driven sequences), or the stored
    // entry; -1 when the sequence has no frames.
    int EntryAt(double time) const;
    // The sprite's frame index shown at a time; -1 for none.
    int FrameAt(double time) const;
    // The frame index of an explicit entry of the frame list; -1 for none.
    int FrameOfEntry(int entry) const;
    // Steps the stored entry by one; returns 1 when it wrapped to the start.
    int Advance();
    // Stops time from driving the frames and shows the entry at this fraction of the list.
    void Freeze(float value);
    void Unfreeze() { m_frozen = false; }
    bool IsFrozen() const { return m_frozen; }
    void SetPositionEntry(int entry) { m_position = entry; }
    int GetPositionEntry() const { return m_position; }

    void SetPosition(int x, int y);
    // Between pixels: sprites with sub-pixel copies use the fraction.
    void SetFinePosition(float x, float y);
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    float GetFineX() const { return m_fineX; }
    float GetFineY() const { return m_fineY; }

    void SetAlpha(int alpha) { m_alpha = alpha; }
    int GetAlpha() const { return m_alpha; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    uint32_t GetColour() const { return m_colour; }
    void SetKind(int kind) { m_kind = kind; }
    int GetKind() const { return m_kind; }
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    void SetUseFlatMask(bool on) { m_useFlatMask = on; }
    bool GetUseFlatMask() const { return m_useFlatMask; }

    // Draws the frame shown at a time, clipped to the destination's clip rectangle.
    bool Draw(Norv::CImage& destination, double time) const;
    // The same for an explicit frame-list entry.
    bool DrawEntry(Norv::CImage& destination, int entry) const;
    // For callers that know the sprite lies inside the destination (it is still never
    // drawn outside it).
    bool DrawUnclipped(Norv::CImage& destination, double time) const;

    // Alpha (0..255) of the frame shown at a time under a point given relative to the
    // instance's position; 0 outside the frame.
    int AlphaAt(int x, int y, double time) const;

private:
    const CSprite::CSequence* Sequence() const;
    bool DrawFrame(Norv::CImage& destination, int frame, bool clipped) const;

    int m_sequence = 0;
    int m_position = 0;
    double m_startTime = 0.0;
    double m_timeOffset = 0.0;
    CSpriteRef m_sprite;
    int m_x = 0, m_y = 0;
    float m_fineX = 0.0f, m_fineY = 0.0f;
    int m_alpha = 255;
    uint32_t m_colour = 0x00FFFFFF;
    int m_kind = 1;
    int m_mode = 0;
    bool m_frozen = false;
    bool m_useFlatMask = false;
};

}  // namespace Bounzel
