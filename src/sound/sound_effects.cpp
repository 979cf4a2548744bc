/*
 * Caches sound effects by name and loads each "<kFolder>/<name>.wav" at most once. A name that
 * failed to load, or was asked for while sound was off, is still cached as an empty CSound, so
 * later calls return it without trying again.
 */
#include "sound/sound_effects.h"

namespace Bounzel {

CSound& CSoundEffects::Load(const Norv::CString& name) {
    if (std::unique_ptr<CSound>* found = m_sounds.Find(name)) return **found;
    auto sound = std::make_unique<CSound>();
    // With sound off nothing is opened at all.
    if (GetSoundState().IsStarted() && m_drive) {
        Norv::CString path = Norv::CString::Formatted("%s/%s.wav", kFolder, name.GetText());
        std::unique_ptr<Norv::CFile> file = m_drive().OpenFile(path, Norv::kModeRead);
        if (file && file->IsOpen())
            sound->Load(*file);
        else
            Norv::LogLine(Norv::CString::Formatted("Sound '%s' not found", path.GetText()).View());
    }
    CSound& result = *sound;
    m_sounds[name] = std::move(sound);
    return result;
}

}  // namespace Bounzel
