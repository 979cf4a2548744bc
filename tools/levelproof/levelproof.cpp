// levelproof: makes and measures the proofs of the shipped levels. A proof is a demo
// stream that wins its level when played through the same simulation the game runs; the
// tool builds it from a plan of timed actions (plan.h: "at tick 120 place a at 5,7"),
// with the pointer gliding between them so a tutorial's demonstration can be followed by
// eye, and checks that it wins, that the level is not won without input, how far each
// action may move in time (its slack) and, when the level draws random numbers, that the
// plan wins under other seeds too. It also searches for the fewest mirror placements that
// win a level and counts the ways, to see whether a level is as hard as its place in the
// pack says, and prints those figures for whole packs.
//
//   levelproof prove LEVEL PLAN --assets DIR [--kid] [--out DEMO] [--archive] [--quiet]
//   levelproof play LEVEL DEMO --assets DIR [--kid]
//   levelproof solve LEVEL --assets DIR [--kid] [--depth N] [--ticks T] [--budget RUNS]
//   levelproof report FOLDER --assets DIR [--sources DIR] [--kid] [--depth N] [--budget RUNS]
//   levelproof show LEVEL PLAN --assets DIR [--kid] [--every N]   (the board every N ticks)
//   levelproof picture LEVEL PLAN OUT.bmp --assets DIR [--ticks T] [--background PNG]
//   levelproof convert PICTURE OUT.bzlevel                          (picture.h)
//   levelproof archive LEVEL DEMO OUT.bzdemo      (a level and its proof as one demo archive)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/image.h"
#include "foundation/output_stream.h"
#include "picture.h"
#include "plan.h"
#include "puzzle/demo.h"
#include "puzzle/level_background.h"
#include "puzzle/pack.h"
#include "puzzle/simulation.h"
#include "scene/graphics_adapters.h"
#include "scene/headless_sprites.h"

using namespace Bounzel;

namespace {

namespace fs = std::filesystem;

constexpr int kSlackCap = 150;        // slack is measured up to this many ticks each way
constexpr int kSlackNeeded = 25;      // the least slack a shipped proof may have
constexpr uint32_t kIdleTicks = 30000;  // a level must not be won in this long without input
constexpr int kSeedsTried = 10;
constexpr int kLatePackLevel = 6;     // from this level on, one placement is too easy
constexpr size_t kManySolutions = 200;  // this many ways to win is too easy anywhere

struct SOutcome {
    enum EEnd { kComplete, kLifeLost, kRunning } end = kRunning;
    uint32_t tick = 0;
    int pills = 0, score = 0;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "levelproof: %s\n", message.c_str());
    std::exit(2);
}

bool TryReadText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

std::string ReadText(const std::string& path) {
    std::string text;
    if (!TryReadText(path, text)) Fail("cannot read " + path);
    return text;
}

SPlan ReadPlan(const std::string& path) {
    SPlan plan;
    std::string error;
    if (!ParsePlan(ReadText(path), plan, error)) Fail(path + ": " + error);
    return plan;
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

// The level's outcome when the plan's actions (moved or not) are played with that seed;
// the stream ends with the last click, as only the clicks matter to the outcome.
SOutcome PlayActions(const SAssets& assets, const std::string& level, bool kid, uint32_t seed, const SPlan& plan,
                     const std::vector<SPlanAction>& actions) {
    std::vector<SPlanAction> clicks;
    if (!PlanClicks(actions, clicks)) return SOutcome{};
    const uint32_t length = clicks.empty() ? 1 : static_cast<uint32_t>(clicks.back().tick);
    return Play(assets, level, kid, BuildPlanDemo(seed, clicks, length, plan.glide, plan.rest), plan.ticks);
}

bool Wins(const SAssets& assets, const std::string& level, bool kid, uint32_t seed, const SPlan& plan,
          const std::vector<SPlanAction>& actions) {
    return PlayActions(assets, level, kid, seed, plan, actions).end == SOutcome::kComplete;
}

// How far each action may move, earlier and later, one at a time, with the level still
// won; capped at kSlackCap.
struct SSlack {
    std::vector<std::pair<int, int>> reach;  // per action: earlier, later
    int smallest = kSlackCap;
};

SSlack MeasureSlack(const SAssets& assets, const std::string& level, bool kid, const SPlan& plan) {
    SSlack slack;
    for (size_t i = 0; i < plan.actions.size(); ++i) {
        int reach[2] = {0, 0};
        for (int side = 0; side < 2; ++side) {
            for (int d = 1; d <= kSlackCap; ++d) {
                std::vector<SPlanAction> moved = plan.actions;
                moved[i].tick += side ? d : -d;
                if (!Wins(assets, level, kid, plan.seed, plan, moved)) break;
                reach[side] = d;
            }
        }
        slack.reach.push_back({reach[0], reach[1]});
        slack.smallest = std::min(slack.smallest, std::min(reach[0], reach[1]));
    }
    return slack;
}

int SeedsWon(const SAssets& assets, const std::string& level, bool kid, const SPlan& plan) {
    int won = 0;
    for (uint32_t seed = 1; seed <= static_cast<uint32_t>(kSeedsTried); ++seed)
        won += Wins(assets, level, kid, seed, plan, plan.actions);
    return won;
}

std::string SlackText(int ticks) { return std::to_string(ticks) + (ticks >= kSlackCap ? "+" : ""); }

int Prove(const std::vector<std::string>& args, const std::string& assetsDir, bool kid, const std::string& out,
          bool archive, bool quiet) {
    if (args.size() != 2) Fail("prove needs LEVEL and PLAN");
    const std::string level = ReadText(args[0]);
    const SPlan plan = ReadPlan(args[1]);
    auto assets = LoadAssets(assetsDir);
    std::printf("%s (%s)\n", args[0].c_str(), kid ? "kid" : "normal");

    std::vector<SPlanAction> clicks;
    if (!PlanClicks(plan.actions, clicks))
        Fail("the plan's clicks overlap (a switch needs " + std::to_string(SPlan::kSwitchLead) +
             " ticks before its mirror)");
    // Play the clicks, then make the stream as long as the game would have recorded it:
    // to the tick in which the level-complete message arrives.
    const SOutcome first = PlayActions(*assets, level, kid, plan.seed, plan, plan.actions);
    int status = 0;
    if (first.end != SOutcome::kComplete) {
        std::printf("  NOT WON: %s\n", Describe(first).c_str());
        return 1;
    }
    const CDemo demo = BuildPlanDemo(plan.seed, clicks, first.tick, plan.glide, plan.rest);
    const SOutcome proof = Play(*assets, level, kid, demo, plan.ticks);
    std::printf("  %s, %zu records\n", Describe(proof).c_str(), demo.GetCount());
    if (proof.end != SOutcome::kComplete || proof.tick != first.tick) {
        std::printf("  NOT WON by the finished stream\n");
        return 1;
    }

    const SOutcome idle = Play(*assets, level, kid, CDemo(plan.seed), kIdleTicks);
    std::printf("  no input: %s\n", Describe(idle).c_str());
    if (idle.end == SOutcome::kComplete) status = 1;

    if (!quiet) {
        const SSlack slack = MeasureSlack(*assets, level, kid, plan);
        for (size_t i = 0; i < plan.actions.size(); ++i)
            std::printf("  slack of \"%s\": earlier %s, later %s\n", plan.actions[i].text.c_str(),
                        SlackText(slack.reach[i].first).c_str(), SlackText(slack.reach[i].second).c_str());
        std::printf("  smallest slack %s\n", SlackText(slack.smallest).c_str());
        if (slack.smallest < kSlackNeeded) status = 1;

        if (DrawsRandomNumbers(*assets, level, kid)) {
            const int won = SeedsWon(*assets, level, kid, plan);
            std::printf("  random draws: the plan wins under %d of seeds 1..%d\n", won, kSeedsTried);
            if (won < kSeedsTried) status = 1;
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

// Reads a demo file, a plain stream or an archive; an archive's own level replaces level.
CDemo ReadDemoFile(const std::string& path, std::string& level) {
    CDemo demo;
    Norv::CString archived;
    bool hasLevel = false;
    if (!ReadAnyDemo(std::make_unique<Norv::CDiskFile>(Norv::CString(path.c_str()), Norv::kModeRead), demo, archived,
                     hasLevel))
        Fail("cannot read the demo " + path);
    if (hasLevel) level = std::string(archived.View());
    return demo;
}

int PlayFile(const std::vector<std::string>& args, const std::string& assetsDir, bool kid) {
    if (args.size() != 2) Fail("play needs LEVEL and DEMO");
    std::string level = ReadText(args[0]);
    auto assets = LoadAssets(assetsDir);
    const CDemo demo = ReadDemoFile(args[1], level);
    const SOutcome o = Play(*assets, level, kid, demo, kIdleTicks);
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

CDemo PlanDemo(const SPlan& plan) {
    std::vector<SPlanAction> clicks;
    if (!PlanClicks(plan.actions, clicks)) Fail("the plan's clicks overlap");
    return BuildPlanDemo(plan.seed, clicks, clicks.empty() ? 1 : static_cast<uint32_t>(clicks.back().tick),
                         plan.glide, plan.rest);
}

int Show(const std::vector<std::string>& args, const std::string& assetsDir, bool kid, int every) {
    if (args.size() != 2) Fail("show needs LEVEL and PLAN");
    const std::string level = ReadText(args[0]);
    const SPlan plan = ReadPlan(args[1]);
    auto assets = LoadAssets(assetsDir);
    CSimulation sim(assets->tiles, assets->game);
    sim.SetKidMode(kid);
    sim.SetRecordSounds(false);
    if (!sim.LoadLevel(level)) Fail("the level does not load");
    sim.PlayDemo(PlanDemo(plan));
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
    CSimulation sim(tiles, game);
    sim.SetKidMode(kid);
    if (!sim.LoadLevel(level)) Fail("the level does not load");
    sim.PlayDemo(PlanDemo(plan));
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

// A level and a plain demo stream made into the archive the game shows ("bounzel
// OUT.bzdemo"), so a proof can be watched as the player would see it.
int Archive(const std::vector<std::string>& args) {
    if (args.size() != 3) Fail("archive needs LEVEL, DEMO and OUT");
    std::string level = ReadText(args[0]);
    const CDemo demo = ReadDemoFile(args[1], level);
    Norv::CDiskFile file(Norv::CString(args[2].c_str()), Norv::kModeWriteNew);
    if (!WriteDemoArchive(file, level, demo)) Fail("cannot write " + args[2]);
    return 0;
}

int Convert(const std::vector<std::string>& args) {
    if (args.size() != 2) Fail("convert needs PICTURE and OUT.bzlevel");
    std::string level, error;
    if (!ConvertPicture(ReadText(args[0]), level, error)) Fail(args[0] + ": " + error);
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    if (!(out << level) || !out.flush()) Fail("cannot write " + args[1]);
    return 0;
}

// ---------------------------------------------------------------- solving

// One move of the search: a mirror placed (kind 0 a, 1 b) or removed (kind 2) on a cell
// at a tick.
struct SMove {
    int tick, x, y, kind;
};

std::string MoveText(const SMove& m) {
    SPlanAction a;
    a.tick = m.tick;
    a.action = m.kind == 2 ? SDemoRecord::kRemove : SDemoRecord::kPlace;
    a.kind = m.kind == 2 ? -1 : m.kind;
    a.x = m.x;
    a.y = m.y;
    return a.Describe();
}

// Searches the moves that win a level, in time order. A move can only matter when a ball
// next comes by its cell, so the search plays the level with the moves so far, notes when
// a ball enters each cell that a mirror could go on or come off (blank cells and the
// player's mirrors), and tries each move half-way between the ball's previous visit (or
// the last move) and that one. Of the later visits of a cell only those with a new way in
// are tried, since a mirror answers to the direction the ball comes from.
class CSolver {
public:
    CSolver(const SAssets& assets, std::string level, bool kid, uint32_t ticks, size_t budget)
        : m_assets(assets), m_level(std::move(level)), m_kid(kid), m_ticks(ticks), m_budget(budget) {}

    struct SResult {
        int fewest = -1;           // the fewest moves that won; -1 when none was found
        size_t solutions = 0;      // distinct sets of (kind, cell) of that many moves
        bool exhausted = false;    // the budget of runs ran out before the search ended
        int cleared = -1;          // the most moves searched through without a win
        std::vector<std::vector<SMove>> examples;
        size_t runs = 0;
    };

    SResult Solve(int depth) {
        SResult result;
        for (int d = 0; d <= depth && !result.exhausted; ++d) {
            m_depth = d;
            m_found.clear();
            m_examples.clear();
            std::vector<SMove> moves;
            Search(moves, result);
            if (!m_found.empty()) {
                result.fewest = d;
                result.solutions = m_found.size();
                result.examples = m_examples;
                break;
            }
            if (!result.exhausted) result.cleared = d;
        }
        result.runs = m_runs;
        return result;
    }

private:
    struct SVisit {
        int enter, after;  // the tick a ball enters; the earliest tick a move may come
        int x, y;
        CCell::EController type;
    };

    // Plays the moves; true when the level is won. Fills `visits` with the visits worth a
    // move after the last one.
    bool Run(const std::vector<SMove>& moves, std::vector<SVisit>& visits) {
        ++m_runs;
        CSimulation sim(m_assets.tiles, m_assets.game);
        sim.SetRecordSounds(false);
        sim.SetKidMode(m_kid);
        sim.LoadLevel(m_level);
        for (const SMove& m : moves) {
            if (m.kind == 2)
                sim.Schedule(static_cast<uint32_t>(m.tick), CSimulation::kRemove, m.x, m.y);
            else
                sim.SchedulePlace(static_cast<uint32_t>(m.tick), m.x, m.y, m.kind);
        }
        const int last = moves.empty() ? 0 : moves.back().tick;
        std::vector<int> lastSeen(kCellCount, -1);
        std::vector<uint8_t> ways(kCellCount, 0);  // the directions already tried, as bits
        std::vector<int> tried(kCellCount, 0);
        for (uint32_t t = 1; t <= m_ticks; ++t) {
            const bool going = sim.Tick();
            if (sim.GetCompleteTick()) return true;
            const int now = static_cast<int>(t);
            for (const auto& b : sim.GetBallStates()) {
                if (b.direction > 3) continue;
                const int cx = static_cast<int>(b.x) / kCellSize, cy = static_cast<int>(b.y) / kCellSize;
                if (cx < 0 || cx >= kGridWidth || cy < 0 || cy >= kGridHeight) continue;
                const int i = cy * kGridWidth + cx;
                const int previous = lastSeen[i];
                lastSeen[i] = now;
                if (previous >= now - 1) continue;  // the same visit goes on
                const CCell::EController type = sim.GetCellType(cx, cy);
                if (type != CCell::kBlank && type != CCell::kMirrorA && type != CCell::kMirrorB) continue;
                const int after = std::max(previous, last) + 1;
                const uint8_t way = static_cast<uint8_t>(1u << b.direction);
                if (now - after < 2 || (ways[i] & way) || tried[i] >= 3) continue;
                ways[i] |= way;
                ++tried[i];
                visits.push_back({now, after, cx, cy, type});
            }
            if (!going) break;
        }
        return false;
    }

    void Search(std::vector<SMove>& moves, SResult& result) {
        if (m_runs >= m_budget) {
            result.exhausted = true;
            return;
        }
        std::vector<SVisit> visits;
        if (Run(moves, visits)) {
            if (static_cast<int>(moves.size()) == m_depth) Record(moves);
            return;
        }
        if (static_cast<int>(moves.size()) >= m_depth) return;
        // Sooner visits first: they are the moves a player sees first.
        std::stable_sort(visits.begin(), visits.end(), [](const SVisit& l, const SVisit& r) { return l.enter < r.enter; });
        for (const SVisit& v : visits) {
            for (int kind = 0; kind < 3; ++kind) {
                // A blank cell takes a mirror; a mirror turns into the other kind or goes.
                if (v.type == CCell::kBlank ? kind == 2
                                            : kind == (v.type == CCell::kMirrorA ? 0 : 1))
                    continue;
                moves.push_back({(v.after + v.enter) / 2, v.x, v.y, kind});
                Search(moves, result);
                moves.pop_back();
                if (result.exhausted) return;
            }
        }
    }

    void Record(const std::vector<SMove>& moves) {
        std::vector<std::tuple<int, int, int>> key;
        for (const SMove& m : moves) key.emplace_back(m.x, m.y, m.kind);
        std::sort(key.begin(), key.end());
        if (m_found.insert(key).second && m_examples.size() < 20) m_examples.push_back(moves);
    }

    const SAssets& m_assets;
    std::string m_level;
    bool m_kid;
    uint32_t m_ticks;
    size_t m_budget;
    size_t m_runs = 0;
    int m_depth = 0;
    std::set<std::vector<std::tuple<int, int, int>>> m_found;
    std::vector<std::vector<SMove>> m_examples;
};

std::string FewestText(const CSolver::SResult& r) {
    if (r.fewest >= 0) return std::to_string(r.fewest);
    return r.cleared >= 0 ? "> " + std::to_string(r.cleared) : "?";
}

int Solve(const std::vector<std::string>& args, const std::string& assetsDir, bool kid, int depth, uint32_t ticks,
          size_t budget) {
    if (args.size() != 1) Fail("solve needs LEVEL");
    auto assets = LoadAssets(assetsDir);
    std::printf("%s (%s)\n", args[0].c_str(), kid ? "kid" : "normal");
    CSolver solver(*assets, ReadText(args[0]), kid, ticks, budget);
    const CSolver::SResult r = solver.Solve(depth);
    std::printf("  fewest placements: %s; solutions found: %zu%s (%zu runs)\n", FewestText(r).c_str(),
                r.solutions, r.exhausted ? ", budget ran out" : "", r.runs);
    for (const auto& s : r.examples) {
        std::printf("   ");
        for (size_t i = 0; i < s.size(); ++i) std::printf("%s%s", i ? "; " : " ", MoveText(s[i]).c_str());
        std::printf("\n");
    }
    return 0;
}

// ---------------------------------------------------------------- report

// The actions of a demo stream, read back as a plan: each click on the cell under the
// pointer; a switch right before a place becomes that place's kind, as a plan writes it.
SPlan PlanOfDemo(const CDemo& demo) {
    SPlan plan;
    plan.seed = demo.GetSeed();
    int kind = 0, tick = 0;
    std::vector<SPlanAction> raw;
    for (const SDemoRecord& r : demo.GetRecords()) {
        ++tick;
        if (r.action == SDemoRecord::kNone) continue;
        SPlanAction a;
        a.tick = tick;
        a.action = r.action;
        a.x = r.x / kCellSize;
        a.y = r.y / kCellSize;
        if (r.action == SDemoRecord::kSwitch) kind = 1 - kind;
        if (r.action == SDemoRecord::kPlace) {
            a.kind = kind;
            if (!raw.empty() && raw.back().action == SDemoRecord::kSwitch) raw.pop_back();
        }
        raw.push_back(a);
    }
    for (SPlanAction& a : raw) a.text = a.Describe();
    plan.actions = raw;
    return plan;
}

struct SLevelFigures {
    std::string title, fewest, solutions, proof, slack, seeds, flags;
};

std::string TitleOf(const SAssets& assets, const std::string& level) {
    CSimulation sim(assets.tiles, assets.game);
    if (!sim.LoadLevel(level)) return "(does not load)";
    return sim.GetLevel().GetProperty("title").ToStdString();
}

// Every pack under FOLDER (or FOLDER itself when it is a pack), a line a level: its title,
// the fewest placements the search found and the ways it found, the proof's length, its
// smallest slack and the seeds of ten it wins under, and a flag where a figure says the
// level is too easy for its place.
int Report(const std::vector<std::string>& args, const std::string& assetsDir, bool kid, int depth, uint32_t ticks,
           size_t budget, std::string sources) {
    if (args.size() != 1) Fail("report needs the folder of the packs (or of one pack)");
    fs::path folder = fs::path(args[0]).lexically_normal();
    if (folder.filename().empty()) folder = folder.parent_path();
    if (!fs::is_directory(folder)) Fail(args[0] + " is not a folder");
    const bool onePack = fs::exists(folder / CPack::kConfigName);
    const fs::path parent = onePack ? folder.parent_path() : folder;
    if (sources.empty() && fs::is_directory(parent / ".." / ".." / "tools" / "levelproof" / "levels"))
        sources = (parent / ".." / ".." / "tools" / "levelproof" / "levels").lexically_normal().string();
    auto assets = LoadAssets(assetsDir);

    Norv::CDiskDrive drive(Norv::CString((parent.string() + "/").c_str()));
    std::vector<Norv::CString> names;
    if (onePack)
        names.push_back(Norv::CString(folder.filename().string().c_str()));
    else
        names = ListPacks(drive, true);
    std::printf("%s play; search to %d placements within %zu runs a level; plans from %s\n", kid ? "kid" : "normal",
                depth, budget, sources.empty() ? "the proofs' streams" : sources.c_str());
    int status = 0;
    for (const Norv::CString& name : names) {
        CPack pack;
        if (!pack.Load(drive, name.View())) {
            std::printf("\n%s: not a level pack\n", name.c_str());
            status = 1;
            continue;
        }
        std::printf("\n%s%s\n", name.c_str(), pack.IsTutorial() ? " (tutorial)" : "");
        std::printf("  %-2s %-26s %6s %9s %6s %6s %6s  %s\n", "#", "title", "fewest", "solutions", "proof", "slack",
                    "seeds", "flags");
        for (int i = 0; i < pack.GetLevelCount(); ++i) {
            const std::string file = pack.GetLevelFiles()[static_cast<size_t>(i)].ToStdString();
            const std::string stem = CPack::StemOf(file).ToStdString();
            std::string level;
            if (!TryReadText((parent / pack.GetLevelPath(i).ToStdString().substr(1)).string(), level)) {
                std::printf("  %-2d %s: cannot be read\n", i + 1, file.c_str());
                status = 1;
                continue;
            }
            SLevelFigures f;
            f.title = TitleOf(*assets, level);
            CSolver solver(*assets, level, kid, ticks, budget);
            const CSolver::SResult r = solver.Solve(depth);
            f.fewest = FewestText(r);
            f.solutions = std::to_string(r.solutions) + (r.exhausted && r.fewest >= 0 ? "+" : "");

            // The proof: its plan when the sources have one, else the clicks of its stream.
            SPlan plan;
            bool havePlan = false;
            const std::string planPath =
                sources.empty() ? std::string()
                                : sources + "/" + name.ToStdString() + "/" + stem + (kid ? ".kid.plan" : ".plan");
            std::string planText, error;
            if (!planPath.empty() && (TryReadText(planPath, planText) ||
                                      (kid && TryReadText(sources + "/" + name.ToStdString() + "/" + stem + ".plan",
                                                          planText)))) {
                havePlan = ParsePlan(planText, plan, error);
            }
            if (!havePlan) {
                const Norv::CString proofPath =
                    pack.IsTutorial() && !kid ? pack.GetDemoPath(i) : pack.GetProofPath(i, kid);
                CDemo demo;
                Norv::CString archived;
                bool hasLevel = false;
                if (ReadAnyDemo(std::make_unique<Norv::CDiskFile>(
                                    Norv::CString((parent / proofPath.ToStdString().substr(1)).string().c_str()),
                                    Norv::kModeRead),
                                demo, archived, hasLevel)) {
                    plan = PlanOfDemo(demo);
                    havePlan = true;
                }
            }
            if (havePlan) {
                const SOutcome proof = PlayActions(*assets, level, kid, plan.seed, plan, plan.actions);
                if (proof.end == SOutcome::kComplete) {
                    f.proof = std::to_string(proof.tick);
                    const int smallest = MeasureSlack(*assets, level, kid, plan).smallest;
                    f.slack = SlackText(smallest);
                    f.seeds = std::to_string(SeedsWon(*assets, level, kid, plan)) + "/" + std::to_string(kSeedsTried);
                    if (smallest < kSlackNeeded) f.flags += " little-slack";
                } else {
                    f.proof = "fails";
                    f.flags += " proof-fails";
                    status = 1;
                }
            } else {
                f.proof = "none";
                f.flags += " no-proof";
                status = 1;
            }
            if (f.slack.empty()) f.slack = f.seeds = "-";
            if (!pack.IsTutorial() && r.fewest == 1 && i + 1 >= kLatePackLevel) f.flags += " one-placement-late";
            if (r.fewest >= 0 && r.solutions >= kManySolutions) f.flags += " many-solutions";
            if (r.fewest == 0) f.flags += " won-without-input";
            std::printf("  %-2d %-26s %6s %9s %6s %6s %6s %s\n", i + 1, f.title.substr(0, 26).c_str(), f.fewest.c_str(),
                        f.solutions.c_str(), f.proof.c_str(), f.slack.c_str(), f.seeds.c_str(), f.flags.c_str());
            std::fflush(stdout);
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string assets, out, background, sources;
    bool kid = false, archive = false, quiet = false;
    int depth = 2, every = 100;
    uint32_t ticks = 6000;
    size_t budget = 20000;
    bool budgetGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail(a + " needs a value");
            return argv[++i];
        };
        auto number = [&](long lowest) -> long {
            const std::string v = value();
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < lowest) Fail(a + " needs a number of at least " + std::to_string(lowest));
            return n;
        };
        if (a == "--assets")
            assets = value();
        else if (a == "--out")
            out = value();
        else if (a == "--background")
            background = value();
        else if (a == "--sources")
            sources = value();
        else if (a == "--kid")
            kid = true;
        else if (a == "--archive")
            archive = true;
        else if (a == "--quiet")
            quiet = true;
        else if (a == "--depth")
            depth = static_cast<int>(number(0));
        else if (a == "--every")
            every = static_cast<int>(number(1));
        else if (a == "--ticks")
            ticks = static_cast<uint32_t>(number(1));
        else if (a == "--budget")
            budget = static_cast<size_t>(number(1)), budgetGiven = true;
        else
            args.push_back(a);
    }
    if (args.empty()) Fail("usage: levelproof prove|play|solve|report|show|picture|convert|archive ... (see the README)");
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "convert") return Convert(args);
    if (command == "archive") return Archive(args);
    if (assets.empty()) Fail(command + " needs --assets DIR (the generated assets, build/game/assets)");
    // The log goes to standard error, so a level's own complaints show.
    static CStdErrLog log;
    log.SetLineBreak(Norv::kLineBreakLF);
    Norv::SetLog(&log);
    if (command == "prove") return Prove(args, assets, kid, out, archive, quiet);
    if (command == "play") return PlayFile(args, assets, kid);
    if (command == "solve") return Solve(args, assets, kid, depth, ticks, budget);
    if (command == "report") return Report(args, assets, kid, depth, ticks, budgetGiven ? budget : 4000, sources);
    if (command == "show") return Show(args, assets, kid, every);
    if (command == "picture") return Picture(args, assets, kid, ticks, background);
    Fail("unknown command " + command);
}
