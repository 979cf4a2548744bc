// links: puzzle foundation
// corpus: level
// The level reader alone, over the same corpus as fuzz_level. Playing 2000 ticks of each
// input keeps fuzz_level to a few dozen inputs a second; without the play this one
// covers the reader itself millions of times in a campaign, and one tick shows the
// loaded level can start.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "puzzle/simulation.h"
#include "puzzle/standard_sprites.h"

using namespace Bounzel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The standard sprites never change: made once, they leave each input's time to the
    // reader. The simulation itself is fresh for every input.
    static const auto tiles = MakeStandardTiles();
    static const auto sprites = MakeStandardGameSprites();
    CSimulation sim(*tiles, *sprites);
    sim.SetRecordSounds(false);
    sim.SetKidMode(size > 1 && (data[1] & 1));
    if (sim.LoadLevel(std::string_view(reinterpret_cast<const char*>(data), size))) sim.Run(1);
    return 0;
}
