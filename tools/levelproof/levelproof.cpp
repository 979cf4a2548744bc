// levelproof: makes and measures the proofs of the shipped levels. A proof is a demo
// stream that wins its level when played through the same simulation the game runs; the
// tool builds it from a short plan of clicks (with the pointer gliding between them, so
// a tutorial's demonstration can be followed by eye), checks that it wins, that the
// level is not won without input, how far each click may move in time (its slack) and,
// when the level draws random numbers, that the plan wins under other seeds too. It can
// also search for the fewest mirrors that win a level, to see whether a level is as hard
// as its place in the pack says.
//
//   levelproof prove LEVEL PLAN --assets DIR [--kid] [--out DEMO] [--archive] [--quiet]
//   levelproof play LEVEL DEMO --assets DIR [--kid]
//   levelproof solve LEVEL --assets DIR [--kid] [--depth N] [--ticks T]
//   levelproof show LEVEL PLAN --assets DIR [--kid] [--every N]   (the board every N ticks)
//   levelproof picture LEVEL PLAN OUT.bmp --assets DIR [--ticks T] [--background PNG]
//
// A plan is text, one click a line ("; " starts a comment):
//   seed N                   the demo's level seed (default 1)
//   ticks N                  how long a run may take before it counts as not won (default 30000)
//   TICK place a|b X Y       a mirror of that kind on cell (X, Y); a switch goes first
//                            when the kind in hand differs
//   TICK remove X Y          take a mirror away
//   TICK switch              change the kind in hand
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/output_stream.h"
#include "foundation/image.h"
#include "puzzle/demo.h"
#include "puzzle/level_background.h"
#include "puzzle/simulation.h"
#include "scene/graphics_adapters.h"
#include "scene/headless_sprites.h"

using namespace Bounzel;

namespace {

constexpr int kSwitchLead = 20;  // a switch is made this many ticks before its mirror
constexpr int kGlideTicks = 50;  // the pointer's way to a click
constexpr int kRestTicks = 12;   // it settles this long before clicking
constexpr int kSlackCap = 150;   // slack is measured up to this many ticks each way

struct SAction {
    int tick = 0;
    int action = SDemoRecord::kNone;  // place, remove or switch
    int kind = -1;                    // for place: 0 (A) or 1 (B)
    int x = 0, y = 0;                 // cell
    std::string text;                 // the plan's line, for reports
};

struct SPlan {
    uint32_t seed = 1;
    uint32_t ticks = 30000;
    std::vector<SAction> actions;
};

struct SOutcome {
    enum EEnd { kComplete, kLifeLost, kRunning } end = kRunning;
    uint32_t tick = 0;
    int pills = 0, score = 0;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "levelproof: %s\n", message.c_str());
    std::exit(2);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

SPlan ReadPlan(const std::string& path) {
    SPlan plan;
    std::istringstream in(ReadText(path));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (size_t semi = line.find(';'); semi != std::string::npos) line.erase(semi);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        auto bad = [&] { Fail(path + ":" + std::to_string(number) + ": cannot read \"" + line + "\""); };
        if (first == "seed") {
            if (!(words >> plan.seed)) bad();
            continue;
        }
        if (first == "ticks") {
            if (!(words >> plan.ticks)) bad();
            continue;
        }
        SAction a;
        a.text = line;
        a.tick = std::atoi(first.c_str());
        std::string verb;
        if (a.tick < 1 || !(words >> verb)) bad();
        if (verb == "place") {
            std::string kind;
            if (!(words >> kind >> a.x >> a.y) || (kind != "a" && kind != "b")) bad();
            a.action = SDemoRecord::kPlace;
            a.kind = kind == "b";
        } else if (verb == "remove") {
            if (!(words >> a.x >> a.y)) bad();
            a.action = SDemoRecord::kRemove;
        } else if (verb == "switch") {
            a.action = SDemoRecord::kSwitch;
        } else {
            bad();
        }
        plan.actions.push_back(a);
    }
    std::stable_sort(plan.actions.begin(), plan.actions.end(),
                     [](const SAction& l, const SAction& r) { return l.tick < r.tick; });
    return plan;
}

// The clicks of a plan as records of given ticks: a place of the other kind gets its
// switch in front. False when two clicks would share a tick or a click falls before the
// first tick.
bool Clicks(const std::vector<SAction>& actions, std::vector<SAction>& out) {
    out.clear();
    int kind = 0;
    for (const SAction& a : actions) {
        if (a.action == SDemoRecord::kPlace && a.kind != kind) {
            SAction s;
            s.action = SDemoRecord::kSwitch;
            s.tick = a.tick - kSwitchLead;
            s.x = a.x;
            s.y = a.y;
            if (s.tick < 1 || (!out.empty() && s.tick <= out.back().tick)) return false;
            out.push_back(s);
            kind = a.kind;
        }
        if (a.action == SDemoRecord::kSwitch) kind = 1 - kind;
        if (a.tick < 1 || (!out.empty() && a.tick <= out.back().tick)) return false;
        out.push_back(a);
    }
    return true;
}

// The demo of a plan: the pointer rests, glides to each click's cell, settles and clicks.
// Switches are right clicks wherever the pointer is. The stream runs `length` ticks.
CDemo BuildDemo(uint32_t seed, const std::vector<SAction>& clicks, uint32_t length) {
    CDemo demo(seed);
    double px = 320, py = 240;  // where the pointer rests
    size_t next = 0;
    int lastClick = 0;
    for (uint32_t t = 1; t <= length; ++t) {
        // The next click that needs the pointer somewhere.
        while (next < clicks.size() && clicks[next].tick < static_cast<int>(t)) ++next;
        double x = px, y = py;
        size_t target = next;
        while (target < clicks.size() && clicks[target].action == SDemoRecord::kSwitch) ++target;
        if (target < clicks.size()) {
            const SAction& c = clicks[target];
            const double tx = c.x * 20 + 10, ty = c.y * 20 + 10;
            const int arrive = c.tick - kRestTicks;
            const int start = std::max(lastClick + 1, arrive - kGlideTicks);
            if (static_cast<int>(t) >= arrive) {
                x = tx;
                y = ty;
            } else if (static_cast<int>(t) > start) {
                double f = static_cast<double>(static_cast<int>(t) - start) / (arrive - start);
                f = f * f * (3 - 2 * f);  // eased in and out
                x = px + (tx - px) * f;
                y = py + (ty - py) * f;
            }
        }
        SDemoRecord r;
        r.x = static_cast<uint16_t>(std::clamp(static_cast<int>(x + 0.5), 0, 639));
        r.y = static_cast<uint16_t>(std::clamp(static_cast<int>(y + 0.5), 0, 479));
        if (next < clicks.size() && clicks[next].tick == static_cast<int>(t)) {
            r.action = static_cast<uint8_t>(clicks[next].action);
            lastClick = static_cast<int>(t);
            px = r.x;
            py = r.y;
        }
        demo.Add(r);
    }
    return demo;
}

class CStdErrLog : public Norv::COutputStream {
public:
    bool Write(const void* buffer, size_t count) override { return std::fwrite(buffer, 1, count, stderr) == count; }
};

struct SAssets {
    CHeadlessSprites tiles, game;
};

std::unique_ptr<SAssets> LoadAssets(const std::string& folder) {
    auto a = std::make_unique<SAssets>();
    Norv::CDiskDrive drive(Norv::CString(folder.c_str()));
    if (a->tiles.LoadFolder(drive, "/gamemode/tile sprites") < 20 ||
        a->game.LoadFolder(drive, "/gamemode/sprites") < 10)
        Fail("no generated tile sprites under " + folder);
    return a;
}

SOutcome Play(const SAssets& assets, const std::string& level, bool kid, const CDemo& demo, uint32_t limit) {
    CSimulation sim(assets.tiles, assets.game);
    sim.SetRecordSounds(false);
    sim.SetKidMode(kid);
    if (!sim.LoadLevel(level)) Fail("the level does not load");
    sim.PlayDemo(demo);
    sim.Run(limit);
    SOutcome o;
    o.pills = sim.GetPillsRemaining();
    o.score = sim.GetScore();
    if (sim.GetCompleteShownTick()) {
        o.end = SOutcome::kComplete;
        o.tick = sim.GetCompleteShownTick();
    } else if (sim.GetLifeLostTick()) {
        o.end = SOutcome::kLifeLost;
        o.tick = sim.GetLifeLostTick();
    } else {
        o.tick = sim.GetTick();
    }
    return o;
}

std::string Describe(const SOutcome& o) {
    const char* what = o.end == SOutcome::kComplete   ? "complete at tick"
                       : o.end == SOutcome::kLifeLost ? "life lost at tick"
                                                      : "running after";
    return std::string(what) + " " + std::to_string(o.tick) + ", pills " + std::to_string(o.pills) + ", score " +
           std::to_string(o.score);
}

// True when the level's play depends on its seed: random cells, three or more
// transporters (two always swap), or slime that grows (never in kid mode).
bool DrawsRandomNumbers(const SAssets& assets, const std::string& level, bool kid) {
    CSimulation sim(assets.tiles, assets.game);
    sim.SetKidMode(kid);
    if (!sim.LoadLevel(level)) return false;
    int random = 0;
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x) random += sim.GetCellType(x, y) == CCell::kRandom;
    return random > 0 || sim.GetLevel().GetTransporters().size() > 2 || (!kid && !sim.GetLevel().GetSlime().empty());
}

bool Wins(const SAssets& assets, const std::string& level, bool kid, uint32_t seed, const std::vector<SAction>& actions,
          uint32_t limit) {
    std::vector<SAction> clicks;
    if (!Clicks(actions, clicks)) return false;
    const uint32_t length = clicks.empty() ? 1 : static_cast<uint32_t>(clicks.back().tick);
    return Play(assets, level, kid, BuildDemo(seed, clicks, length), limit).end == SOutcome::kComplete;
}

int Prove(const std::vector<std::string>& args, const std::string& assetsDir, bool kid, const std::string& out,
          bool archive, bool quiet) {
    if (args.size() != 2) Fail("prove needs LEVEL and PLAN");
    const std::string level = ReadText(args[0]);
    const SPlan plan = ReadPlan(args[1]);
    auto assets = LoadAssets(assetsDir);
    std::printf("%s (%s)\n", args[0].c_str(), kid ? "kid" : "normal");

    std::vector<SAction> clicks;
    if (!Clicks(plan.actions, clicks))
        Fail("the plan's clicks overlap (a switch needs " + std::to_string(kSwitchLead) + " ticks before its mirror)");
    // Play the clicks, then make the stream as long as the game would have recorded it:
    // to the tick in which the level-complete message arrives.
    const uint32_t lastClick = clicks.empty() ? 1 : static_cast<uint32_t>(clicks.back().tick);
    SOutcome first = Play(*assets, level, kid, BuildDemo(plan.seed, clicks, lastClick), plan.ticks);
    int status = 0;
    if (first.end != SOutcome::kComplete) {
        std::printf("  NOT WON: %s\n", Describe(first).c_str());
        return 1;
    }
    const CDemo demo = BuildDemo(plan.seed, clicks, first.tick);
    const SOutcome proof = Play(*assets, level, kid, demo, plan.ticks);
    std::printf("  %s, %zu records\n", Describe(proof).c_str(), demo.GetCount());
    if (proof.end != SOutcome::kComplete || proof.tick != first.tick) {
        std::printf("  NOT WON by the finished stream\n");
        return 1;
    }

    const SOutcome idle = Play(*assets, level, kid, CDemo(plan.seed), plan.ticks);
    std::printf("  no input: %s\n", Describe(idle).c_str());
    if (idle.end == SOutcome::kComplete) status = 1;

    if (!quiet) {
        int smallest = kSlackCap;
        for (size_t i = 0; i < plan.actions.size(); ++i) {
            int reach[2] = {0, 0};  // earlier, later
            for (int side = 0; side < 2; ++side) {
                for (int d = 1; d <= kSlackCap; ++d) {
                    std::vector<SAction> moved = plan.actions;
                    moved[i].tick += side ? d : -d;
                    if (!Wins(*assets, level, kid, plan.seed, moved, plan.ticks)) break;
                    reach[side] = d;
                }
            }
            smallest = std::min(smallest, std::min(reach[0], reach[1]));
            std::printf("  slack of \"%s\": earlier %d%s, later %d%s\n", plan.actions[i].text.c_str(), reach[0],
                        reach[0] == kSlackCap ? "+" : "", reach[1], reach[1] == kSlackCap ? "+" : "");
        }
        std::printf("  smallest slack %d%s\n", smallest, smallest == kSlackCap ? "+" : "");
        if (smallest < 25) status = 1;

        if (DrawsRandomNumbers(*assets, level, kid)) {
            int won = 0;
            for (uint32_t seed = 1; seed <= 10; ++seed)
                won += Wins(*assets, level, kid, seed, plan.actions, plan.ticks);
            std::printf("  random draws: the plan wins under %d of seeds 1..10\n", won);
            if (won < 10) status = 1;
        } else {
            std::printf("  no random draws decide the play\n");
        }
    }

    if (!out.empty()) {
        Norv::CDiskFile file(Norv::CString(out.c_str()), Norv::kModeWriteNew);
        const bool written = archive ? WriteDemoArchive(file, level, demo) : demo.Write(file);
        if (!written) Fail("cannot write " + out);
        std::printf("  wrote %s\n", out.c_str());
    }
    return status;
}

int PlayFile(const std::vector<std::string>& args, const std::string& assetsDir, bool kid) {
    if (args.size() != 2) Fail("play needs LEVEL and DEMO");
    const std::string level = ReadText(args[0]);
    auto assets = LoadAssets(assetsDir);
    CDemo demo;
    Norv::CString archived;
    bool hasLevel = false;
    if (!ReadAnyDemo(std::make_unique<Norv::CDiskFile>(Norv::CString(args[1].c_str()), Norv::kModeRead), demo, archived,
                     hasLevel))
        Fail("cannot read the demo " + args[1]);
    const SOutcome o = Play(*assets, hasLevel ? std::string(archived.View()) : level, kid, demo, 30000);
    std::printf("%s\n", Describe(o).c_str());
    return o.end == SOutcome::kComplete ? 0 : 1;
}

// The board as text, one character a cell in the pictures' legend, balls as their
// directions' letters (U R D L, lower case while waiting).
void PrintBoard(CSimulation& sim) {
    static const char kTypes[] = ".##ab\\/CKRXp+-?><^vTESWMIFLG";
    std::vector<std::string> rows(kGridHeight, std::string(kGridWidth, '.'));
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x) {
            const int t = sim.GetCellType(x, y);
            rows[y][x] = t == CCell::kFixedMirrorB ? '/' : t == CCell::kFixedMirrorA ? '\\' : kTypes[t];
        }
    for (const auto& b : sim.GetBallStates()) {
        const int cx = static_cast<int>(b.x) / 20, cy = static_cast<int>(b.y) / 20;
        if (cx >= 0 && cx < kGridWidth && cy >= 0 && cy < kGridHeight)
            rows[cy][cx] = b.direction > 3 ? '*' : (b.suspended ? "urdl" : "URDL")[b.direction];
    }
    for (const auto& r : rows) std::printf("  %s\n", r.c_str());
}

int Show(const std::vector<std::string>& args, const std::string& assetsDir, bool kid, int every) {
    if (args.size() != 2) Fail("show needs LEVEL and PLAN");
    const std::string level = ReadText(args[0]);
    const SPlan plan = ReadPlan(args[1]);
    auto assets = LoadAssets(assetsDir);
    std::vector<SAction> clicks;
    if (!Clicks(plan.actions, clicks)) Fail("the plan's clicks overlap");
    CSimulation sim(assets->tiles, assets->game);
    sim.SetKidMode(kid);
    sim.SetRecordSounds(false);
    if (!sim.LoadLevel(level)) Fail("the level does not load");
    sim.PlayDemo(BuildDemo(plan.seed, clicks, clicks.empty() ? 1 : static_cast<uint32_t>(clicks.back().tick)));
    bool going = true;
    while (going && sim.GetTick() < plan.ticks) {
        going = sim.Tick();
        if (!going || sim.GetTick() % static_cast<uint32_t>(every) == 0) {
            std::printf("tick %u: pills %d, score %d, balls %zu, events %zu%s%s\n", sim.GetTick(),
                        sim.GetPillsRemaining(), sim.GetScore(), sim.GetBallStates().size(), sim.GetPendingEvents(),
                        sim.GetCompleteShownTick() ? ", complete" : "", sim.GetLifeLostTick() ? ", life lost" : "");
            PrintBoard(sim);
        }
    }
    return 0;
}

// The level as the game draws it (background, tiles, ice, balls) at a tick of the plan,
// saved as a BMP for review.
int Picture(const std::vector<std::string>& args, const std::string& assetsDir, bool kid, uint32_t at,
            const std::string& backgroundPath) {
    if (args.size() != 3) Fail("picture needs LEVEL, PLAN and OUT.bmp");
    const std::string level = ReadText(args[0]);
    const SPlan plan = ReadPlan(args[1]);
    Norv::CDiskDrive drive(Norv::CString(assetsDir.c_str()));
    CSpriteFolder tiles, game;
    if (tiles.LoadFolder(drive, "/gamemode/tile sprites") < 20 || game.LoadFolder(drive, "/gamemode/sprites") < 10)
        Fail("no generated sprites under " + assetsDir);
    SLevelBackground background;
    {
        std::unique_ptr<Norv::CFile> file =
            backgroundPath.empty()
                ? drive.OpenFile("/gamemode/background1.png", Norv::kModeRead)
                : std::make_unique<Norv::CDiskFile>(Norv::CString(backgroundPath.c_str()), Norv::kModeRead);
        if (!LoadLevelBackground(*file, background)) Fail("cannot load the background");
    }
    std::vector<SAction> clicks;
    if (!Clicks(plan.actions, clicks)) Fail("the plan's clicks overlap");
    CSimulation sim(tiles, game);
    sim.SetKidMode(kid);
    if (!sim.LoadLevel(level)) Fail("the level does not load");
    sim.PlayDemo(BuildDemo(plan.seed, clicks, clicks.empty() ? 1 : static_cast<uint32_t>(clicks.back().tick)));
    sim.Run(at);
    sim.GetLevel().SetBackground(&background);
    Norv::CImage frame(640, 480, Norv::BGRA_8888);
    CFrameCanvas canvas(frame);
    sim.GetLevel().DrawTiles(canvas);
    sim.GetLevel().DrawIce(canvas);
    sim.GetLevel().GetBalls().Draw(canvas);
    Norv::CDiskFile out(Norv::CString(args[2].c_str()), Norv::kModeWriteNew);
    if (!frame.Save(out)) Fail("cannot write " + args[2]);
    return 0;
}

// ---------------------------------------------------------------- solving

struct SMove {
    int x, y, kind;  // kind 0 A, 1 B, 2 remove
    bool operator<(const SMove& o) const { return std::tie(x, y, kind) < std::tie(o.x, o.y, o.kind); }
};

struct SSolver {
    const SAssets& assets;
    std::string level;
    bool kid;
    uint32_t ticks;
    int depth;
    std::vector<std::vector<SMove>> solutions;
    size_t runs = 0;

    // Plays the level with the moves made before the first tick; true when it is won.
    // Fills `cells` with the cells balls passed that a move could change.
    bool Run(const std::vector<SMove>& moves, std::set<std::pair<int, int>>& cells) {
        ++runs;
        CSimulation sim(assets.tiles, assets.game);
        sim.SetRecordSounds(false);
        sim.SetKidMode(kid);
        sim.LoadLevel(level);
        for (const SMove& m : moves) {
            if (m.kind == 2)
                sim.GetLevel().RemoveMirror(m.x, m.y);
            else
                sim.GetLevel().PlaceMirror(m.x, m.y, m.kind);
        }
        for (uint32_t t = 0; t < ticks; ++t) {
            const bool going = sim.Tick();
            for (const auto& b : sim.GetBallStates()) {
                const int cx = static_cast<int>(b.x) / 20, cy = static_cast<int>(b.y) / 20;
                const CCell::EController type = sim.GetCellType(cx, cy);
                if (type == CCell::kBlank || type == CCell::kMirrorA || type == CCell::kMirrorB) cells.insert({cx, cy});
            }
            if (!going) break;
        }
        return sim.GetCompleteTick() != 0;
    }

    void Search(std::vector<SMove>& moves) {
        std::set<std::pair<int, int>> cells;
        if (Run(moves, cells)) {
            solutions.push_back(moves);
            return;
        }
        if (static_cast<int>(moves.size()) >= depth) return;
        for (const auto& [x, y] : cells) {
            bool used = false;
            for (const SMove& m : moves) used = used || (m.x == x && m.y == y);
            if (used) continue;
            for (int kind = 0; kind < 3; ++kind) {
                SMove m{x, y, kind};
                // Moves are tried in one order only, so each set of cells is searched once.
                if (!moves.empty() && !(moves.back() < m)) continue;
                moves.push_back(m);
                Search(moves);
                moves.pop_back();
            }
        }
    }
};

int Solve(const std::vector<std::string>& args, const std::string& assetsDir, bool kid, int depth, uint32_t ticks) {
    if (args.size() != 1) Fail("solve needs LEVEL");
    auto assets = LoadAssets(assetsDir);
    SSolver solver{*assets, ReadText(args[0]), kid, ticks, depth, {}, 0};
    std::printf("%s (%s)\n", args[0].c_str(), kid ? "kid" : "normal");
    for (int d = 0; d <= depth; ++d) {
        solver.depth = d;
        solver.solutions.clear();
        std::vector<SMove> moves;
        solver.Search(moves);
        // Only the solutions of exactly d moves are new at this depth.
        size_t exact = 0;
        for (const auto& s : solver.solutions) exact += static_cast<int>(s.size()) == d;
        std::printf("  %d moves: %zu solutions (%zu runs so far)\n", d, exact, solver.runs);
        if (exact) {
            for (const auto& s : solver.solutions) {
                if (static_cast<int>(s.size()) != d) continue;
                std::printf("   ");
                for (const SMove& m : s)
                    std::printf(" %s(%d,%d)", m.kind == 2 ? "remove" : m.kind ? "b" : "a", m.x, m.y);
                std::printf("\n");
                if (--exact == 0 || &s - &solver.solutions[0] > 20) break;
            }
            break;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string assets, out, background;
    bool kid = false, archive = false, quiet = false;
    int depth = 2, every = 100;
    uint32_t ticks = 6000;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--assets")
            assets = value();
        else if (a == "--out")
            out = value();
        else if (a == "--background")
            background = value();
        else if (a == "--kid")
            kid = true;
        else if (a == "--archive")
            archive = true;
        else if (a == "--quiet")
            quiet = true;
        else if (a == "--depth")
            depth = std::atoi(value().c_str());
        else if (a == "--every")
            every = std::max(1, std::atoi(value().c_str()));
        else if (a == "--ticks")
            ticks = static_cast<uint32_t>(std::atoi(value().c_str()));
        else
            args.push_back(a);
    }
    if (args.empty() || assets.empty()) Fail("usage: levelproof prove|play|solve ... --assets DIR (see the source)");
    // The log goes to standard error, so a level's own complaints show.
    static CStdErrLog log;
    log.SetLineBreak(Norv::kLineBreakLF);
    Norv::SetLog(&log);
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "prove") return Prove(args, assets, kid, out, archive, quiet);
    if (command == "play") return PlayFile(args, assets, kid);
    if (command == "solve") return Solve(args, assets, kid, depth, ticks);
    if (command == "show") return Show(args, assets, kid, every);
    if (command == "picture") return Picture(args, assets, kid, ticks, background);
    Fail("unknown command " + command);
}
