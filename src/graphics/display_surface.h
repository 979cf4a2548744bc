#pragma once
// CDisplaySurface: one SDL surface and a CImage view of its pixels, so the renderer and
// the image code can draw into video memory or the software back buffers like into any
// other picture. Surfaces that SDL wants locked are bound on every outermost Lock,
// because their pixels may move between locks.

#include <SDL/SDL.h>

#include "foundation/image.h"

namespace Bounzel {

class CDisplaySurface {
public:
    CDisplaySurface() = default;
    ~CDisplaySurface() { Release(); }
    CDisplaySurface(const CDisplaySurface&) = delete;
    CDisplaySurface& operator=(const CDisplaySurface&) = delete;

    // Takes the surface over (it is freed by Release) and switches per-surface alpha off.
    void Attach(SDL_Surface* surface);
    // An SDL surface over the pixels of an existing image (the image must outlive it).
    bool Wrap(Norv::CImage& image);
    void Release();

    // Nested locks only count; false when SDL refuses the lock or there are no pixels.
    bool Lock();
    void Unlock();

    SDL_Surface* GetSurface() const { return m_surface; }
    Norv::CImage& View() { return m_view; }
    const Norv::CImage& View() const { return m_view; }
    unsigned GetLockCount() const { return m_lockCount; }
    // The pixel format of an SDL surface as the image code knows it.
    static Norv::CPixelFormat FormatOf(const SDL_Surface* surface);

private:
    void Bind();
    bool NeedsLock() const;

    SDL_Surface* m_surface = nullptr;
    Norv::CImage m_view;
    unsigned m_lockCount = 0;
};

}  // namespace Bounzel
