#pragma once
// The level check: what an author needs to know about a level file before playing it. It
// loads the level as the game does and reports its pills and their points, its balls,
// the cells the balls reach with no mirrors placed (and the pills they miss), whether the
// level completes with no input at all, and every problem with its row and column: what
// the level reader refused or changed, pills no ball can reach whatever mirrors are
// placed, a level without pills or balls, a level won without the player.
//
//   bounzel -check LEVEL.bzlevel [-kid yes] [-ticks T]
//
// A level with a proof beside it ("NAME.bzdemo", a demo archive, as the level editor
// saves) has the proof checked too: it must hold the level's very bytes and win the level
// when the verifier plays it. A proof that does not is a problem of the level.
//
// The exit code is 0 for a level without problems, 1 for a level with problems and 2 for
// a level that does not load (or a command that cannot be used).
//
// "Whatever mirrors are placed" is worked out on the board as it stands: a ball may turn
// on any blank cell or player's mirror, may pass glass (at top speed), ice (pushed away),
// explosives and the blocks next to them (blown up), and a random turner or a transporter
// may send it any of its ways. So a pill reported as out of reach can never be collected,
// while a pill inside that reach may still need more than the board allows.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "foundation/string.h"
#include "puzzle/coord.h"

namespace Bounzel {

class CGameResources;

struct SLevelCheck {
    struct SPill {
        int x, y, points;
    };
    struct SBall {
        int x, y, direction, speed;
        bool suspended;
    };
    struct SProblem {
        int x = -1, y = -1;  // the cell, or -1 when the problem is the level's as a whole
        std::string text;
    };

    bool loaded = false;
    std::string title, author;
    std::vector<SPill> pills;
    std::vector<SBall> balls;
    int openCells = 0;                  // blank cells some ball can reach with mirrors
    int reachedWithoutMirrors = 0;      // of those, the ones the balls reach with no input
    std::vector<CCoord> pillsMissedWithoutMirrors;
    std::vector<CCoord> pillsOutOfReach;  // even with mirrors
    // The run with no input: how it ended, at which tick, under which seed.
    enum EIdle { kRunning, kComplete, kLifeLost } idle = kRunning;
    uint32_t idleTick = 0, idleSeed = 1;
    std::vector<SProblem> problems;
    // The proof beside the level, when there is one: how the verifier's run of it ended.
    enum EProof { kNoProof, kProofWins, kProofStale, kProofFails } proof = kNoProof;
    uint32_t proofTick = 0;

    // The text the command prints.
    std::string Report() const;
};

// Checks a level file's bytes. No input is played for up to `ticks` ticks, under seeds 1
// to 3 when the level draws random numbers (else seed 1).
SLevelCheck CheckLevel(std::shared_ptr<CGameResources> resources, const Norv::CString& name,
                       const Norv::CString& bytes, bool kid, uint32_t ticks = 30000);

// Checks the proof (a demo archive's bytes) of the level against its bytes, noting the
// outcome and any problem in the check.
void CheckProof(std::shared_ptr<CGameResources> resources, const Norv::CString& name, const Norv::CString& bytes,
                const std::string& proofPath, SLevelCheck& check);

// Whether the command line asks for the check ("-check").
bool IsCheckCommand(int argc, const char* const* argv);
// Runs the check as the command line says and prints its report; the exit code as above.
int RunCheckCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace Bounzel
