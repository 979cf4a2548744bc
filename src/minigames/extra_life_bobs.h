#pragma once
// CExtraLifeBobsEntity: the reward of the slide puzzle and the lamp puzzle, an "extra
// life" picture made of balls that turns in space. Every pixel of its picture that is not
// black becomes one ball of a flat formation 55 units wide and 25 high, centred on the
// origin; each frame the formation is turned by three angles, set a fixed distance in
// front of the eye and projected onto the screen, and its balls are drawn from the back
// to the front.
//
// The distance matters: the projection divides by it, and with the formation at the eye
// every ball would land at infinity.

#include <vector>

#include "foundation/image.h"
#include "scene/entity_manager.h"

namespace Bounzel {

class CExtraLifeBobsEntity : public CGameEntity {
public:
    struct SBob {
        float x, y, z;
    };
    // How far in front of the eye the formation turns (the eye looks along -z), and how
    // far the projection spreads a unit of the formation at distance 1.
    static constexpr float kDistance = -110.0f;
    static constexpr float kProjection = 300.0f;
    static constexpr float kScale = 2.0f;

    // The ball sprite outlives the entity; the picture is read at once. A picture without
    // pixels gives no balls.
    CExtraLifeBobsEntity(CEntityManager& manager, ISprite* ball, const Norv::CImage& picture, int depth);

    // The formation made from a picture: a bob per pixel that is not black, centred.
    static std::vector<SBob> FormationFrom(const Norv::CImage& picture);

    const std::vector<SBob>& GetFormation() const { return m_formation; }
    // The angles about the x, y and z axes, in radians.
    float angles[3] = {0.0f, 0.0f, 0.0f};

    // The screen points of the balls for the current angles, back to front.
    std::vector<SBob> Project() const;
    void Draw(ICanvas& canvas) override;

private:
    CSpriteView m_view;
    std::vector<SBob> m_formation;
};

}  // namespace Bounzel
