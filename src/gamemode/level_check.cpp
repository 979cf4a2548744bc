/*
 * Checks a level file for the -check command. CheckLevel loads the level into a simulation while
 * CLoadNotes turns the reader's log lines into problems, lists pills and balls, floods the grid
 * for cells that placed mirrors could bring a ball to, plays with no input to see which cells
 * balls pass, and asks the verifier how an idle run ends, over up to three seeds when play draws
 * random numbers. CheckProof replays a saved winning demo if its file opens, and Report turns the
 * result into the text RunCheckCommand prints before choosing exit code 0, 1 or 2.
 */
#include "gamemode/level_check.h"

#include <array>
#include <deque>
#include <ostream>
#include <set>

#include "app/locations.h"
#include "app/startup.h"
#include "foundation/output_stream.h"
#include "gamemode/game_resources.h"
#include "gamemode/verifier.h"
#include "puzzle/ball.h"
#include "puzzle/level.h"
#include "puzzle/simulation.h"

namespace Bounzel {

namespace {

// Collects what the level reader says while the level loads, one entry a line; whatever
// was the log before comes back afterwards.
class CLoadNotes : public Norv::COutputStream {
public:
    // Construction redirects the global log here and destruction restores the previous one, so the
    // object must live only around the load, as the scope block in CheckLevel keeps it.
    CLoadNotes() : m_previous(&Norv::Log()) {
        // LF line ends so that Lines can split on '\n' alone.
        SetLineBreak(Norv::kLineBreakLF);
        Norv::SetLog(this);
    }
    ~CLoadNotes() override { Norv::SetLog(m_previous); }
    // Every write is accepted and kept; nothing reaches the earlier log while this collects.
    bool Write(const void* buffer, size_t count) override {
        m_text.append(static_cast<const char*>(buffer), count);
        return true;
    }
    // Empty pieces are dropped and the loop runs while start is at most the size, so a last line
    // without '\n' is kept: "a\n\nb" gives {"a", "b"}.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start <= m_text.size()) {
            size_t end = m_text.find('\n', start);
            if (end == std::string::npos) end = m_text.size();
            if (end > start) lines.push_back(m_text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

private:
    Norv::COutputStream* m_previous;
    std::string m_text;
};

// Direction d indexes these: 0 up, 1 right, 2 down, 3 left, with y growing downward; d+1 is a
// quarter turn clockwise, d+2 the reverse, d+3 anticlockwise.
constexpr std::array<int, 4> kDx = {0, 1, 0, -1};
constexpr std::array<int, 4> kDy = {-1, 0, 1, 0};
const char* const kDirectionNames[] = {"up", "right", "down", "left"};

bool Inside(int x, int y) { return x >= 0 && x < kGridWidth && y >= 0 && y < kGridHeight; }

// The cells some ball can reach whatever mirrors the player places (see the header for
// what the board is taken to allow). A state is a ball leaving a cell's centre in a
// direction; the walk follows every way it could go from there.
std::vector<bool> ReachWithMirrors(CLevel& level, const std::vector<SLevelCheck::SBall>& balls) {
    // Anything off the grid reads as edge, so neighbour tests need no bounds check.
    auto type = [&](int x, int y) { return Inside(x, y) ? level.GetCell(x, y).type : CCell::kEdge; };
    // Blocks next to an explosive can be blown away.
    std::vector<bool> breakable(kCellCount, false);
    // A block is breakable when any of its eight neighbours is explosive; the (0, 0) step tests
    // the block itself, which never matches.
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x) {
            if (type(x, y) != CCell::kBlock) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (type(x + dx, y + dy) == CCell::kExplosive) breakable[y * kGridWidth + x] = true;
        }
    const auto& transporters = level.GetTransporters();

    std::vector<bool> reached(kCellCount, false);
    // Each (cell, direction) pair is queued at most once, so the walk ends after at most four
    // states a cell.
    std::vector<std::array<bool, 4>> seen(kCellCount, {false, false, false, false});
    std::deque<std::array<int, 3>> queue;
    auto leave = [&](int x, int y, int d) {
        // Turns are added freely and folded here: d = 3 plus a turn of 3 gives 6 & 3 = 2, down.
        d &= 3;
        std::array<bool, 4>& s = seen[y * kGridWidth + x];
        if (s[d]) return;
        s[d] = true;
        queue.push_back({x, y, d});
    };
    // The ball at the centre of (x, y) moving d: where the cell sends it.
    auto centre = [&](int x, int y, int d) {
        reached[y * kGridWidth + x] = true;
        switch (type(x, y)) {
        case CCell::kBlank:
        case CCell::kMirrorA:
        case CCell::kMirrorB:
            // The player decides: no mirror, or either kind.
            for (int turn : {0, 1, 3}) leave(x, y, d + turn);
            break;
        // Moving right (1) a ball leaves down (2), moving left (3) it leaves up (0), moving up (0)
        // it leaves left (3).
        case CCell::kFixedMirrorA: leave(x, y, (d & 1) ? d + 1 : d + 3); break;
        case CCell::kFixedMirrorB: leave(x, y, (d & 1) ? d + 3 : d + 1); break;
        case CCell::kClockwise: leave(x, y, d + 1); break;
        case CCell::kAntiClockwise: leave(x, y, d + 3); break;
        case CCell::kRandom:
            for (int to = 0; to < 4; ++to) leave(x, y, to);
            break;
        case CCell::kUp: leave(x, y, 0); break;
        case CCell::kRight: leave(x, y, 1); break;
        case CCell::kDown: leave(x, y, 2); break;
        case CCell::kLeft: leave(x, y, 3); break;
        case CCell::kFire: break;  // the ball is lost
        case CCell::kBallKiller:
            // A mine takes one ball and is gone; another ball may pass after it.
            if (balls.size() > 1) leave(x, y, d);
            break;
        case CCell::kTransporter:
            // With fewer than two transporters the ball goes straight on; otherwise it appears at
            // every other transporter, each marked reached, keeping its direction. A single
            // transporter finds only itself in the loop.
            if (transporters.size() < 2) leave(x, y, d);
            for (const CCoord& t : transporters)
                if (t.x != x || t.y != y) {
                    reached[t.y * kGridWidth + t.x] = true;
                    leave(t.x, t.y, d);
                }
            break;
        default: leave(x, y, d); break;
        }
    };
    // Balls placed outside the grid add no starting state.
    for (const SLevelCheck::SBall& b : balls)
        if (Inside(b.x, b.y)) centre(b.x, b.y, b.direction);
    while (!queue.empty()) {
        const auto [x, y, d] = queue.front();
        queue.pop_front();
        const int nx = x + kDx[d], ny = y + kDy[d];
        const CCell::EController next = type(nx, ny);
        // Edge: bounce only. Block: bounce, and pass too if breakable. Glass, explosive, ice:
        // both. Anything else: pass only.
        bool bounces = false, passes = true;
        switch (next) {
        case CCell::kEdge: bounces = true, passes = false; break;
        case CCell::kBlock:
            bounces = true;
            passes = breakable[ny * kGridWidth + nx];
            break;
        // A ball bounces off these, and may pass once they are gone (blown up, pushed
        // away) or, for glass, at top speed.
        case CCell::kGlass:
        case CCell::kExplosive:
        case CCell::kIce: bounces = true; break;
        default: break;
        }
        // A bounce puts the ball back at the centre of its own cell reversed, so that cell's rule
        // applies again to the new direction.
        if (bounces) centre(x, y, d + 2);
        if (passes && Inside(nx, ny)) centre(nx, ny, d);
    }
    return reached;
}

// True when the level's play depends on its seed: random cells, three or more
// transporters, or slime that grows (never in kid mode).
bool DrawsRandomNumbers(CLevel& level, bool kid) {
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x)
            if (level.GetCell(x, y).type == CCell::kRandom) return true;
    return level.GetTransporters().size() > 2 || (!kid && !level.GetSlime().empty());
}

// Column is x and row is y: Where(3, 7) gives "row 7, column 3".
std::string Where(int x, int y) { return "row " + std::to_string(y) + ", column " + std::to_string(x); }

}  // namespace

SLevelCheck CheckLevel(std::shared_ptr<CGameResources> resources, const Norv::CString& name,
                       const Norv::CString& bytes, bool kid, uint32_t ticks) {
    SLevelCheck check;
    CSimulation sim(resources->GetTileSprites(), resources->GetGameSprites());
    sim.SetRecordSounds(false);
    sim.SetKidMode(kid);
    {
        CLoadNotes notes;
        check.loaded = sim.LoadLevel(bytes.View());
        // Whatever the reader refused or changed is a problem of the file.
        for (const std::string& line : notes.Lines()) check.problems.push_back({-1, -1, line});
    }
    if (!check.loaded) {
        // A refused load with nothing logged still gets one problem, so the report always gives a
        // reason.
        if (check.problems.empty()) check.problems.push_back({-1, -1, "the level does not load"});
        return check;
    }
    CLevel& level = sim.GetLevel();
    check.title = level.GetProperty("title").ToStdString();
    check.author = level.GetProperty("author").ToStdString();
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x) {
            const CCell& cell = level.GetCell(x, y);
            if (cell.type == CCell::kPill) check.pills.push_back({x, y, cell.points});
        }
    // Direction is masked to 0..3 so it can index kDirectionNames.
    for (const CBall* ball : level.GetBalls().GetBalls())
        check.balls.push_back({ball->GetCell().x, ball->GetCell().y, ball->GetDirection() & 3,
                               static_cast<int>(ball->GetSpeed()), ball->IsSuspended()});

    const std::vector<bool> reach = ReachWithMirrors(level, check.balls);
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x)
            check.openCells += reach[y * kGridWidth + x] && level.GetCell(x, y).type == CCell::kBlank;
    for (const SLevelCheck::SPill& p : check.pills)
        if (!reach[p.y * kGridWidth + p.x]) check.pillsOutOfReach.push_back({p.x, p.y});

    // The balls' way with no input, cell by cell.
    std::vector<bool> open(kCellCount, false), passed(kCellCount, false);
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x) open[y * kGridWidth + x] = level.GetCell(x, y).type == CCell::kBlank;
    const bool random = DrawsRandomNumbers(level, kid);
    // The same demo as the verifier's first seed, played with no input.
    sim.PlayDemo(CDemo(1));
    for (uint32_t t = 0; t < ticks; ++t) {
        const bool going = sim.Tick();
        for (const auto& b : sim.GetBallStates()) {
            // Pixel positions become cells by dividing by kCellSize; positions off the grid are
            // ignored.
            const int cx = static_cast<int>(b.x) / kCellSize, cy = static_cast<int>(b.y) / kCellSize;
            if (Inside(cx, cy)) passed[cy * kGridWidth + cx] = true;
        }
        if (!going) break;
    }
    // Counts blank cells both passed and within reach, so it never exceeds openCells.
    for (int i = 0; i < kCellCount; ++i) check.reachedWithoutMirrors += open[i] && passed[i] && reach[i];
    for (const SLevelCheck::SPill& p : check.pills)
        if (!passed[p.y * kGridWidth + p.x]) check.pillsMissedWithoutMirrors.push_back({p.x, p.y});

    // The verdict on no input comes from the game mode itself, as the verifier plays it.
    CVerifier verifier(resources);
    // One seed for a level that draws no random numbers, three otherwise.
    for (uint32_t seed = 1; seed <= (random ? 3u : 1u); ++seed) {
        const SVerifyResult idle = verifier.Verify(name, bytes, CDemo(seed), kid, ticks);
        // Seed 1's outcome is kept unless a later seed completes: seed 1 life lost, seed 2
        // running, seed 3 complete reports complete at seed 3.
        if (seed == 1 || idle.outcome == SVerifyResult::kComplete) {
            check.idle = idle.outcome == SVerifyResult::kComplete   ? SLevelCheck::kComplete
                         : idle.outcome == SVerifyResult::kLifeLost ? SLevelCheck::kLifeLost
                                                                     : SLevelCheck::kRunning;
            check.idleTick = idle.tick;
            check.idleSeed = seed;
        }
        if (idle.outcome == SVerifyResult::kComplete) break;
    }

    if (check.pills.empty()) check.problems.push_back({-1, -1, "the level has no pills, so it can never be completed"});
    if (check.balls.empty()) check.problems.push_back({-1, -1, "the level has no balls"});
    for (const CCoord& c : check.pillsOutOfReach)
        check.problems.push_back({c.x, c.y, "no ball can reach this pill, whatever mirrors are placed"});
    if (check.idle == SLevelCheck::kComplete)
        check.problems.push_back({-1, -1, "the level completes with no input (tick " + std::to_string(check.idleTick) +
                                              ", seed " + std::to_string(check.idleSeed) + ")"});
    return check;
}

void CheckProof(std::shared_ptr<CGameResources> resources, const Norv::CString& name, const Norv::CString& bytes,
                const std::string& proofPath, SLevelCheck& check) {
    auto file = std::make_unique<Norv::CDiskFile>(Norv::CString(proofPath), Norv::kModeRead);
    // A proof file that does not open is no problem; the check is left as it was.
    if (!file->IsOpen()) return;
    SDemoArchive proof;
    if (!ReadDemoArchive(std::move(file), proof)) {
        check.proof = SLevelCheck::kProofFails;
        check.problems.push_back({-1, -1, "the proof '" + proofPath + "' is not a demo archive that can be read"});
        return;
    }
    // Any byte difference between the archived level and the file makes the proof stale.
    if (proof.level.View() != bytes.View()) {
        check.proof = SLevelCheck::kProofStale;
        check.problems.push_back({-1, -1, "the proof '" + proofPath + "' was won on another version of the level"});
        return;
    }
    // The proof is always played in normal mode; RunCheckCommand calls this only without -kid.
    const SVerifyResult result = CVerifier(std::move(resources)).Verify(name, bytes, proof.demo, false);
    check.proofTick = result.tick;
    if (result.outcome == SVerifyResult::kComplete) {
        check.proof = SLevelCheck::kProofWins;
    } else {
        check.proof = SLevelCheck::kProofFails;
        check.problems.push_back({-1, -1, "the proof '" + proofPath + "' does not win the level"});
    }
}

std::string SLevelCheck::Report() const {
    std::string out;
    if (!loaded) {
        out = "The level does not load:\n";
        for (const SProblem& p : problems) out += "  " + p.text + "\n";
        return out;
    }
    out += "Level \"" + title + "\"" + (author.empty() ? std::string() : " by " + author) + "\n";
    int points = 0;
    for (const SPill& p : pills) points += p.points;
    out += "Pills: " + std::to_string(pills.size()) + ", worth " + std::to_string(points) + " points\n";
    for (const SPill& p : pills) out += "  " + Where(p.x, p.y) + ": " + std::to_string(p.points) + " points\n";
    out += "Balls: " + std::to_string(balls.size()) + "\n";
    for (const SBall& b : balls)
        out += "  " + Where(b.x, b.y) + ": " + (b.suspended ? "waiting to go " : "moving ") +
               kDirectionNames[b.direction & 3] + " at speed " + std::to_string(b.speed) + "\n";
    out += "Without mirrors the balls reach " + std::to_string(reachedWithoutMirrors) + " of the " +
           std::to_string(openCells) + " open cells that mirrors could bring them to, and " +
           std::to_string(pills.size() - pillsMissedWithoutMirrors.size()) + " of " + std::to_string(pills.size()) +
           " pills";
    out += pillsMissedWithoutMirrors.empty() ? "\n" : "; pills no ball reaches without mirrors:\n";
    for (const CCoord& c : pillsMissedWithoutMirrors) out += "  " + Where(c.x, c.y) + "\n";
    out += "With no input (seed " + std::to_string(idleSeed) + "): " +
           (idle == kComplete   ? "complete at tick "
            : idle == kLifeLost ? "life lost at tick "
                                : "running after ") +
           std::to_string(idleTick) + (idle == kRunning ? " ticks\n" : "\n");
    if (proof == kProofWins) out += "Proof: complete at tick " + std::to_string(proofTick) + "\n";
    else if (proof != kNoProof) out += "Proof: does not hold\n";
    if (problems.empty()) return out + "Problems: none\n";
    out += "Problems: " + std::to_string(problems.size()) + "\n";
    // Problems with x below 0 concern the whole file and get no location.
    for (const SProblem& p : problems) out += "  " + (p.x >= 0 ? Where(p.x, p.y) + ": " : std::string()) + p.text + "\n";
    return out;
}

bool IsCheckCommand(int argc, const char* const* argv) {
    // "-check" may stand anywhere after the program name.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::string(argv[i]) == "-check") return true;
    return false;
}

// Exit 2 for bad use, an unreadable file, no assets or a level that does not load; 1 when any
// problem is found; 0 otherwise.
int RunCheckCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const SCommandLine line = ParseCommandLine(argc, argv);
    const std::string path = line.options.GetString("check").ToStdString();
    if (path.empty()) {
        err << "Usage: bounzel -check LEVEL.bzlevel [-kid yes] [-ticks T]\n";
        return 2;
    }
    // 30000 ticks unless -ticks gives a number above 0; "-ticks 0" is refused.
    uint32_t ticks = 30000;
    if (line.options.Has("ticks")) {
        const long long t = line.options.GetString("ticks").ToInt();
        if (t <= 0) {
            err << "-ticks needs a number of ticks above 0\n";
            return 2;
        }
        ticks = static_cast<uint32_t>(t);
    }
    Norv::CString bytes;
    // Reading is capped at the largest level file the game accepts.
    if (!ReadHostFile(path, bytes, CLevel::kMaxFileBytes)) {
        err << "Level '" << path << "' cannot be read\n";
        return 2;
    }
    auto resources = LoadVerifierResources(FindGameFolder().path);
    if (!resources) {
        err << "No assets beside the game: the level cannot be loaded as the game would\n";
        return 2;
    }
    // The name is the part after the last '/': "levels/pack/a.bzlevel" gives "a.bzlevel".
    const size_t slash = path.find_last_of('/');
    const Norv::CString name(slash == std::string::npos ? path : path.substr(slash + 1));
    SLevelCheck check = CheckLevel(resources, name, bytes, line.options.GetBool("kid"), ticks);
    // The proof is checked only for a level that loaded and only in normal mode.
    if (check.loaded && !line.options.GetBool("kid"))
        CheckProof(resources, name, bytes, ProofPathOf(path).ToStdString(), check);
    out << check.Report();
    out.flush();
    if (!check.loaded) return 2;
    return check.problems.empty() ? 0 : 1;
}

}  // namespace Bounzel
