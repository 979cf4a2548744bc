// links: puzzle foundation
// Level files come from players ("user levels/"). Whatever the bytes, loading must not
// crash, hang or read outside a buffer, and whatever loaded must play: the harness runs
// 2000 ticks of it with a few mirrors placed, as a player would.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "puzzle/simulation.h"

using namespace Bounzel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CSimulation sim;
    sim.SetRecordSounds(false);
    sim.SetSeed(size > 0 ? data[0] : 0);
    sim.SetKidMode(size > 1 && (data[1] & 1));
    sim.LoadLevel(text);
    // A few actions taken from the input's last bytes.
    for (size_t i = 0; i < 8 && i * 3 + 2 < size; ++i) {
        const uint8_t* p = data + size - 3 * (i + 1);
        sim.Schedule(1 + p[0] * 4u, static_cast<CSimulation::EAction>(p[0] & 3), p[1] % 34 - 1, p[2] % 26 - 1);
    }
    sim.Run(2000);
    return 0;
}
