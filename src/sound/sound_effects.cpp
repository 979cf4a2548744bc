#include "sound/sound_effects.h"

namespace Bounzel {

CSound& CSoundEffects::Load(Norv::CDrive& drive, const Norv::CString& name) {
    if (std::unique_ptr<CSound>* found = m_sounds.Find(name)) return **found;
    auto sound = std::make_unique<CSound>();
    // With sound off nothing is opened at all.
    if (GetSoundState().IsStarted()) {
        Norv::CString path = Norv::CString::Formatted("%s/%s.wav", kFolder, name.GetText());
        std::unique_ptr<Norv::CFile> file = drive.OpenFile(path, Norv::kModeRead);
        if (file && file->IsOpen())
            sound->Load(*file);
        else
            Norv::LogLine(Norv::CString::Formatted("Sound '%s' not found", path.GetText()).View());
    }
    CSound& result = *sound;
    m_sounds[name] = std::move(sound);
    return result;
}

int CSoundEffects::Play(Norv::CDrive& drive, const Norv::CString& name) { return Load(drive, name).Play(); }

int CSoundEffects::Play(Norv::CDrive& drive, const Norv::CString& name, float pan) {
    return Load(drive, name).Play(pan);
}

}  // namespace Bounzel
