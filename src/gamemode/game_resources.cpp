/*
 * Loads and keeps the game mode's shared resources: the tile and game sprite collections (built
 * with pixels or from descriptions only), the sound effects keyed by name, and the extra-life
 * coverage map. Load replaces both collections first, so the tile catalogue it may write describes
 * the tiles just loaded. Sounds are loaded only with pixels. A missing sound folder, an unwritable
 * catalogue or an unreadable picture is logged and the run goes on without it.
 */
#include "gamemode/game_resources.h"

#include <algorithm>

#include "foundation/image.h"
#include "foundation/output_stream.h"
#include "scene/graphics_adapters.h"
#include "scene/headless_sprites.h"
#include "scene/sprite_folders.h"
#include "sound/sound.h"

namespace Bounzel {

namespace {

// A sound's name: its file name up to the first ".".
Norv::CString SoundNameOf(const Norv::CString& fileName) {
    // For example "blockhit.wav" gives "blockhit", and "a.b.wav" gives "a"; a name with no dot is
    // kept whole.
    size_t dot = fileName.Find('.');
    return dot == Norv::CString::npos ? fileName : fileName.Left(dot);
}

}  // namespace

// Both collections start as headless sets so GetTileSprites and GetGameSprites, which dereference
// them, have an object to return before any Load.
CGameResources::CGameResources()
    : m_tiles(std::make_unique<CHeadlessSprites>()), m_gameSprites(std::make_unique<CHeadlessSprites>()) {}

CGameResources::CGameResources(std::unique_ptr<ISpriteCollection> tiles,
                               std::unique_ptr<ISpriteCollection> gameSprites)
    : m_tiles(std::move(tiles)), m_gameSprites(std::move(gameSprites)) {}

CGameResources::~CGameResources() = default;

void CGameResources::Load(Norv::CDrive& drive, EPixels pixels, bool makeTiles) {
    if (pixels == kWithPixels) LoadCollections<CSpriteFolder>(drive);
    else LoadCollections<CHeadlessSprites>(drive);

    if (makeTiles) {
        Norv::CArray<Norv::CString> folders;
        ListSpriteFolders(drive, kTileFolder, folders);
        Norv::CArray<Norv::CString> names;
        for (const auto& folder : folders) names.Add(SpriteNameOf(folder));
        const Norv::CString text = MakeTileCatalogue(*m_tiles, names);
        const Norv::CString path = Norv::CString(kTileFolder) + "/" + kTileCatalogue;
        auto file = drive.OpenFile(path, Norv::kModeWriteNew);
        const auto length = static_cast<uint32_t>(text.GetLength());
        // The write counts only if the file opened, Write succeeded and the bytes written equal
        // the text's length, so a short write is logged as a failure.
        const bool written = file->IsOpen() && file->Write(text.GetText(), length) && file->GetLastWritten() == length;
        Norv::LogLine(written ? Norv::CString::Formatted("Tile catalogue written: %s (%u tiles)", path.c_str(),
                                                         static_cast<unsigned>(names.GetSize()))
                              : Norv::CString::Formatted(
                                    "Tile catalogue '%s' could not be written (the tiles are read from an archive "
                                    "unless -disablearchive yes is given)",
                                    path.c_str()));
    }

    if (pixels == kWithPixels) LoadSounds(drive);

    Norv::CImage picture;
    auto file = drive.OpenFile(kExtraLifePicture, Norv::kModeRead);
    // Read as 32-bit BGRA so that CoverageOf, which accepts only 4-byte pixels, finds each pixel's
    // alpha in the top byte.
    if (file->IsOpen() && picture.Load(*file, Norv::BGRA_8888)) {
        m_extraLife = CoverageOf(picture);
    } else {
        // Reset so a failed load leaves no picture from an earlier Load.
        m_extraLife = SCoverageMap();
        Norv::LogLine(Norv::CString::Formatted("Extra-life picture '%s' could not be loaded", kExtraLifePicture));
    }
}

template <class TCollection>
void CGameResources::LoadCollections(Norv::CDrive& drive) {
    // Both collections are built in full before either member is replaced.
    auto tiles = std::make_unique<TCollection>();
    auto sprites = std::make_unique<TCollection>();
    tiles->LoadFolder(drive, kTileFolder);
    sprites->LoadFolder(drive, kSpriteFolder);
    m_tiles = std::move(tiles);
    m_gameSprites = std::move(sprites);
}

void CGameResources::LoadSounds(Norv::CDrive& drive) {
    // Cleared first, so a Load with sound off keeps no sounds from an earlier Load.
    m_sounds.Clear();
    // With sound off nothing is opened at all.
    if (!GetSoundState().IsStarted()) return;
    Norv::CDirectoryScope scope(drive, kSoundFolder);
    if (!scope) {
        Norv::LogLine(Norv::CString::Formatted("Game sounds: no folder '%s'", kSoundFolder));
        return;
    }
    Norv::CArray<Norv::SDriveEntry> entries;
    drive.List(entries, false, true);
    for (const auto& entry : entries) {
        // Names shorter than 4 characters cannot hold ".wav"; the test is case-blind, so
        // "PUSH.WAV" counts.
        if (entry.name.GetLength() < 4 || !entry.name.EndsWithNoCase(".wav")) continue;
        auto sound = std::make_unique<CSound>();
        auto file = drive.OpenFile(entry.name, Norv::kModeRead);
        // A file that does not open still gets an entry, holding a sound that was never loaded.
        // Two files with the same name before the first dot share one key, and the one listed
        // later replaces the other.
        if (file->IsOpen()) sound->Load(*file);
        m_sounds[SoundNameOf(entry.name)] = std::move(sound);
    }
}

void CGameResources::PlaySound(std::string_view name, float pan) {
    // With no sounds (headless, sound off) this returns before building a key string for the
    // lookup.
    if (m_sounds.IsEmpty()) return;
    if (std::unique_ptr<CSound>* sound = m_sounds.Find(Norv::CString(name))) (*sound)->Play(pan);
}

Norv::CString CGameResources::MakeTileCatalogue(const ISpriteCollection& tiles,
                                                const Norv::CArray<Norv::CString>& names) {
    Norv::CString text = "; The tiles a level file can name, with the behaviour each gives its cell.\n";
    text += Norv::CString::Formatted("tiles=\n{\n\tcount= %u\n", static_cast<unsigned>(names.GetSize()));
    int index = 0;
    // Names the collection cannot find are left out and use no index, so the #n entries stay
    // consecutive; the count line above still gives the number of names passed in.
    for (const auto& name : names) {
        const ISprite* sprite = tiles.Find(name.View());
        if (!sprite) continue;
        const Norv::CConfig& config = sprite->GetConfig();
        text += Norv::CString::Formatted("\t#%d=\n\t{\n", index++);
        text += Norv::CString("\t\tname= \"") + name.View() + "\"\n";
        text += Norv::CString("\t\tcontroller= \"") + config.GetString("game.controller").View() + "\"\n";
        text += Norv::CString::Formatted("\t\tpoints= %d\n", config.GetInt("game.points", 0));
        text += Norv::CString::Formatted("\t\tframes= %d\n", sprite->GetFrameCount());
        text += "\t}\n";
    }
    text += "}\n";
    return text;
}

SCoverageMap CGameResources::CoverageOf(const Norv::CImage& picture) {
    SCoverageMap map;
    // A picture without pixels or with other than 4 bytes a pixel gives a default-constructed map.
    if (!picture.HasPixels() || picture.GetBytesPerPixel() != 4) return map;
    map.width = picture.GetWidth();
    map.height = picture.GetHeight();
    map.values.resize(static_cast<size_t>(map.width) * static_cast<size_t>(map.height));
    for (int y = 0; y < map.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(picture.GetRow(y));
        for (int x = 0; x < map.width; ++x)
            map.values[static_cast<size_t>(y * map.width + x)] = static_cast<float>(row[x] >> 24) / 255.0f;
    }
    return map;
}

}  // namespace Bounzel
