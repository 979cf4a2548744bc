// How fast the headless simulation plays a busy level: four balls of mixed speeds over
// mirrors, transporters, turners, ice, fire, slime and pills, with every effect entity
// the game would make. One item is one game tick (0.01 s of play).

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "puzzle/simulation.h"

using namespace Bounzel;

static const char* const kBusyLevel = BOUNZEL_FIXTURES "/levels/busy.bzlevel";

// The level's text, or empty when the fixture cannot be read.
static std::string ReadBusyLevel() {
    std::ifstream in(kBusyLevel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A sixty-second level: 6000 ticks.
static void BM_BusyLevelSixtySeconds(benchmark::State& state) {
    const std::string text = ReadBusyLevel();
    // An empty text would load as a blank level that ends at once and measure nothing.
    if (text.empty()) {
        state.SkipWithError((std::string("cannot read ") + kBusyLevel).c_str());
        return;
    }
    int64_t ticks = 0;
    for (auto _ : state) {
        CSimulation sim;
        sim.SetRecordSounds(false);
        sim.SetSeed(42);
        if (!sim.LoadLevel(text)) {
            state.SkipWithError("busy.bzlevel did not load");
            return;
        }
        ticks += sim.Run(6000);
    }
    state.SetItemsProcessed(ticks);
}
BENCHMARK(BM_BusyLevelSixtySeconds)->Unit(benchmark::kMillisecond);
