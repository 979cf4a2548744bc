// links: app foundation
// max_len: 8192
// "hiscores.cfg" lies in the player's data folder where anything may write it. Whatever
// the bytes, reading both tables must keep ten entries each, in order, and writing them
// back and reading again must give the same tables. The file is a few hundred bytes, so
// inputs are held to 8 KiB.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/hi_score_table.h"
#include "foundation/file.h"

using namespace Bounzel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Norv::CConfig document;
    Norv::CMemFile file("hiscores.cfg", data, size);
    document.Read(file);
    for (const char* name : {"bznormal", "bzkid"}) {
        CHiScoreTable table;
        table.Load(document, name);
        const auto& entries = table.GetEntries();
        if (entries.size() != CHiScoreTable::kSize) std::abort();
        for (size_t i = 1; i < entries.size(); ++i)
            if (entries[i - 1].score < entries[i].score) std::abort();
        Norv::CConfig written;
        table.Save(written, name);
        CHiScoreTable back;
        if (!back.Load(written, name)) std::abort();
        for (size_t i = 0; i < entries.size(); ++i)
            if (back.GetEntries()[i].score != entries[i].score) std::abort();
        table.Add("Fuzz", entries[0].score);
    }
    return 0;
}
