// links: editor puzzle foundation
// The editor opens any file a player hands it, and reads what the game's reader would
// refuse. Whatever the bytes, reading must not crash, hang or read outside a buffer, and
// what was read must survive a save: the written document reads back to the same level.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "editor/level_document.h"
#include "puzzle/standard_sprites.h"

using namespace Bounzel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto tiles = MakeStandardTiles();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CLevelDocument doc;
    std::vector<CLevelDocument::SProblem> problems;
    doc.Read(text, tiles.get(), problems);
    CLevelDocument again;
    std::vector<CLevelDocument::SProblem> more;
    again.Read(doc.Write(), tiles.get(), more);
    if (!(again == doc)) std::abort();
    return 0;
}
