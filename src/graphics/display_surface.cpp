/*
 * Keeps an SDL surface and a CImage view of its pixels in step: Attach and Wrap take a surface and
 * bind the view, Release frees both, and Lock and Unlock count nesting so SDL is locked only at
 * the outermost pair. Surfaces SDL needs locked get their view only when Lock binds it.
 */
#include "graphics/display_surface.h"

namespace Bounzel {

Norv::CPixelFormat CDisplaySurface::FormatOf(const SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    // Only a surface of 8 bits or fewer that also has a palette is indexed; others are read
    // through their masks.
    const bool indexed = f->BitsPerPixel <= 8 && f->palette != nullptr;
    return Norv::CPixelFormat::FromMasks(f->BytesPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask, 0, indexed);
}

bool CDisplaySurface::NeedsLock() const { return m_surface && SDL_MUSTLOCK(m_surface); }

void CDisplaySurface::Bind() {
    if (!m_surface || !m_surface->pixels) {
        m_view.Destroy();
        return;
    }
    m_view.Bind(m_surface->pixels, m_surface->w, m_surface->h, FormatOf(m_surface), m_surface->pitch);
}

void CDisplaySurface::Attach(SDL_Surface* surface) {
    Release();
    m_surface = surface;
    if (!m_surface) return;
    SDL_SetAlpha(m_surface, 0, 0);
    // A surface that must be locked has no usable pixels before SDL_LockSurface, so its view stays
    // empty until the first Lock.
    if (!NeedsLock()) Bind();
}

bool CDisplaySurface::Wrap(Norv::CImage& image) {
    Release();
    if (!image.HasPixels()) return false;
    const Norv::CPixelFormat& f = image.GetDescriptor();
    m_surface = SDL_CreateRGBSurfaceFrom(image.GetPixels(), image.GetWidth(), image.GetHeight(),
                                         f.GetBytesPerPixel() * 8, image.GetPitch(),
                                         f.GetChannel(Norv::CPixelFormat::kRed).mask,
                                         f.GetChannel(Norv::CPixelFormat::kGreen).mask,
                                         f.GetChannel(Norv::CPixelFormat::kBlue).mask,
                                         f.GetChannel(Norv::CPixelFormat::kAlpha).mask);
    // On failure the view stays destroyed from Release.
    if (!m_surface) return false;
    Bind();
    return true;
}

void CDisplaySurface::Release() {
    // A surface released while locked (a failed frame on the way out) is unlocked first,
    // so SDL's own lock count stays sound.
    if (m_surface && m_lockCount > 0 && NeedsLock()) SDL_UnlockSurface(m_surface);
    m_lockCount = 0;
    if (m_surface) SDL_FreeSurface(m_surface);  // SDL never frees the video surface itself
    m_surface = nullptr;
    m_view.Destroy();
}

bool CDisplaySurface::Lock() {
    if (!m_surface) return false;
    // The count rises before the SDL lock, so inner Locks skip SDL; a refused lock undoes the
    // rise.
    ++m_lockCount;
    if (m_lockCount == 1 && NeedsLock()) {
        if (SDL_LockSurface(m_surface) < 0) {
            --m_lockCount;
            return false;
        }
        Bind();
    }
    if (!m_view.HasPixels()) {
        // Nothing to draw into: the caller treats this as a failed lock and never unlocks.
        Unlock();
        return false;
    }
    return true;
}

void CDisplaySurface::Unlock() {
    // An Unlock without a matching Lock is ignored rather than wrapping the unsigned count.
    if (m_lockCount == 0) return;
    --m_lockCount;
    if (m_lockCount == 0 && NeedsLock()) SDL_UnlockSurface(m_surface);
}

}  // namespace Bounzel
