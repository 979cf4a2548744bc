/*
 * Keeps named sprites that have no pixels, only a config read from text plus a frame count and
 * size, so that levels can be loaded and played without any drawing. Add parses the text into a
 * config and stores a new sprite under the name. AddTile builds that text as a "game" block with a
 * controller keyword and optional points. The two Make functions fill fresh collections with the
 * tile names and the effect names that the level code looks up.
 */
#include "puzzle/headless_sprites.h"

#include "foundation/file.h"
#include "puzzle/cell.h"
#include "puzzle/cell_controller.h"

namespace Bounzel {

IPuzzleSprite* CHeadlessSprites::Find(std::string_view name) const {
    const auto* s = m_sprites.Find(Norv::CString(name));
    return s ? s->get() : nullptr;
}

// Adding a name again replaces the earlier sprite: the unique_ptr in the slot destroys the old
// one.
CHeadlessSprite& CHeadlessSprites::Add(std::string_view name, std::string_view configText, int frames, int width,
                                       int height) {
    Norv::CConfig cfg;
    Norv::CMemFile file("sprite.cfg", configText.data(), configText.size());
    cfg.Read(file);
    auto& slot = m_sprites[Norv::CString(name)];
    slot = std::make_unique<CHeadlessSprite>(cfg, frames, width, height);
    return *slot;
}

// For keyword "pill" and points 50 the text is a "game" block with "controller= pill" and "points=
// 50" on separate lines. Points of 0 leave the points line out, so the reader's own default
// applies.
CHeadlessSprite& CHeadlessSprites::AddTile(std::string_view name, std::string_view keyword, int points, int frames) {
    std::string text = "game=\n{\n\tcontroller= " + std::string(keyword) + "\n";
    if (points) text += "\tpoints= " + std::to_string(points) + "\n";
    text += "}\n";
    return Add(name, text, frames);
}

std::unique_ptr<CHeadlessSprites> CHeadlessSprites::MakeStandardTiles() {
    auto s = std::make_unique<CHeadlessSprites>();
    for (int t = 0; t < CCell::kControllerCount; ++t) {
        const char* keyword = KeywordOf(static_cast<CCell::EController>(t));
        // Controllers with an empty keyword get no tile, and every other tile is named after its
        // own keyword.
        if (*keyword) s->AddTile(keyword, keyword);
    }
    s->AddTile("mirror a", "mirrora", 0, 2);
    s->AddTile("mirror b", "mirrorb", 0, 2);
    s->AddTile("pill50", "pill", 50);
    s->Add("ball", "");
    return s;
}

std::unique_ptr<CHeadlessSprites> CHeadlessSprites::MakeStandardGameSprites() {
    auto s = std::make_unique<CHeadlessSprites>();
    for (const char* name : {"mirror a glow", "mirror b glow", "spark", "flame", "explosion particle",
                             "transporter particle", "slime particle", "particle glow", "flare", "points10",
                             "points50", "extralife", "ball glow", "reticule", "notile", "kid mode", "watch this"})
        s->Add(name, "");
    return s;
}

}  // namespace Bounzel
