#include "minigames/extra_life_bobs.h"

#include <algorithm>
#include <cmath>

namespace Bounzel {

namespace {
// The formation's size in units, whatever the picture's size in pixels.
constexpr float kWidth = 55.0f;
constexpr float kHeight = 25.0f;
}  // namespace

CExtraLifeBobsEntity::CExtraLifeBobsEntity(CEntityManager& manager, ISprite* ball, const Norv::CImage& picture,
                                           int depth)
    : CGameEntity(manager, depth), m_view(ball), m_formation(FormationFrom(picture)) {}

std::vector<CExtraLifeBobsEntity::SBob> CExtraLifeBobsEntity::FormationFrom(const Norv::CImage& picture) {
    std::vector<SBob> bobs;
    const int w = picture.GetWidth(), h = picture.GetHeight();
    if (!picture.HasPixels() || w <= 0 || h <= 0) return bobs;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if ((picture.GetPixel(x, y) & 0x00FFFFFFu) == 0) continue;
            // Mirrored on both axes: the eye looks along -z, so the projection turns the
            // picture the right way round again.
            bobs.push_back({-(static_cast<float>(x) * kWidth / static_cast<float>(w)) - kWidth / 2.0f,
                            -(static_cast<float>(y) * kHeight / static_cast<float>(h)) - kHeight / 2.0f, 0.0f});
        }
    if (bobs.empty()) return bobs;
    float cx = 0.0f, cy = 0.0f;
    for (const SBob& b : bobs) {
        cx += b.x;
        cy += b.y;
    }
    cx /= static_cast<float>(bobs.size());
    cy /= static_cast<float>(bobs.size());
    for (SBob& b : bobs) {
        b.x -= cx;
        b.y -= cy;
    }
    return bobs;
}

std::vector<CExtraLifeBobsEntity::SBob> CExtraLifeBobsEntity::Project() const {
    const float ca = std::cos(angles[0]), sa = std::sin(angles[0]);
    const float cb = std::cos(angles[1]), sb = std::sin(angles[1]);
    const float cc = std::cos(angles[2]), sc = std::sin(angles[2]);
    std::vector<SBob> points;
    points.reserve(m_formation.size());
    for (const SBob& b : m_formation) {
        // About z, then x, then y.
        float x = b.x * cc - b.y * sc, y = b.x * sc + b.y * cc, z = b.z;
        float y2 = y * ca - z * sa, z2 = y * sa + z * ca;
        float x3 = x * cb + z2 * sb, z3 = -x * sb + z2 * cb;
        x3 *= kScale;
        y2 *= kScale;
        z3 = z3 * kScale + kDistance;
        // Never at or behind the eye, however the formation turns.
        z3 = std::min(z3, -1.0f);
        points.push_back({320.0f + x3 * kProjection / z3, 240.0f + y2 * kProjection / z3, z3});
    }
    // Far first: the nearest balls cover the others.
    std::sort(points.begin(), points.end(), [](const SBob& a, const SBob& b) { return a.z < b.z; });
    return points;
}

void CExtraLifeBobsEntity::Draw(ICanvas& canvas) {
    if (!IsVisible() || m_view.IsEmpty()) return;
    for (const SBob& p : Project())
        canvas.DrawSprite(m_view, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), Now());
}

}  // namespace Bounzel
