/*
 * Builds one controller per cell type and the tables that map types to controllers and keywords.
 * Each controller reacts in OnEnter (the ball crossing into the cell), in OnCentre (the ball at
 * the centre) or in neither, mostly by turning the ball and then handing sounds, flashes, kills
 * and other effects to the level. The tables sit in a function-local static that the first call to
 * any of the three lookups at the bottom builds, so no set-up call is needed before a level runs.
 */
#include "puzzle/cell_controller.h"

#include <array>
#include <memory>

#include "foundation/containers.h"
#include "puzzle/ball.h"
#include "puzzle/level.h"

namespace Bounzel {

namespace {

// The pixel x of the cell's centre, used to place sounds; a cell at x = 3 gives 3 * 20 + 10 = 70.
int CellX(const CCell& c) { return CellCentre(c.x); }

class CBlockCellController : public CCellController {
public:
    // Edge and block share this class and differ only in the sound. Turning by two reverses the
    // ball at the cell's border, so it never reaches the centre.
    void OnEnter(CBall& ball, CLevel& level, CCell& cell) override {
        ball.Turn(2);
        level.GetHost().PlaySound(cell.type == CCell::kEdge ? "edgehit" : "blockhit", CellX(cell));
    }
};

// New direction by old direction (up, right, down, left).
constexpr int32_t kMirrorATurn[4] = {kLeft, kDown, kRight, kUp};
// Read by the ball's old direction: a ball moving right (1) meets mirror A and leaves down; under
// mirror B it leaves up.
constexpr int32_t kMirrorBTurn[4] = {kRight, kUp, kLeft, kDown};

void MirrorCentre(CBall& ball, CLevel& level, CCell& cell, bool isA) {
    // DirectionIndex gives 4 for any direction outside 0..3. The guard keeps such a ball out of
    // the four-entry tables, but it still gets the glow and MirrorHit.
    int d = DirectionIndex(ball.GetDirection());
    if (d < 4) ball.SetDirection(isA ? kMirrorATurn[d] : kMirrorBTurn[d]);
    ISprite* glow = level.GetHost().GetGameSprites().Find(isA ? "mirror a glow" : "mirror b glow");
    new CGlowEntity(level.GetHost().GetEntities(), glow, cell.x * kCellSize, cell.y * kCellSize, kRed, 1.0f, true);
    level.MirrorHit(ball, cell);
}

class CMirrorACellController : public CCellController {
public:
    void OnCentre(CBall& ball, CLevel& level, CCell& cell) override { MirrorCentre(ball, level, cell, true); }
};
class CMirrorBCellController : public CCellController {
public:
    void OnCentre(CBall& ball, CLevel& level, CCell& cell) override { MirrorCentre(ball, level, cell, false); }
};
// Fixed mirrors turn balls exactly as the flippable ones do; CCell::IsFlippableMirror is what
// tells them apart.
class CFixedMirrorACellController : public CCellController {
public:
    void OnCentre(CBall& ball, CLevel& level, CCell& cell) override { MirrorCentre(ball, level, cell, true); }
};
class CFixedMirrorBCellController : public CCellController {
public:
    void OnCentre(CBall& ball, CLevel& level, CCell& cell) override { MirrorCentre(ball, level, cell, false); }
};

// n is 1 for clockwise and -1 for anticlockwise: a ball moving left (3) leaves a clockwise cell
// moving up (0). The sound plays on entry, but the turn waits for the centre.
class CTurnCellController : public CCellController {
public:
    explicit CTurnCellController(int n) : m_n(n) {}
    void OnEnter(CBall&, CLevel& level, CCell& cell) override { level.GetHost().PlaySound("twist", CellX(cell)); }
    void OnCentre(CBall& ball, CLevel& level, CCell& cell) override {
        ball.Turn(m_n);
        level.Flash(cell);
    }

private:
    int m_n;
};

class CRandomCellController : public CCellController {
public:
    void OnCentre(CBall& ball, CLevel& level, CCell& cell) override {
        ball.SetDirection(level.GetRandom().NextInt(0, 3));
        level.GetHost().PlaySound("random", CellX(cell));
        level.Flash(cell);
    }
};

class CBallKillerCellController : public CCellController {
public:
    // The killer works once: after its ball is killed, the cell turns blank. Fire, below, kills
    // without changing its cell.
    void OnCentre(CBall& ball, CLevel& level, CCell& cell) override {
        level.KillBall(ball);
        cell.MakeBlank();
    }
};

class CPillCellController : public CCellController {
public:
    void OnCentre(CBall&, CLevel& level, CCell& cell) override { level.CollectPill(cell); }
};

class CSpeedUpCellController : public CCellController {
public:
    void OnCentre(CBall& ball, CLevel& level, CCell& cell) override {
        level.Flash(cell);
        level.SpeedUp(ball);
    }
};

class CSlowDownCellController : public CCellController {
public:
    void OnCentre(CBall& ball, CLevel& level, CCell& cell) override {
        level.Flash(cell);
        level.SlowDown(ball);
    }
};

// Sets an absolute direction whatever way the ball arrived, so a ball already moving that way
// keeps its course.
class CPushCellController : public CCellController {
public:
    explicit CPushCellController(int32_t d) : m_d(d) {}
    void OnCentre(CBall& ball, CLevel& level, CCell& cell) override {
        ball.SetDirection(m_d);
        level.Flash(cell);
        level.GetHost().PlaySound("push", CellX(cell));
    }

private:
    int32_t m_d;
};

class CTransporterCellController : public CCellController {
public:
    void OnCentre(CBall& ball, CLevel& level, CCell& cell) override { level.Transport(ball, cell); }
};

class CExplosiveCellController : public CCellController {
public:
    // The cell explodes as the ball enters, and the ball turns back from the border.
    void OnEnter(CBall& ball, CLevel& level, CCell& cell) override {
        level.Explode(cell);
        ball.Turn(2);
    }
};

// A shield does nothing to balls; what makes it a shield is that slime, ice and
// explosions treat it as solid.
class CShieldCellController : public CCellController {};

class CWeakShieldCellController : public CCellController {
public:
    void OnCentre(CBall&, CLevel& level, CCell& cell) override { level.Vanish(cell, 0.5f, 2); }
};

class CSlimeCellController : public CCellController {
public:
    void OnCentre(CBall& ball, CLevel& level, CCell& cell) override {
        level.Flash(cell);
        // Consecutive slime cells flash each time, but the sound and particles come only on the
        // first cell of a run.
        if (ball.GetPreviousType() != CCell::kSlime) {
            level.GetHost().PlaySound("mud", CellX(cell));
            level.SlimeParticles(cell);
        }
    }
};

class CIceCellController : public CCellController {
public:
    void OnEnter(CBall& ball, CLevel& level, CCell& cell) override {
        // PushIce is handed the direction before Turn reverses it. The other order would push the
        // ice back toward the ball.
        level.PushIce(ball.GetDirection(), cell);
        ball.Turn(2);
    }
};

class CFireCellController : public CCellController {
public:
    void OnCentre(CBall& ball, CLevel& level, CCell&) override { level.KillBall(ball); }
};

class CExtraLifeController : public CCellController {
public:
    void OnCentre(CBall&, CLevel& level, CCell& cell) override { level.ExtraLife(cell); }
};

class CGlassController : public CCellController {
public:
    void OnEnter(CBall& ball, CLevel& level, CCell& cell) override { level.Glass(ball, cell); }
};

// Three tables indexed by cell type: controllers owns each controller, names holds each keyword,
// and keywords maps a keyword back to its type.
struct STables {
    std::array<std::unique_ptr<CCellController>, CCell::kControllerCount> controllers;
    Norv::CAssocArray<CCell::EController, true> keywords;
    std::array<const char*, CCell::kControllerCount> names{};

    STables() {
        auto set = [&](CCell::EController t, const char* keyword, CCellController* c) {
            controllers[t].reset(c);
            names[t] = keyword;
            // Empty keywords are left out of the map, so no keyword names the edge;
            // ControllerFromKeyword would read such a name as a block.
            if (*keyword) keywords.Set(keyword, t);
        };
        set(CCell::kBlank, "blank", new CCellController);
        set(CCell::kEdge, "", new CBlockCellController);
        set(CCell::kBlock, "block", new CBlockCellController);
        set(CCell::kMirrorA, "mirrora", new CMirrorACellController);
        set(CCell::kMirrorB, "mirrorb", new CMirrorBCellController);
        set(CCell::kFixedMirrorA, "fixedmirrora", new CFixedMirrorACellController);
        set(CCell::kFixedMirrorB, "fixedmirrorb", new CFixedMirrorBCellController);
        set(CCell::kClockwise, "clockwise", new CTurnCellController(1));
        set(CCell::kAntiClockwise, "anticlockwise", new CTurnCellController(-1));
        set(CCell::kRandom, "random", new CRandomCellController);
        set(CCell::kBallKiller, "ballkiller", new CBallKillerCellController);
        set(CCell::kPill, "pill", new CPillCellController);
        set(CCell::kSpeedUp, "speedup", new CSpeedUpCellController);
        set(CCell::kSlowDown, "slowdown", new CSlowDownCellController);
        // kUnused gets a name but no controller, so GetControllerFor gives nullptr for it. Without
        // the "" here its name would stay null from the {} initialiser.
        names[CCell::kUnused] = "";
        set(CCell::kRight, "right", new CPushCellController(kRight));
        set(CCell::kLeft, "left", new CPushCellController(kLeft));
        set(CCell::kUp, "up", new CPushCellController(kUp));
        set(CCell::kDown, "down", new CPushCellController(kDown));
        set(CCell::kTransporter, "transporter", new CTransporterCellController);
        set(CCell::kExplosive, "explosive", new CExplosiveCellController);
        set(CCell::kShield, "shield", new CShieldCellController);
        set(CCell::kWeakShield, "weakshield", new CWeakShieldCellController);
        set(CCell::kSlime, "slime", new CSlimeCellController);
        set(CCell::kIce, "ice", new CIceCellController);
        set(CCell::kFire, "fire", new CFireCellController);
        set(CCell::kExtraLife, "extralife", new CExtraLifeController);
        set(CCell::kGlass, "glass", new CGlassController);
    }
};

// Built on first use and kept until exit; every level shares the controllers.
STables& Tables() {
    static STables tables;
    return tables;
}

}  // namespace

CCellController* GetControllerFor(CCell::EController type) {
    // The enum's underlying type is a signed int32_t, so negative values are checked too before
    // indexing.
    if (type < 0 || type >= CCell::kControllerCount) return nullptr;
    return Tables().controllers[type].get();
}

CCell::EController ControllerFromKeyword(std::string_view keyword) {
    const CCell::EController* t = Tables().keywords.Find(Norv::CString(keyword));
    // A keyword with no entry becomes a block, not an error.
    return t ? *t : CCell::kBlock;
}

const char* KeywordOf(CCell::EController type) {
    if (type < 0 || type >= CCell::kControllerCount) return "";
    return Tables().names[type];
}

}  // namespace Bounzel
