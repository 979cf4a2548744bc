/*
 * Builds a frosted copy of an image by handing its pixels to the routine ChooseFrostBlock picks.
 * An image that is not four bytes a pixel with a pitch divisible by four is first copied into a
 * BGRA_8888 image, because the routine takes pitches in whole pixels.
 */
#include "blitter/frosted_copy.h"

#include "blitter/renderer.h"

namespace Plimb {

FFrostBlock ChooseFrostBlock() {
    // The SSE2 routine is chosen when the renderer is not initialised or reports UsesMMX, and the
    // plain one otherwise.
    const bool fast = !CRenderer::IsInitialised() || CRenderer::UsesMMX();
    return fast ? &FrostBlockSSE2 : &FrostBlockPlain;
}

bool FrostedCopy(const Norv::CImage& source, Norv::CImage& destination) {
    // Destroyed first so that every false return leaves it empty.
    destination.Destroy();
    if (!source.HasPixels() || source.GetWidth() <= 0 || source.GetHeight() <= 0) return false;
    // The routine reads whole 32-bit pixels a row of pixels apart.
    const Norv::CImage* pixels = &source;
    Norv::CImage converted;
    if (source.GetBytesPerPixel() != 4 || source.GetPitch() % 4 != 0) {
        if (!converted.Create(source.GetWidth(), source.GetHeight(), Norv::BGRA_8888) ||
            !converted.CopyToPosition(source, 0, 0))
            return false;
        pixels = &converted;
    }
    if (!destination.Create(pixels->GetWidth(), pixels->GetHeight(), pixels->GetDescriptor())) return false;
    ChooseFrostBlock()(reinterpret_cast<const uint32_t*>(pixels->GetPixels()), pixels->GetPitch() / 4,
                       reinterpret_cast<uint32_t*>(destination.GetPixels()), destination.GetPitch() / 4,
                       pixels->GetWidth(), pixels->GetHeight());
    return true;
}

}  // namespace Plimb
