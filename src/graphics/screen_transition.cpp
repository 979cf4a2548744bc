#include "graphics/screen_transition.h"

#include <algorithm>

#include "blitter/kernels.h"
#include "blitter/renderer.h"

namespace Bounzel {

namespace {

// The three pictures should all be 640 x 480; whatever they are, no row or column is
// read or written outside any of them.
bool CommonSize(const Norv::CImage& a, const Norv::CImage& b, const Norv::CImage& c, int& width, int& height) {
    if (!a.HasPixels() || !b.HasPixels() || !c.HasPixels()) return false;
    if (a.GetBytesPerPixel() != 4 || b.GetBytesPerPixel() != 4 || c.GetBytesPerPixel() != 4) return false;
    width = std::min({a.GetWidth(), b.GetWidth(), c.GetWidth()});
    height = std::min({a.GetHeight(), b.GetHeight(), c.GetHeight()});
    return width > 0 && height > 0;
}

}  // namespace

CCrossFade::CCrossFade(Norv::CImage* snapshot, bool owns) : m_snapshot(snapshot), m_owns(owns) {}

CCrossFade::~CCrossFade() {
    if (m_owns) delete m_snapshot;
}

bool CCrossFade::Render(const Norv::CImage& source, Norv::CImage& target) {
    if (&source != &target) target.CopyToPosition(source, 0, 0);
    return false;
}

CBlendFade::CBlendFade(Norv::CImage* snapshot, bool owns, FClock clock, FStarted started)
    : CCrossFade(snapshot, owns), m_clock(std::move(clock)), m_started(std::move(started)) {}

void CBlendFade::Start() {
    m_startTime = m_clock ? m_clock() : 0.0;
    m_active = true;
    if (m_started) m_started();
}

bool CBlendFade::Render(const Norv::CImage& source, Norv::CImage& target) {
    const double elapsed = (m_clock ? m_clock() : m_startTime) - m_startTime;
    double f = elapsed / kLength;
    if (f > 1.0) f = 1.0;
    if (!(f > 0.0)) f = 0.0;  // a clock that went back (or NaN) shows the old screen
    const int a = static_cast<int>(f * 255.0);
    int width = 0, height = 0;
    if (m_snapshot && CommonSize(source, *m_snapshot, target, width, height)) {
        // The fast row goes with the renderer's fast copy functions.
        const bool fast = !Plimb::CRenderer::IsInitialised() || Plimb::CRenderer::UsesMMX();
        const Plimb::FMixRow row = fast ? &Plimb::MixRowSSE2 : &Plimb::MixRowPlain;
        for (int y = 0; y < height; ++y)
            row(reinterpret_cast<const uint32_t*>(source.GetRow(y)),
                reinterpret_cast<const uint32_t*>(m_snapshot->GetRow(y)), reinterpret_cast<uint32_t*>(target.GetRow(y)),
                width, a);
    } else if (&source != &target) {
        target.CopyToPosition(source, 0, 0);
    }
    return elapsed <= kLength;
}

}  // namespace Bounzel
