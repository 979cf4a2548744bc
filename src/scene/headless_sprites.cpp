/*
 * Builds the collection of description-only sprites. Add reads sprite.cfg text through an
 * in-memory file into a config and stores a CHeadlessSprite under the name. AddTile writes that
 * text from a keyword and an optional points value, then hands it to Add. LoadFolder reads each
 * sprite folder's sprite.cfg from the drive and counts the first sequence's frame files. All three
 * store into the same name-keyed map, so adding under a name that is already there replaces the
 * earlier sprite.
 */
#include "scene/headless_sprites.h"

#include "foundation/file.h"
#include "foundation/output_stream.h"
#include "scene/sprite_folders.h"

namespace Bounzel {

ISprite* CHeadlessSprites::Find(std::string_view name) const {
    const auto* s = m_sprites.Find(Norv::CString(name));
    return s ? s->get() : nullptr;
}

CHeadlessSprite& CHeadlessSprites::Add(std::string_view name, std::string_view configText, int frames, int width,
                                       int height) {
    Norv::CConfig cfg;
    Norv::CMemFile file("sprite.cfg", configText.data(), configText.size());
    cfg.Read(file);
    // Indexing creates an empty slot for a new name; assigning to it destroys any sprite held
    // there before.
    auto& slot = m_sprites[Norv::CString(name)];
    slot = std::make_unique<CHeadlessSprite>(cfg, frames, width, height);
    return *slot;
}

CHeadlessSprite& CHeadlessSprites::AddTile(std::string_view name, std::string_view keyword, int points, int frames) {
    // For example, AddTile("x", "bomb", 5) builds "game=\n{\n\tcontroller= bomb\n\tpoints=
    // 5\n}\n", and with points 0 the points line is left out.
    std::string text = "game=\n{\n\tcontroller= " + std::string(keyword) + "\n";
    if (points) text += "\tpoints= " + std::to_string(points) + "\n";
    text += "}\n";
    return Add(name, text, frames);
}

int CHeadlessSprites::LoadFolder(Norv::CDrive& drive, const Norv::CString& folder) {
    Norv::CArray<Norv::CString> folders;
    if (!ListSpriteFolders(drive, folder, folders)) return 0;
    // The listed names are relative to folder, so this scope must be held while spriteFolder +
    // "/sprite.cfg" is opened; if it fails, nothing is added.
    Norv::CDirectoryScope scope(drive, folder);
    if (!scope) return 0;
    int added = 0;
    for (const auto& spriteFolder : folders) {
        auto file = drive.OpenFile(spriteFolder + "/sprite.cfg", Norv::kModeRead);
        // A description is a few hundred bytes; anything huge is not one.
        if (!file->IsOpen() || file->GetSize() > 1024 * 1024) {
            Norv::LogLine(Norv::CString::Formatted("Sprites: \"%s\" has no readable sprite.cfg", spriteFolder.c_str())
                              .View());
            continue;
        }
        Norv::CConfig cfg;
        cfg.Read(*file);
        // Count the first sequence's frame files as the sprite loader would find them.
        int frames = 0;
        Norv::CArray<Norv::CString> sequences;
        cfg.PushFrame("sequences");
        cfg.GetNames(sequences);
        Norv::CString basename, filetype;
        if (!sequences.IsEmpty()) {
            basename = cfg.GetString(sequences[0] + ".basename");
            filetype = cfg.GetString(sequences[0] + ".filetype");
        }
        cfg.PopFrame();
        // Frames are counted only when the first sequence gives a filetype; otherwise frames stays
        // 0 and the sprite's constructor raises it to 1.
        if (!filetype.IsEmpty()) {
            Norv::CDirectoryScope inner(drive, spriteFolder);
            Norv::CArray<Norv::SDriveEntry> files;
            if (inner) drive.List(files, false, true);
            for (const auto& f : files) {
                // The stem runs up to the first dot. A file counts when its name ends with the
                // filetype and its stem starts with the basename, both ignoring case. With
                // basename "ball" and filetype "png", "Ball03.png" counts and "shadow.png" does
                // not.
                size_t dot = f.name.Find('.');
                Norv::CString stem = dot == Norv::CString::npos ? f.name : f.name.Left(dot);
                if (f.name.EndsWithNoCase(filetype.View()) && stem.Left(basename.GetLength()).EqualsNoCase(basename.View()))
                    ++frames;
            }
        }
        auto& slot = m_sprites[SpriteNameOf(spriteFolder)];
        // No frame is opened to measure, so folder-loaded sprites get the 20x20 default size.
        slot = std::make_unique<CHeadlessSprite>(cfg, frames, 20, 20);
        ++added;
    }
    return added;
}

}  // namespace Bounzel
