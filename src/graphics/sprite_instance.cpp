/*
 * Tracks one playing use of a shared sprite: which sequence plays, since when, where it sits and
 * how it is tinted and blended. EntryAt turns a time, or the stored m_position, into an entry of
 * the sequence's frame list. FrameOfEntry turns that entry into a sprite frame index. DrawFrame
 * then picks the image and mask, possibly a sub-pixel variant, and hands them to the renderer.
 * Time drives only looping multi-frame sequences that are not frozen; otherwise Advance, Freeze or
 * SetPositionEntry decide the entry. SetPosition and SetFinePosition keep the integer and fine
 * coordinates in step.
 */
#include "graphics/sprite_instance.h"

#include <cmath>

#include "blitter/renderer.h"

namespace Bounzel {

void CSpriteInstance::SetSprite(CSpriteRef sprite, double startTime) {
    m_sprite.reset();  // the old sprite goes first
    m_sprite = std::move(sprite);
    m_startTime = startTime;
    // Without a sprite, kind and alpha fall back to the same values as the member defaults.
    m_kind = m_sprite ? m_sprite->GetKind() : 1;
    m_alpha = m_sprite ? m_sprite->GetAlpha() : 255;
    // Mode and mask follow the alpha only here; SetAlpha changes m_alpha alone, so a caller that
    // changes alpha later must also set the mode and flat mask.
    const bool translucent = m_alpha != 255;
    m_mode = translucent ? Plimb::CRenderer::kModeNormalAlpha : Plimb::CRenderer::kModeNormal;
    m_useFlatMask = translucent;
    m_colour = 0x00FFFFFF;
    // The sequence index is kept, but playback restarts at entry 0.
    m_position = 0;
}

// Frozen state and time offset survive a sequence change.
void CSpriteInstance::SetSequence(int sequence, double startTime) {
    m_sequence = sequence;
    m_startTime = startTime;
    m_position = 0;
}

const CSprite::CSequence* CSpriteInstance::Sequence() const {
    return m_sprite ? m_sprite->GetSequence(m_sequence) : nullptr;
}

int CSpriteInstance::EntryAt(double time) const {
    const CSprite::CSequence* s = Sequence();
    if (!s || s->frameList.empty()) return -1;
    const int entries = static_cast<int>(s->frameList.size());
    const double length = s->length;
    // Example: length 2.0, 4 entries, t = 5.3 gives phase 1.3, then 1.3 / 2 * 4 = 2.6, so entry 2;
    // t = -0.5 gives fmod -0.5, plus 2 is 1.5, so entry 3.
    if (s->GetFrameCount() > 1 && s->loop != CSprite::kLoopNone && !m_frozen && length > 0.0) {
        double t = time - m_startTime + m_timeOffset;
        double phase = std::fmod(t, length);
        if (phase < 0.0) phase += length;  // times before the start run the loop backwards
        if (!(phase >= 0.0)) phase = 0.0;  // NaN or infinite times
        int entry = static_cast<int>(std::floor(phase / length * entries));
        // Clamped because rounding can push phase / length * entries up to entries when the phase
        // lies just under length.
        return entry < 0 ? 0 : entry >= entries ? entries - 1 : entry;
    }
    // The stored position wraps both ways: -1 with 4 entries gives -1 % 4 = -1, plus 4 is entry 3.
    int entry = m_position % entries;
    return entry < 0 ? entry + entries : entry;
}

int CSpriteInstance::FrameOfEntry(int entry) const {
    const CSprite::CSequence* s = Sequence();
    if (!s || entry < 0 || entry >= static_cast<int>(s->frameList.size())) return -1;
    return s->frameList[static_cast<size_t>(entry)];
}

int CSpriteInstance::FrameAt(double time) const { return FrameOfEntry(EntryAt(time)); }

// With no sequence or an empty list, entries is 1, so the position stays 0 and every call reports
// a wrap. With 3 entries, position 2 goes to 0 and returns 1.
int CSpriteInstance::Advance() {
    const CSprite::CSequence* s = Sequence();
    const int entries = s && !s->frameList.empty() ? static_cast<int>(s->frameList.size()) : 1;
    m_position = (m_position + 1) % entries;
    return m_position == 0 ? 1 : 0;
}

// NaN and negative values count as 0 and values above 1 as 1. Example: 0.6 with 4 entries gives
// floor 2.4 = 2; 1.0 gives 4, clamped to 3. With no sequence, entries is 0 and the entry is 0.
void CSpriteInstance::Freeze(float value) {
    const CSprite::CSequence* s = Sequence();
    const int entries = s ? static_cast<int>(s->frameList.size()) : 0;
    double v = value;
    if (!(v >= 0.0)) v = 0.0;
    int entry = static_cast<int>(std::floor(entries * (v > 1.0 ? 1.0 : v)));
    m_position = entries > 0 && entry >= entries ? entries - 1 : entry;
    m_frozen = true;
}

void CSpriteInstance::SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
    // The fine position copies the whole pixel, so its fractional part is zero.
    m_fineX = static_cast<float>(x);
    m_fineY = static_cast<float>(y);
}

void CSpriteInstance::SetFinePosition(float x, float y) {
    m_fineX = x;
    m_fineY = y;
    // floor rather than truncation, so -0.5 maps to pixel -1 and the fraction used in DrawFrame
    // stays within [0, 1).
    m_x = static_cast<int>(std::floor(x));
    m_y = static_cast<int>(std::floor(y));
}

bool CSpriteInstance::DrawFrame(Norv::CImage& destination, int frameIndex, bool clipped) const {
    if (!m_sprite) return false;
    const CSprite::CFrame* frame = m_sprite->GetFrame(frameIndex);
    if (!frame || !frame->image.HasPixels()) return false;
    // Opaque sprites are copied at m_x, m_y without offset, mask, alpha, colour or sub-pixel
    // variant.
    if (m_sprite->IsOpaque()) {
        return clipped ? destination.Blit(frame->image, m_x, m_y) : destination.CopyToPosition(frame->image, m_x, m_y);
    }
    const Norv::CImage* image = &frame->image;
    const Plimb::CMask* mask = m_useFlatMask ? &frame->flatMask : &frame->mask;
    if (m_sprite->GetSubPixel() > 0 && !frame->variants.empty()) {
        const int n = m_sprite->GetSubPixel();
        // The variant comes from the fractional parts of the fine position; an index beyond the
        // variants keeps the base image and mask.
        const int v = CSprite::VariantIndex(n, m_fineX - std::floor(m_fineX), m_fineY - std::floor(m_fineY));
        if (v < static_cast<int>(frame->variants.size())) {
            image = frame->variants[static_cast<size_t>(v)].get();
            mask = m_useFlatMask ? &frame->variantFlatMasks[static_cast<size_t>(v)]
                                 : &frame->variantMasks[static_cast<size_t>(v)];
        }
    }
    // The sprite's offset is subtracted only on the masked path, matching AlphaAt, which adds it
    // back for non-opaque sprites.
    const int x = m_x - m_sprite->GetOffsetX(), y = m_y - m_sprite->GetOffsetY();
    if (clipped)
        return Plimb::CRenderer::Draw(x, y, *image, destination, destination.GetClipRect(), *mask, m_kind, m_mode,
                                      m_alpha, m_colour);
    return Plimb::CRenderer::DrawUnclipped(x, y, *image, destination, *mask, m_kind, m_mode, m_alpha, m_colour);
}

bool CSpriteInstance::Draw(Norv::CImage& destination, double time) const {
    return DrawFrame(destination, FrameAt(time), true);
}

bool CSpriteInstance::DrawEntry(Norv::CImage& destination, int entry) const {
    return DrawFrame(destination, FrameOfEntry(entry), true);
}

bool CSpriteInstance::DrawUnclipped(Norv::CImage& destination, double time) const {
    return DrawFrame(destination, FrameAt(time), false);
}

// The point is relative to the instance. For non-opaque sprites the offset is added, e.g. offset 8
// and x = -3 read column 5. The top byte of the pixel is returned as the alpha.
int CSpriteInstance::AlphaAt(int x, int y, double time) const {
    if (!m_sprite) return 0;
    const CSprite::CFrame* frame = m_sprite->GetFrame(FrameAt(time));
    if (!frame || !frame->image.HasPixels()) return 0;
    const bool opaque = m_sprite->IsOpaque();
    const int px = opaque ? x : x + m_sprite->GetOffsetX();
    const int py = opaque ? y : y + m_sprite->GetOffsetY();
    const Norv::CImage& image = frame->image;
    if (px < 0 || py < 0 || px >= image.GetWidth() || py >= image.GetHeight()) return 0;
    return static_cast<int>(image.GetPixel(px, py) >> 24);
}

}  // namespace Bounzel
