#pragma once
// The game's named sound effects: "ping" is the file "/system/sounds/ping.wav" on the
// assets drive. An effect is loaded the first time it is asked for and kept until the
// table is released; one that cannot be loaded stays in the table empty, so it is not
// looked for again on every play and simply makes no sound.

#include <memory>

#include "foundation/containers.h"
#include "foundation/drive.h"
#include "foundation/string.h"
#include "sound/sound.h"

namespace Bounzel {

class CSoundEffects {
public:
    static constexpr const char* kFolder = "/system/sounds";

    // The effect of that name, loading it from the drive when it is new to the table.
    CSound& Load(Norv::CDrive& drive, const Norv::CString& name);
    // Loads on demand, then plays centred or panned (-1 left .. 1 right).
    int Play(Norv::CDrive& drive, const Norv::CString& name);
    int Play(Norv::CDrive& drive, const Norv::CString& name, float pan);

    bool Has(const Norv::CString& name) const { return m_sounds.Has(name); }
    size_t GetSize() const { return m_sounds.GetSize(); }
    // Frees every effect; must happen before sound is shut down.
    void Release() { m_sounds.Clear(); }

private:
    Norv::CHash<Norv::CString, std::unique_ptr<CSound>> m_sounds;
};

}  // namespace Bounzel
