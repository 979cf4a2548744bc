#include "graphics/display.h"

#include <algorithm>

#include "blitter/kernels.h"
#include "blitter/pixel_converter.h"
#include "blitter/renderer.h"
#include "foundation/output_stream.h"

namespace Bounzel {

namespace {

CVideoDevice& SdlDevice() {
    static CVideoDevice device;
    return device;
}

Plimb::FScaleBlock ChooseScaleBlock() {
    const bool fast = !Plimb::CRenderer::IsInitialised() || Plimb::CRenderer::UsesMMX();
    return fast ? &Plimb::ScaleBlockSSE2 : &Plimb::ScaleBlockPlain;
}

bool Is32BitFormat(Norv::EPixelFormat format) { return format == Norv::BGRA_8888 || format == Norv::BGR_8888; }

void LogInfoLine(int level, const Norv::CString& text) {
    // Level 2 lines belong under the line before them, so they are indented one step more.
    Norv::LogLine((level > 1 ? Norv::CString("\t") : Norv::CString()) + text.View());
}

}  // namespace

CDisplay::CDisplay(CVideoDevice* device) : m_device(device ? device : &SdlDevice()) {
    // Frames reach a 16- or 24-bit screen through image conversions: let them use the
    // blitter's converter.
    Plimb::InstallPixelConverter();
}

CDisplay::~CDisplay() {
    m_transition.reset();
    m_transitionImage.reset();
    ReleaseSurfaces();
}

void CDisplay::ReleaseSurfaces() {
    m_screen.Release();
    m_backBuffers[0].Release();
    m_backBuffers[1].Release();
}

bool CDisplay::SetDisplay(bool fullScreen, int width, int height, int depth, bool softwareBackBuffer) {
    Norv::CLockScope guard(m_lock);
    // The desktop is measured once, before the game's first mode replaces what SDL reports.
    if (!m_desktopKnown) {
        m_device->GetDesktopSize(m_desktopWidth, m_desktopHeight);
        m_desktopKnown = true;
        Norv::LogLine(Norv::CString::Formatted("Desktop %d x %d", m_desktopWidth, m_desktopHeight));
    }
    Norv::LogLine("CDisplay::SetDisplay");
    if (m_initialised) {
        Norv::LogLine("Reseting Display");
        ReleaseSurfaces();
    }
    if (!fullScreen) depth = 32;
    Norv::LogLine(Norv::CString::Formatted("%s %d x %d x %d%s", fullScreen ? "Full screen" : "Windowed", width,
                                           height, depth, softwareBackBuffer ? " software back buffer" : ""));
    m_softwareBackBuffer = softwareBackBuffer;
    m_fullScreen = fullScreen;
    // A mode change invalidates the picture a running transition was blending from the
    // old screen's format; the new frames simply show.
    m_transitionImage.reset();

    // The layout is about the game's own picture; any other size is shown one to one.
    m_layout = SDisplayLayout();
    if (width == SDisplayLayout::kPictureWidth && height == SDisplayLayout::kPictureHeight)
        m_layout = ChooseLayout(fullScreen, m_scaleKey, m_desktopWidth, m_desktopHeight);
    else {
        m_layout.width = width;
        m_layout.height = height;
    }
    m_scaledImage.reset();

    SDL_Surface* surface =
        m_device->SetVideoMode(m_layout.width, m_layout.height, depth, fullScreen ? kFullScreenFlags : kWindowFlags);
    if (!surface) {
        Norv::LogLine("Set Video Mode FAILED!");
        Norv::LogLine(Norv::CString("SDL Error: ") + SDL_GetError());
        m_doubleBuffered = false;
        return false;
    }
    Norv::LogLine("Set Video Mode OK");
    m_doubleBuffered = (surface->flags & (SDL_HWSURFACE | SDL_DOUBLEBUF)) == (SDL_HWSURFACE | SDL_DOUBLEBUF);
    Norv::LogLine(m_doubleBuffered ? "DOUBLE buffered" : "SINGLE buffered");

    m_screen.Attach(surface);
    if (!m_screen.Lock()) return false;
    const int screenWidth = m_screen.View().GetWidth(), screenHeight = m_screen.View().GetHeight();
    m_bitsPerPixel = m_screen.View().GetBytesPerPixel() * 8;
    const Norv::EPixelFormat format = m_screen.View().GetFormat();
    m_screen.Unlock();
    Norv::LogLine(Norv::CString::Formatted("Got Video Mode %d x %d x %d", screenWidth, screenHeight, m_bitsPerPixel));
    if (screenWidth != m_layout.width || screenHeight != m_layout.height) {
        // The host gave another size than asked for: the picture goes as large as fits
        // into what there is, centred.
        m_layout.width = screenWidth;
        m_layout.height = screenHeight;
        m_layout.scale = LargestScale(screenWidth, screenHeight);
        m_layout.left = std::max(0, (screenWidth - width * m_layout.scale) / 2);
        m_layout.top = std::max(0, (screenHeight - height * m_layout.scale) / 2);
    }
    if (!m_layout.IsOneToOne())
        Norv::LogLine(Norv::CString::Formatted("Picture enlarged %d times at %d, %d", m_layout.scale, m_layout.left,
                                               m_layout.top));
    // Frames are always the picture's size; the screen gets them through Present.
    m_width = m_layout.IsOneToOne() ? screenWidth : width;
    m_height = m_layout.IsOneToOne() ? screenHeight : height;
    if (m_doubleBuffered || !Is32BitFormat(format) || !m_layout.IsOneToOne()) m_softwareBackBuffer = true;

    if (m_softwareBackBuffer) {
        for (int i = 0; i < 2; ++i) {
            SDL_Surface* buffer = m_device->CreateBackBuffer(m_width, m_height);
            Norv::LogLine(Norv::CString::Formatted(buffer ? "Created buffer %d" : "FAILED to create buffer %d", i + 1));
            m_backBuffers[i].Attach(buffer);
        }
        // A flipping screen draws into both buffers in turn, any other only into the first.
        // Without them every lock would fail and the game would stand still for good (the
        // options that could change the display never get a frame), so frames go straight
        // into the screen instead; the render thread needs back buffers and stays off.
        const bool missing = !m_backBuffers[0].GetSurface() || (m_doubleBuffered && !m_backBuffers[1].GetSurface());
        if (missing) {
            m_backBuffers[0].Release();
            m_backBuffers[1].Release();
            m_softwareBackBuffer = false;
            // Straight into the screen means one to one, in its top-left corner.
            m_layout.scale = 1;
            m_layout.left = m_layout.top = 0;
            m_width = screenWidth;
            m_height = screenHeight;
            Norv::LogLine(Norv::CString::Formatted(
                "No software back buffer: frames are drawn on the main thread into the screen (%d bits)",
                m_bitsPerPixel));
        }
    }
    m_backIndex = 0;
    m_initialised = true;
    LogVideoInfo();
    return true;
}

void CDisplay::LogVideoInfo() {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    LogInfoLine(1, "SDL_VideoInfo");
    if (!info) return;
    auto flag = [](const char* name, unsigned value) { LogInfoLine(1, Norv::CString::Formatted("%s: \t%u", name, value)); };
    flag("hw_available", info->hw_available);
    flag("wm_available", info->wm_available);
    flag("blit_hw", info->blit_hw);
    flag("blit_hw_CC", info->blit_hw_CC);
    flag("blit_hw_A", info->blit_hw_A);
    flag("blit_sw", info->blit_sw);
    flag("blit_sw_CC", info->blit_sw_CC);
    flag("blit_sw_A", info->blit_sw_A);
    flag("blit_fill", info->blit_fill);
    flag("video_mem", info->video_mem);
    LogInfoLine(1, "vfmt:");
    if (const SDL_PixelFormat* f = info->vfmt) {
        LogInfoLine(2, Norv::CString::Formatted("BPP: \t%d", f->BitsPerPixel));
        LogInfoLine(2, Norv::CString::Formatted("Masks: \tR: %u G: %u B: %u A: %u", f->Rmask, f->Gmask, f->Bmask, f->Amask));
    }
}

CDisplaySurface& CDisplay::GetDrawTarget() {
    Norv::CLockScope guard(m_lock);
    if (!m_softwareBackBuffer) return m_screen;
    if (!m_doubleBuffered) return m_backBuffers[0];
    return m_backIndex == 1 ? m_backBuffers[0] : m_backBuffers[1];
}

CDisplaySurface& CDisplay::GetFrontBuffer() {
    Norv::CLockScope guard(m_lock);
    return m_backIndex == 1 ? m_backBuffers[1] : m_backBuffers[0];
}

bool CDisplay::TransitionRuns() const { return m_transition && m_transition->IsActive(); }

void CDisplay::EnsureTransitionImage() {
    if (!m_transitionImage) m_transitionImage = std::make_unique<Norv::CImage>(m_width, m_height, Norv::BGRA_8888);
}

void CDisplay::EndTransition() {
    m_transition.reset();
    m_transitionImage.reset();
}

void CDisplay::RenderTransition(const Norv::CImage& source, Norv::CImage& target) {
    if (!m_transition->Render(source, target)) EndTransition();
}

void CDisplay::Present() {
    Norv::CLockScope guard(m_lock);
    const bool transition = TransitionRuns();
    if (!transition) m_transitionImage.reset();
    SDL_Surface* screen = m_screen.GetSurface();

    if (screen && m_softwareBackBuffer && !m_layout.IsOneToOne()) {
        // The frame (or the transition's blend of it) is enlarged onto the screen.
        CDisplaySurface& source = GetDrawTarget();
        if (source.Lock()) {
            const Norv::CImage* picture = &source.View();
            bool finished = false;
            if (transition) {
                EnsureTransitionImage();
                finished = !m_transition->Render(source.View(), *m_transitionImage);
                picture = m_transitionImage.get();
            }
            PresentScaled(*picture);
            if (finished) EndTransition();
            source.Unlock();
        }
    } else if (screen && m_softwareBackBuffer) {
        CDisplaySurface& source = GetDrawTarget();
        if (!transition) {
            if (m_bitsPerPixel <= 8 || m_bitsPerPixel == 32) {
                if (source.GetSurface()) SDL_UpperBlit(source.GetSurface(), nullptr, screen, nullptr);
            } else if (source.Lock()) {
                if (m_screen.Lock()) {
                    m_screen.View().CopyToPosition(source.View(), 0, 0);
                    m_screen.Unlock();
                } else {
                    SDL_UpperBlit(source.GetSurface(), nullptr, screen, nullptr);
                }
                source.Unlock();
            }
        } else if (m_screen.Lock()) {
            if (source.Lock()) {
                if (m_bitsPerPixel != 32) {
                    EnsureTransitionImage();
                    // Kept in a local: the transition may end (and the picture go) in Render.
                    Norv::CImage* picture = m_transitionImage.get();
                    bool finished = !m_transition->Render(source.View(), *picture);
                    m_screen.View().CopyToPosition(*picture, 0, 0);
                    if (finished) EndTransition();
                } else {
                    RenderTransition(source.View(), m_screen.View());
                }
                source.Unlock();
            }
            m_screen.Unlock();
        }
    } else if (screen && transition) {
        if (m_screen.Lock()) {
            EnsureTransitionImage();
            m_transitionImage->CopyToPosition(m_screen.View(), 0, 0);
            RenderTransition(*m_transitionImage, m_screen.View());
            m_screen.Unlock();
        }
    }

    if (m_doubleBuffered) m_backIndex = m_backIndex == 0 ? 1 : 0;
    if (screen) m_device->Flip(screen);
}

void CDisplay::PresentScaled(const Norv::CImage& picture) {
    SDL_Surface* screen = m_screen.GetSurface();
    if (!screen || !picture.HasPixels()) return;
    const int scale = m_layout.scale;
    const int width = std::min(picture.GetWidth(), (m_layout.width - m_layout.left) / scale);
    const int height = std::min(picture.GetHeight(), (m_layout.height - m_layout.top) / scale);
    if (width <= 0 || height <= 0 || picture.GetBytesPerPixel() != 4 || picture.GetPitch() % 4 != 0) return;
    // The borders, every frame: a flipping screen has two buffers to keep black.
    const int right = m_layout.left + width * scale, bottom = m_layout.top + height * scale;
    const SDL_Rect borders[4] = {
        {0, 0, static_cast<Uint16>(m_layout.width), static_cast<Uint16>(m_layout.top)},
        {0, static_cast<Sint16>(bottom), static_cast<Uint16>(m_layout.width), static_cast<Uint16>(m_layout.height - bottom)},
        {0, static_cast<Sint16>(m_layout.top), static_cast<Uint16>(m_layout.left), static_cast<Uint16>(height * scale)},
        {static_cast<Sint16>(right), static_cast<Sint16>(m_layout.top), static_cast<Uint16>(m_layout.width - right),
         static_cast<Uint16>(height * scale)},
    };
    for (SDL_Rect border : borders)
        if (border.w > 0 && border.h > 0) SDL_FillRect(screen, &border, 0);

    const Plimb::FScaleBlock scaleBlock = ChooseScaleBlock();
    const auto* pixels = reinterpret_cast<const uint32_t*>(picture.GetPixels());
    const int pitch = picture.GetPitch() / 4;
    if (m_bitsPerPixel == 32) {
        if (!m_screen.Lock()) return;
        Norv::CImage& view = m_screen.View();
        if (view.GetPitch() % 4 == 0) {
            auto* target = reinterpret_cast<uint32_t*>(view.GetPixels()) + static_cast<ptrdiff_t>(m_layout.top) *
                                                                          (view.GetPitch() / 4) + m_layout.left;
            scaleBlock(pixels, pitch, target, view.GetPitch() / 4, width, height, scale);
        }
        m_screen.Unlock();
        return;
    }
    // Any other depth: enlarged in 32 bits first, then converted on the way to the screen.
    if (!m_scaledImage)
        m_scaledImage = std::make_unique<Norv::CImage>(width * scale, height * scale, Norv::BGRA_8888);
    if (!m_scaledImage->HasPixels()) return;
    scaleBlock(pixels, pitch, reinterpret_cast<uint32_t*>(m_scaledImage->GetPixels()), m_scaledImage->GetPitch() / 4, width,
               height, scale);
    if (m_bitsPerPixel <= 8) {
        // A palette screen is SDL's to map colours onto.
        CDisplaySurface wrapped;
        if (!wrapped.Wrap(*m_scaledImage)) return;
        SDL_Rect place = {static_cast<Sint16>(m_layout.left), static_cast<Sint16>(m_layout.top), 0, 0};
        SDL_UpperBlit(wrapped.GetSurface(), nullptr, screen, &place);
    } else if (m_screen.Lock()) {
        m_screen.View().CopyToPosition(*m_scaledImage, m_layout.left, m_layout.top);
        m_screen.Unlock();
    }
}

void CDisplay::ShowPicture(const Norv::CImage& picture) {
    Norv::CLockScope guard(m_lock);
    if (m_softwareBackBuffer && !m_layout.IsOneToOne()) {
        for (auto& buffer : m_backBuffers) {
            if (buffer.Lock()) {
                buffer.View().CopyToPosition(picture, 0, 0);
                buffer.Unlock();
            }
        }
        // A 32-bit copy, so the enlarging reads whole pixels whatever the picture was.
        Norv::CImage copy(picture.GetWidth(), picture.GetHeight(), Norv::BGRA_8888);
        copy.CopyToPosition(picture, 0, 0);
        for (int i = 0; i < 2; ++i) {
            PresentScaled(copy);
            if (m_screen.GetSurface()) m_device->Flip(m_screen.GetSurface());
        }
        return;
    }
    if (m_softwareBackBuffer) {
        for (auto& buffer : m_backBuffers) {
            if (buffer.Lock()) {
                buffer.View().CopyToPosition(picture, 0, 0);
                buffer.Unlock();
            }
        }
    }
    // A palette screen is SDL's to map colours onto, as in Present.
    CDisplaySurface wrapped;
    const bool palette = m_bitsPerPixel <= 8;
    Norv::CImage copy;
    if (palette && copy.Copy(picture)) wrapped.Wrap(copy);
    // Twice, so both buffers of a flipping screen hold it.
    for (int i = 0; i < 2; ++i) {
        if (palette) {
            if (wrapped.GetSurface() && m_screen.GetSurface())
                SDL_UpperBlit(wrapped.GetSurface(), nullptr, m_screen.GetSurface(), nullptr);
        } else if (m_screen.Lock()) {
            m_screen.View().CopyToPosition(picture, 0, 0);
            m_screen.Unlock();
        }
        if (m_screen.GetSurface()) m_device->Flip(m_screen.GetSurface());
    }
}

void CDisplay::SetTransition(std::unique_ptr<CScreenTransition> transition) {
    Norv::CLockScope guard(m_lock);
    if (m_bitsPerPixel == 8) return;  // no blending on a palette screen: dropped at once
    m_transition = std::move(transition);
    m_transitionImage.reset();
}

void CDisplay::StartTransition() {
    Norv::CLockScope guard(m_lock);
    if (m_transition && !m_transition->IsActive()) m_transition->Start();
}

}  // namespace Bounzel
