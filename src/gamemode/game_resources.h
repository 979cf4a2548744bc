#pragma once
// CGameResources: what the game mode loads once from the assets drive and keeps while the
// program runs. The tile sprites (the level files name them, and their descriptions say
// which cell behaviour each tile has), the effect and HUD sprites, the game's sound
// effects ("twist", "push", "blockhit", ... from "gamemode/sounds") and the picture the
// "Extra Life! :)" burst is made of.
//
// The same object serves the window and headless play: with pixels the sprites are the
// real ones; without (the verifier, tests) they are known by their descriptions only and
// the sounds stay silent, so a level plays exactly the same way and costs no drawing.

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/containers.h"
#include "foundation/drive.h"
#include "foundation/string.h"
#include "scene/effects.h"
#include "scene/sprite_view.h"

namespace Norv {
class CImage;
}

namespace Bounzel {

class CSound;

class CGameResources {
public:
    static constexpr const char* kTileFolder = "gamemode/tile sprites";
    static constexpr const char* kSpriteFolder = "gamemode/sprites";
    static constexpr const char* kSoundFolder = "gamemode/sounds";
    static constexpr const char* kExtraLifePicture = "gamemode/misc/extralife.png";
    // The editor's catalogue of tiles, written beside them under "maketiles".
    static constexpr const char* kTileCatalogue = "tiles";

    enum EPixels { kWithPixels, kDescriptionsOnly };

    CGameResources();
    // Given collections (tests): no sounds, no extra-life picture unless set.
    CGameResources(std::unique_ptr<ISpriteCollection> tiles, std::unique_ptr<ISpriteCollection> gameSprites);
    ~CGameResources();
    CGameResources(const CGameResources&) = delete;
    CGameResources& operator=(const CGameResources&) = delete;

    // Loads everything from the drive: the two sprite folders (with their pixels or by
    // description), the sounds (only with pixels, and only while sound is on), and the
    // extra-life picture. With makeTiles, writes the tile catalogue into the tile folder.
    // Whatever is missing is logged and stays empty; the game runs on without it.
    void Load(Norv::CDrive& drive, EPixels pixels, bool makeTiles);

    const ISpriteCollection& GetTileSprites() const { return *m_tiles; }
    const ISpriteCollection& GetGameSprites() const { return *m_gameSprites; }
    const SCoverageMap& GetExtraLifePicture() const { return m_extraLife; }
    void SetExtraLifePicture(SCoverageMap map) { m_extraLife = std::move(map); }

    // Plays the named effect panned (-1 left .. 1 right); unknown names are silent.
    void PlaySound(std::string_view name, float pan);
    size_t GetSoundCount() const { return m_sounds.GetSize(); }

    // The catalogue text for the tiles listed: one frame per tile with its name, its
    // behaviour's keyword, its points and its frame count.
    static Norv::CString MakeTileCatalogue(const ISpriteCollection& tiles, const Norv::CArray<Norv::CString>& names);
    // The coverage map of a picture: each pixel's alpha as 0..1.
    static SCoverageMap CoverageOf(const Norv::CImage& picture);

private:
    // The two sprite folders as collections of that kind (with pixels, or descriptions).
    template <class TCollection>
    void LoadCollections(Norv::CDrive& drive);
    void LoadSounds(Norv::CDrive& drive);

    std::unique_ptr<ISpriteCollection> m_tiles;
    std::unique_ptr<ISpriteCollection> m_gameSprites;
    Norv::CHash<Norv::CString, std::unique_ptr<CSound>> m_sounds;
    SCoverageMap m_extraLife;
};

}  // namespace Bounzel
