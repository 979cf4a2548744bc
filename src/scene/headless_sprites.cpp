#include "scene/headless_sprites.h"

#include "foundation/file.h"
#include "foundation/output_stream.h"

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
    auto& slot = m_sprites[Norv::CString(name)];
    slot = std::make_unique<CHeadlessSprite>(cfg, frames, width, height);
    return *slot;
}

CHeadlessSprite& CHeadlessSprites::AddTile(std::string_view name, std::string_view keyword, int points, int frames) {
    std::string text = "game=\n{\n\tcontroller= " + std::string(keyword) + "\n";
    if (points) text += "\tpoints= " + std::to_string(points) + "\n";
    text += "}\n";
    return Add(name, text, frames);
}

int CHeadlessSprites::LoadFolder(Norv::CDrive& drive, const Norv::CString& folder) {
    Norv::CDirectoryScope scope(drive, folder);
    if (!scope) {
        Norv::LogLine(Norv::CString::Formatted("Sprites: no folder \"%s\"", folder.c_str()).View());
        return 0;
    }
    Norv::CArray<Norv::SDriveEntry> entries;
    drive.List(entries, true, false);
    int added = 0;
    for (const auto& entry : entries) {
        if (!entry.isFolder || !entry.name.EndsWithNoCase(".sprite")) continue;
        const Norv::CString name = entry.name.Left(entry.name.GetLength() - 7);
        auto file = drive.OpenFile(entry.name + "/sprite.cfg", Norv::kModeRead);
        // A description is a few hundred bytes; anything huge is not one.
        if (!file->IsOpen() || file->GetSize() > 1024 * 1024) {
            Norv::LogLine(Norv::CString::Formatted("Sprites: \"%s\" has no readable sprite.cfg", entry.name.c_str())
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
        if (!filetype.IsEmpty()) {
            Norv::CDirectoryScope inner(drive, entry.name);
            Norv::CArray<Norv::SDriveEntry> files;
            if (inner) drive.List(files, false, true);
            for (const auto& f : files) {
                size_t dot = f.name.Find('.');
                Norv::CString stem = dot == Norv::CString::npos ? f.name : f.name.Left(dot);
                if (f.name.EndsWithNoCase(filetype.View()) && stem.Left(basename.GetLength()).EqualsNoCase(basename.View()))
                    ++frames;
            }
        }
        auto& slot = m_sprites[name];
        slot = std::make_unique<CHeadlessSprite>(cfg, frames, 20, 20);
        ++added;
    }
    return added;
}

}  // namespace Bounzel
