// links: graphics
// Sprite folders come from disk (or the assets archive): any sprite.cfg and any frame
// files must load without crashing or reading outside a buffer, and whatever loaded must
// draw, animate and answer hit tests safely.
//
// The input is a folder in memory: records of [name length: 1 byte][name][data length:
// 2 bytes, little end][data]. The first record is usually "sprite.cfg".
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/image.h"
#include "graphics/sprite.h"
#include "graphics/sprite_instance.h"

namespace {

// The only path besides "/" that ChangeDir accepts, and the folder whose files OpenFile serves.
constexpr const char* kFolder = "/fuzz.sprite";

// A drive holding one folder of files in memory.
class CMemoryFolder : public Norv::CDrive {
public:
    // Keyed by bare file name; the harness never stores a name holding '/' or '\\'.
    std::map<std::string, std::string> files;  // names inside the folder

    // A read of a known name under the folder gives a memory file over the stored bytes; a write
    // mode, a path outside the folder or an unknown name gives a CNullFile, so callers can always
    // ask IsOpen.
    std::unique_ptr<Norv::CFile> OpenFile(const Norv::CString& path, uint32_t mode) override {
        const Norv::CString full = Resolve(path);
        const std::string prefix = std::string(kFolder) + "/";
        if ((mode & Norv::kFileWrite) == 0 && full.StartsWith(prefix)) {
            // With the prefix stripped, a deeper path such as "/fuzz.sprite/a/b" keeps a slash and
            // so matches no stored name.
            auto it = files.find(full.ToStdString().substr(prefix.size()));
            if (it != files.end())
                return std::make_unique<Norv::CMemFile>(Norv::CString(it->first), it->second.data(), it->second.size());
        }
        return std::make_unique<Norv::CNullFile>();
    }
    bool FileExists(const Norv::CString& path) override { return OpenFile(path, Norv::kModeRead)->IsOpen(); }
    // m_current changes only when the target is the root or the folder.
    bool ChangeDir(const Norv::CString& path) override {
        const Norv::CString full = Resolve(path);
        if (full != "/" && full != kFolder) return false;
        m_current = full;
        return true;
    }
    // The root lists just the folder, and the folder lists just its files with their sizes; the
    // call never fails.
    bool List(Norv::CArray<Norv::SDriveEntry>& entries, bool folders, bool filesToo) override {
        entries.Clear();
        if (m_current == "/") {
            if (folders) entries.Add(Norv::SDriveEntry{Norv::CString("fuzz.sprite"), true, 0});
        } else if (filesToo) {
            for (const auto& [name, data] : files)
                entries.Add(Norv::SDriveEntry{Norv::CString(name), false, static_cast<uint32_t>(data.size())});
        }
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Held for the whole input; the inner scope ends the drive and the sprite before the release
    // below.
    Norv::CObjectDatabase::AddRef();
    {
        CMemoryFolder drive;
        size_t at = 0;
        while (at < size && drive.files.size() < 64) {
            size_t nameLength = data[at++];
            // Needs the name and both length bytes: with size 5 and at 1, a name of 3 needs 6
            // bytes and ends the parse.
            if (at + nameLength + 2 > size) break;
            std::string name(reinterpret_cast<const char*>(data + at), nameLength);
            at += nameLength;
            // For example, bytes 0x10 then 0x01 give 272.
            size_t length = data[at] | (static_cast<size_t>(data[at + 1]) << 8);
            at += 2;
            // A length past the input is cut to what remains.
            if (length > size - at) length = size - at;
            // A repeated name replaces the earlier data.
            if (!name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos)
                drive.files[name] = std::string(reinterpret_cast<const char*>(data + at), length);
            at += length;
        }

        auto sprite = std::make_shared<Bounzel::CSprite>();
        sprite->Load(drive, kFolder);
        Norv::CImage target(48, 40, Norv::BGRA_8888);
        Bounzel::CSpriteInstance instance(sprite, 0.25);
        // Runs one past the sequence count, capped at 4, so an index beyond the last sequence is
        // tried too.
        for (int sequence = 0; sequence < sprite->GetSequenceCount() + 1 && sequence < 4; ++sequence) {
            instance.SetSequence(sequence, 0.0);
            for (int step = 0; step < 4; ++step) {
                // Gives -0.5, -0.13, 0.24 and 0.61, so times before zero are drawn as well.
                const double time = step * 0.37 - 0.5;
                instance.SetFinePosition(step * 13.7f - 10.0f, 40.0f - step * 11.3f);
                instance.SetUseFlatMask(step & 1);
                instance.SetMode(step);
                // Alphas of -20, 70, 160 and 250, reaching outside the byte range at both ends.
                instance.SetAlpha(step * 90 - 20);
                instance.Draw(target, time);
                instance.DrawUnclipped(target, time);
                instance.DrawEntry(target, step - 1);
                (void)instance.AlphaAt(step * 3 - 2, step * 5 - 4, time);
                instance.Advance();
            }
            instance.Freeze(0.75f);
            instance.Draw(target, 1.0);
        }
        sprite->DrawFrameCentred(target, 0, 24, 20);
        (void)sprite->GetConfig().GetString("game.controller");
    }
    Norv::CObjectDatabase::Release();
    return 0;
}
