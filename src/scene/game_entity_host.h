#pragma once
// The entity host of the running game: any mode's entity manager takes its time from the
// game clock's current frame (so a covered mode's effects stand still with it), plays
// sounds through the application's sound effects panned by pixel position, and follows
// the application's pointer and full-redraw flag. Outside the application's lifetime
// (tools, tests) it is silent, with the pointer at the origin.

#include "scene/entity_manager.h"

namespace Bounzel {

class CGameEntityHost : public IEntityHost {
public:
    double GetTime() const override;
    double GetFraction() const override;
    uint32_t GetTickCounter() const override;
    void PlaySound(std::string_view name, int x) override;
    int GetPointerX() const override;
    int GetPointerY() const override;
    bool IsFullRedraw() const override;
};

}  // namespace Bounzel
