#pragma once
// The game's named sound effects: "ping" is the file "/system/sounds/ping.wav" on the
// assets drive. An effect is loaded the first time it is asked for and kept until the
// table is released; one that cannot be loaded stays in the table empty, so it is not
// looked for again on every play and simply makes no sound.

#include <functional>
#include <memory>

#include "foundation/containers.h"
#include "foundation/drive.h"
#include "foundation/string.h"
#include "sound/sound.h"

namespace Bounzel {

class CSoundEffects {
public:
    static constexpr const char* kFolder = "/system/sounds";
    using FDrive = std::function<Norv::CDrive&()>;

    // The drive the effects come from (the assets drive) is asked for only when an effect
    // is actually loaded, so with sound off nothing is mounted or opened for sound.
    explicit CSoundEffects(FDrive drive) : m_drive(std::move(drive)) {}

    // The effect of that name, loading it when it is new to the table.
    CSound& Load(const Norv::CString& name);
    // Loads on demand, then plays centred or panned (-1 left .. 1 right). The channel, or
    // -1 when nothing played.
    int Play(const Norv::CString& name) { return Load(name).Play(); }
    int Play(const Norv::CString& name, float pan) { return Load(name).Play(pan); }

    bool Has(const Norv::CString& name) const { return m_sounds.Has(name); }
    size_t GetSize() const { return m_sounds.GetSize(); }
    // Frees every effect; must happen before sound is shut down.
    void Release() { m_sounds.Clear(); }

private:
    FDrive m_drive;
    Norv::CHash<Norv::CString, std::unique_ptr<CSound>> m_sounds;
};

}  // namespace Bounzel
