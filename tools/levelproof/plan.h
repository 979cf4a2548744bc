#pragma once
// Plans: the text an author writes to prove a level, one timed action a line, and the demo
// stream made from it. A plan reads like what happens:
//
//   seed 7                          the demo's level seed (default 1)
//   ticks 30000                     how long a run may take before it counts as not won
//   glide 70                        ticks the pointer takes to glide to a cell (default 50)
//   rest 40                         ticks it waits on the cell before clicking (default 12)
//   at tick 120 place a at 5,7      a mirror of kind a (or b) on column 5, row 7
//   at tick 300 switch              change the kind of mirror in hand
//   at tick 400 remove at 3,4       take the mirror on column 3, row 4 away
//
// The short form of the same actions is kept, so older plans read as before:
// "120 place a 5 7", "300 switch", "400 remove 3 4". Kinds may be written in either case;
// ";" starts a comment. A place of the kind not in hand gets its switch kSwitchLead ticks
// before it, as a player would right-click first.
//
// The demo the plan makes has the pointer resting in the middle of the screen, gliding
// (eased in and out) to each click's cell and waiting there before it clicks, so a
// tutorial's demonstration can be followed by eye; switches are right clicks wherever the
// pointer is.

#include <cstdint>
#include <string>
#include <vector>

#include "puzzle/demo.h"

namespace Bounzel {

struct SPlanAction {
    int tick = 0;
    int action = SDemoRecord::kNone;  // place, remove or switch
    int kind = -1;                    // for place: 0 (a) or 1 (b)
    int x = 0, y = 0;                 // the cell
    std::string text;                 // the plan's line, for reports

    // The action in the plan's readable form, "at tick 120 place a at 5,7".
    std::string Describe() const;
};

struct SPlan {
    static constexpr int kSwitchLead = 20;
    uint32_t seed = 1;
    uint32_t ticks = 30000;
    int glide = 50;
    int rest = 12;
    std::vector<SPlanAction> actions;  // in tick order
};

// Reads a plan's text. False with `error` saying which line could not be read (its
// number and text) and why.
bool ParsePlan(const std::string& text, SPlan& plan, std::string& error);

// The clicks of the actions as the demo makes them: a place of the other kind gets its
// switch in front. False when two clicks would share a tick or a click falls before the
// first tick.
bool PlanClicks(const std::vector<SPlanAction>& actions, std::vector<SPlanAction>& out);

// The demo stream of the clicks, `length` ticks long (see the top of this file for how the
// pointer moves).
CDemo BuildPlanDemo(uint32_t seed, const std::vector<SPlanAction>& clicks, uint32_t length, int glide = 50,
                    int rest = 12);

}  // namespace Bounzel
