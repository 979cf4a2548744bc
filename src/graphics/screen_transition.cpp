#include "graphics/screen_transition.h"

#include <emmintrin.h>

#include <algorithm>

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

void CBlendFade::BlendRowPlain(const uint32_t* source, const uint32_t* snapshot, uint32_t* target, int count,
                               int a) {
    const uint32_t ka = static_cast<uint32_t>(a);
    const uint32_t kb = 255u - ka;
    for (int i = 0; i < count; ++i) {
        const uint32_t s = source[i];
        const uint32_t o = snapshot[i];
        target[i] = (Plimb::Blend::Scale(s, ka) + (s & 0xFF000000u)) + (Plimb::Blend::Scale(o, kb) + (o & 0xFF000000u));
    }
}

void CBlendFade::BlendRowSSE2(const uint32_t* source, const uint32_t* snapshot, uint32_t* target, int count,
                              int a) {
    // Each channel is widened to 16 bits, multiplied by its factor and shifted back: the
    // products stay below 65536, so this is the plain arithmetic exactly. The factors are
    // 0 for alpha, whose bytes are then added as whole words like the plain code does.
    const __m128i zero = _mm_setzero_si128();
    const __m128i fa = _mm_set_epi16(0, a, a, a, 0, a, a, a);
    const __m128i fb = _mm_set_epi16(0, 255 - a, 255 - a, 255 - a, 0, 255 - a, 255 - a, 255 - a);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(snapshot + i));
        __m128i sl = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), fa), 8);
        __m128i sh = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), fa), 8);
        __m128i ol = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(o, zero), fb), 8);
        __m128i oh = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(o, zero), fb), 8);
        const __m128i scaled = _mm_add_epi32(_mm_packus_epi16(sl, sh), _mm_packus_epi16(ol, oh));
        const __m128i alphas = _mm_add_epi32(_mm_and_si128(s, alphaMask), _mm_and_si128(o, alphaMask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_add_epi32(scaled, alphas));
    }
    if (i < count) BlendRowPlain(source + i, snapshot + i, target + i, count - i, a);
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
        auto row = fast ? &BlendRowSSE2 : &BlendRowPlain;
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
