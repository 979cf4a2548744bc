#pragma once
// One cell of the play grid: its type (which behaviour it has), where it is, the tile it
// shows and the counters some behaviours keep.

#include <cstdint>

#include "foundation/handle_object.h"
#include "scene/entity_manager.h"
#include "scene/sprite_view.h"

namespace Bounzel {

class CCell : public Norv::CHandleObject {
public:
    enum EController : int32_t {
        kBlank = 0,
        kEdge = 1,
        kBlock = 2,
        kMirrorA = 3,
        kMirrorB = 4,
        kFixedMirrorA = 5,
        kFixedMirrorB = 6,
        kClockwise = 7,
        kAntiClockwise = 8,
        kRandom = 9,
        kBallKiller = 10,
        kPill = 11,
        kSpeedUp = 12,
        kSlowDown = 13,
        kUnused = 14,  // has no controller and never appears in a cell
        kRight = 15,
        kLeft = 16,
        kUp = 17,
        kDown = 18,
        kTransporter = 19,
        kExplosive = 20,
        kShield = 21,
        kWeakShield = 22,
        kSlime = 23,
        kIce = 24,
        kFire = 25,
        kExtraLife = 26,
        kGlass = 27,
        kControllerCount = 28
    };

    ~CCell() override = default;

    EController type = kBlank;
    int32_t x = 0, y = 0;
    CSpriteView sprite;
    int32_t points = 0;
    int32_t hits = 0;
    // The fade-out left behind when sliding ice swept this cell clear, so that ice
    // stopping here can take the fade away at once.
    CEntityHandle vanishEffect;

    bool IsBlank() const { return type == kBlank; }
    bool IsFlippableMirror() const { return type == kMirrorA || type == kMirrorB; }
    // Becomes blank; blank cells keep no hit count.
    void MakeBlank() {
        type = kBlank;
        hits = 0;
    }
};

}  // namespace Bounzel
