#pragma once
// Cell behaviours. A ball calls its cell's controller when it crosses into the cell
// (OnEnter) and when it passes exactly through the cell's centre (OnCentre). Controllers
// hold no state: one instance per cell type serves every level.

#include "puzzle/cell.h"

namespace Bounzel {

class CBall;
class CLevel;

class CCellController {
public:
    virtual ~CCellController() = default;
    virtual void OnEnter(CBall& ball, CLevel& level, CCell& cell) { (void)ball; (void)level; (void)cell; }
    virtual void OnCentre(CBall& ball, CLevel& level, CCell& cell) { (void)ball; (void)level; (void)cell; }
    // Hooks no cell type uses; kept so a new behaviour has somewhere to answer.
    virtual bool Query() const { return false; }
    virtual void Action(CBall* ball, CLevel* level, CCell* cell, int value) {
        (void)ball; (void)level; (void)cell; (void)value;
    }
};

// The controller of a cell type; nullptr for kUnused and values out of range.
CCellController* GetControllerFor(CCell::EController type);
// The type a "game.controller" keyword names (any case); kBlock for unknown keywords.
CCell::EController ControllerFromKeyword(std::string_view keyword);
// The keyword of a type ("" for the edge and the unused value).
const char* KeywordOf(CCell::EController type);

}  // namespace Bounzel
