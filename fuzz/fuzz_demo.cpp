// links: puzzle foundation
// Demos come from the command line (a ".bzdemo" archive with its level) and from level
// packs (plain streams beside tutorial levels). Whatever the bytes, reading must not
// crash, hang or read outside a buffer, and whatever was read must play: the harness
// plays it through the simulation, on the archive's own level when it carries one, else
// on a small level with mirrors, a transporter, a random cell and pills.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/file.h"
#include "puzzle/demo.h"
#include "puzzle/simulation.h"

using namespace Bounzel;

namespace {

const char kLevel[] =
    "properties=\n{\n\ttitle= Fuzz\n}\nmap=\n{\n\trows=\n\t{\n"
    "\t\t#2= \"block,block,block,block,block,block,block,block,block,block,block,block\"\n"
    "\t\t#3= \"block,ball:direction right\nspeed 3,_,_,mirrorb,_,transporter,_,pill,_,_,block\"\n"
    "\t\t#4= \"block,_,_,_,_,random,_,_,_,_,_,block\"\n"
    "\t\t#5= \"block,_,pill,_,mirrora,_,_,transporter,_,ball:suspended yes\ndirection up,_,block\"\n"
    "\t\t#6= \"block,block,block,block,block,block,block,block,block,block,block,block\"\n"
    "\t}\n}\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto file = std::make_unique<Norv::CMemFile>("fuzz.bzdemo", data, size);
    CDemo demo;
    Norv::CString level;
    bool hasLevel = false;
    if (!ReadAnyDemo(std::move(file), demo, level, hasLevel)) return 0;

    CSimulation sim;
    sim.SetRecordSounds(false);
    sim.LoadLevel(hasLevel ? level.View() : std::string_view(kLevel, sizeof(kLevel) - 1));
    sim.PlayDemo(demo);
    // Every record, and a little of the play after the stream ran out.
    const size_t ticks = std::min<size_t>(demo.GetCount() + 200, 4000);
    sim.Run(static_cast<uint32_t>(ticks));
    return 0;
}
