/*
 * Builds two headless sprite collections whose entries carry names and tile descriptions but no
 * pictures. The tile collection gets one entry per controller keyword, the mirror, pill, block and
 * fixed mirror names, and "ball". The game collection gets the effect and HUD names.
 */
#include "puzzle/standard_sprites.h"

#include "puzzle/cell.h"
#include "puzzle/cell_controller.h"

namespace Bounzel {

std::unique_ptr<CHeadlessSprites> MakeStandardTiles() {
    auto s = std::make_unique<CHeadlessSprites>();
    for (int t = 0; t < CCell::kControllerCount; ++t) {
        const char* keyword = KeywordOf(static_cast<CCell::EController>(t));
        // A controller whose keyword is empty gets no tile.
        if (*keyword) s->AddTile(keyword, keyword);
    }
    s->AddTile("mirror a", "mirrora", 0, 2);
    s->AddTile("mirror b", "mirrorb", 0, 2);
    s->AddTile("pill50", "pill", 50);
    // The names the generated tile set adds, so shipped levels load headless too.
    for (const char* block : {"block1", "block2", "block3", "block4", "block5", "block6"}) s->AddTile(block, "block");
    s->AddTile("fixed mirror a", "fixedmirrora");
    s->AddTile("fixed mirror b", "fixedmirrorb");
    s->Add("ball", "");
    return s;
}

std::unique_ptr<CHeadlessSprites> MakeStandardGameSprites() {
    auto s = std::make_unique<CHeadlessSprites>();
    for (const char* name : {"mirror a glow", "mirror b glow", "spark", "flame", "explosion particle",
                             "transporter particle", "slime particle", "particle glow", "flare", "points10",
                             "points50", "extralife", "ball glow", "reticule", "notile", "kid mode", "watch this"})
        s->Add(name, "");
    return s;
}

}  // namespace Bounzel
