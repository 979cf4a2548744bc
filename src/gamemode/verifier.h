#pragma once
// The verifier: proof that a level can be won. It plays a level with a demo in the real
// game mode, headless and at full speed, one frame per tick, exactly as the game would:
// the level seeded with the demo's seed, one demo record per tick from the first tick
// after the level started, and nothing after the last record. A demo proves the level
// when the level-complete message arrives.
//
//   bounzel -verify LEVEL.bzlevel -demo DEMO.bzdemo [-ticks T] [-kid yes] [-trace yes]
//   bounzel -verify DEMO.bzdemo      (a demo archive, which carries its level)
//   bounzel -verify PACKFOLDER       (every level of a pack against its proofs)
//
// One run prints four lines, "complete at tick N" (or "life lost at tick N", or "running
// after T ticks"), "pills P", "score S" and "hash H", and exits 0 only for a completed
// level. H is the SHA-1 of a text of the level's state (HashText), so two runs can be
// compared; with -trace every tick's number and hash are printed first.
//
// A pack keeps its proofs in its own folder: "proofs/<stem>.bzdemo" for normal play and
// "proofs/<stem>.kid.bzdemo" for kid mode, the stem being the level file's name up to its
// first "."; a tutorial level's demonstration beside it is a normal proof too.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "foundation/containers.h"
#include "foundation/drive.h"
#include "foundation/string.h"
#include "puzzle/demo.h"

namespace Bounzel {

class CGameResources;
class CLevel;

struct SVerifyResult {
    enum EOutcome { kComplete, kLifeLost, kRunning };
    EOutcome outcome = kRunning;
    uint32_t tick = 0;  // the tick the outcome arrived in; the ticks run for kRunning
    int pills = 0;      // pills remaining
    int score = 0;
    std::string hash;

    // The four lines the verifier prints.
    std::string Report() const;
};

// The text the hash is taken of: 24 lines of the 32 cell types of a row, joined by ",";
// "balls <count>"; per ball "<2x> <2y> <direction> <speed> <suspended 0/1>"; "pills
// <remaining>"; "score <score>"; every line ending in "\n".
std::string HashText(const CLevel& level, int score);
// The SHA-1 of the bytes as 40 lower-case hex digits.
std::string Sha1Hex(const std::string& bytes);

class CVerifier {
public:
    static constexpr uint32_t kDefaultTicks = 30000;
    // Called after every tick with its number and the hash, for -trace.
    using FTrace = std::function<void(uint32_t tick, const std::string& hash)>;

    // The tile and effect sprites by description, shared by every level verified.
    explicit CVerifier(std::shared_ptr<CGameResources> resources);

    // Plays the level (its file's bytes) with the demo and reports how it ended.
    SVerifyResult Verify(const Norv::CString& levelName, const Norv::CString& levelBytes, const CDemo& demo, bool kid,
                         uint32_t maxTicks = kDefaultTicks, const FTrace& trace = nullptr) const;

private:
    std::shared_ptr<CGameResources> m_resources;
};

// Loads the resources the verifier needs from the game folder beside the executable (the
// folder "assets/" or else "assets.bz"). Null, with the reason logged, when neither is there.
std::shared_ptr<CGameResources> LoadVerifierResources(const std::string& gameFolder);

// Reads a whole host file of at most maxBytes into `out`; false when it cannot be opened,
// is larger, or a read fails.
bool ReadHostFile(const std::string& path, Norv::CString& out, uint32_t maxBytes);

// Whether the command line asks for the verifier ("-verify").
bool IsVerifyCommand(int argc, const char* const* argv);
// Runs the verifier as the command line says; the exit code: 0 when every level verified
// was completed, 1 when one was not, 2 when the command or a file could not be used.
int RunVerifyCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace Bounzel
