// The game mode's speed on a busy level (eight balls round eight loops among every kind
// of tile, with glows, sparks and bursts): a whole frame drawn into the 32-bit screen,
// measured against one copy of the screen made after each frame as the game shows it
// (vs_memcpy = the copy's time over the frame's: 0.25 is a frame that costs four
// copies; frame_us the frame's own time), and the verifier's ticks per second.
//
// The art is the generated asset tree of the staged game folder (build/game/assets).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_clock.h"
#include "app/settings.h"
#include "foundation/image.h"
#include "gamemode/game_mode.h"
#include "gamemode/game_resources.h"
#include "gamemode/verifier.h"

using namespace Bounzel;

namespace {

const char* const kBusyLevel = BOUNZEL_FIXTURES "/levels/busy8.bzlevel";

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

static void BM_WholeFrame(benchmark::State& state) {
    const std::string level = ReadFile(kBusyLevel);
    const std::filesystem::path gameDir = BOUNZEL_GAME_DIR;
    if (level.empty() || !std::filesystem::is_directory(gameDir / "assets")) {
        state.SkipWithError("needs tests/fixtures/levels/busy8.bzlevel and the staged game folder's assets");
        return;
    }
    const auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(gameDir);
    GetStartupConfig().Set("disablearchive", "yes");
    {
        CGame game;
        game.Init();  // the fonts, the pointer
        CGameMode mode;
        mode.SetUserLevelFromMemory("busy8.bzlevel", Norv::CString(level));
        mode.NewGame();
        game.SetMode(&mode);
        game.GetInput().SetMouseSamplePeriod(0.0);
        game.GetInput().SampleMouse(0.0, 305, 205);  // the reticule over a blank cell
        Norv::CImage frame(640, 480, Norv::BGRA_8888);
        // A few seconds of play first, so glows, sparks and particles are about.
        double time = 0.0;
        for (int i = 0; i < 300; ++i) {
            time += CGameClock::kTickLength;
            mode.Tick(time);
            mode.Draw(frame);
        }
        // Each frame as the game draws one at about a hundred frames a second: a tick, then
        // the picture; and, as the game shows each picture, one copy of the whole screen.
        // The picture and the copy are timed, each on its own, under the same conditions.
        std::vector<uint32_t> shown(640 * 480);
        double drawing = 0.0, copying = 0.0;
        for (auto _ : state) {
            time += CGameClock::kTickLength;
            mode.Tick(time);
            const auto start = std::chrono::steady_clock::now();
            mode.Draw(frame);
            benchmark::DoNotOptimize(frame.GetPixels());
            const auto drawn = std::chrono::steady_clock::now();
            std::memcpy(shown.data(), frame.GetPixels(), shown.size() * 4);
            benchmark::DoNotOptimize(shown.data());
            benchmark::ClobberMemory();
            const auto copied = std::chrono::steady_clock::now();
            drawing += std::chrono::duration<double>(drawn - start).count();
            copying += std::chrono::duration<double>(copied - drawn).count();
        }
        state.SetItemsProcessed(state.iterations());
        // The copy's time over the frame's: 0.25 is a frame that costs four screen copies.
        if (drawing > 0.0) state.counters["vs_memcpy"] = copying / drawing;
        state.counters["frame_us"] = 1e6 * drawing / static_cast<double>(std::max<int64_t>(1, state.iterations()));
        game.ClearModes();
    }
    std::filesystem::current_path(oldDir);
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

static void BM_VerifierTicks(benchmark::State& state) {
    const std::string level = ReadFile(kBusyLevel);
    auto resources = LoadVerifierResources(BOUNZEL_GAME_DIR);
    if (level.empty() || !resources) {
        state.SkipWithError("needs tests/fixtures/levels/busy8.bzlevel and the staged game folder's assets");
        return;
    }
    CVerifier verifier(resources);
    const CDemo demo(1);  // no input: the balls go round and round
    int64_t ticks = 0;
    for (auto _ : state) {
        const SVerifyResult result = verifier.Verify("busy8.bzlevel", Norv::CString(level), demo, false, 6000);
        if (result.outcome != SVerifyResult::kRunning) {
            state.SkipWithError("the busy level ended; it should run for ever");
            return;
        }
        ticks += result.tick;
    }
    state.SetItemsProcessed(ticks);
}
BENCHMARK(BM_VerifierTicks)->Unit(benchmark::kMillisecond);

