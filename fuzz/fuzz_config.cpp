// links: foundation
// max_len: 8192
// Configuration documents come from disk (settings, brand files, sprites, levels, packs).
// Any bytes must read without crashing, and whatever was read must write out and read
// back to the same keys and values. Inputs are held to 8 KiB, twice the largest document
// the game ships (a level of 4.2 kB), so a campaign's time goes to documents of real size.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/config.h"
#include "foundation/file.h"

using namespace Norv;

static bool Representable(const CConfig& cfg) {
    // A key with an empty path segment cannot be written as text at all.
    for (const auto& [key, value] : cfg.GetKeys()) {
        std::string_view k = key;
        if (k.empty() || k.front() == '.' || k.back() == '.' || k.find("..") != std::string_view::npos) return false;
    }
    return true;
}

static std::vector<std::pair<std::string, std::string>> Sorted(const CConfig& cfg) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [k, v] : cfg.GetKeys()) {
        CString lower = k;
        out.emplace_back(lower.MakeLower().ToStdString(), v.ToStdString());
    }
    std::sort(out.begin(), out.end());
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemFile in("fuzz.cfg", data, size);
    CConfig cfg;
    cfg.Read(in);
    if (!Representable(cfg)) return 0;
    CMemFile out("out.cfg", kModeReadWriteNew);
    if (!cfg.Write(out, true, false)) abort();
    out.Seek(0, kSeekSet);
    CConfig back;
    if (!back.Read(out) || Sorted(back) != Sorted(cfg)) {
        fprintf(stderr, "written document did not read back:\n");
        fwrite(out.GetData().data(), 1, out.GetData().size(), stderr);
        abort();
    }
    return 0;
}
