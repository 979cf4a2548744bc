// links: foundation
// Archive reader: open the input as an archive (of any type, then of a named type so the
// walk back through appended archives runs), list every folder, and read every member
// whole and in pieces picked from the input, under a large and a tiny chunk cache.
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/archive_drive.h"

namespace {

uint32_t g_state = 1;
uint32_t Next() {
    g_state ^= g_state << 13;
    g_state ^= g_state >> 17;
    g_state ^= g_state << 5;
    return g_state;
}

void ReadMember(Norv::CArchiveDrive& drive, const Norv::CString& name) {
    auto file = drive.OpenFile(name, Norv::kModeRead);
    if (!file->IsOpen()) return;
    const uint32_t size = file->GetSize();
    // Whole, in bounded slices (a member may claim more than the input holds).
    std::vector<uint8_t> buffer(65536);
    uint32_t total = 0;
    while (file->Read(buffer.data(), static_cast<uint32_t>(buffer.size()))) {
        total += file->GetLastRead();
        if (file->GetLastRead() > buffer.size() || total > size) __builtin_trap();
    }
    // Random pieces, some reaching past the end, one to the end with count -1.
    for (int i = 0; i < 8; ++i) {
        uint32_t at = size ? Next() % (size + 16) : Next() % 16;
        uint32_t count = Next() % 20000;
        if (!file->Seek(at, Norv::kSeekSet)) continue;
        if (file->Read(buffer.data(), std::min<uint32_t>(count, buffer.size())) && file->Tell() > size)
            __builtin_trap();
    }
    if (size <= buffer.size() && file->Seek(0, Norv::kSeekSet)) file->Read(buffer.data(), static_cast<uint32_t>(-1));
}

void Walk(Norv::CArchiveDrive& drive, int depth) {
    if (depth > Norv::CArchiveDrive::kMaxDepth + 1) __builtin_trap();
    Norv::CArray<Norv::SDriveEntry> entries;
    if (!drive.List(entries)) return;
    for (const auto& entry : entries) {
        if (entry.isFolder) {
            Norv::CDirectoryScope scope(drive, entry.name);
            if (scope) Walk(drive, depth + 1);
        } else {
            drive.FileExists(entry.name);
            ReadMember(drive, entry.name);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_state = 2463534242u ^ static_cast<uint32_t>(size);
    for (size_t i = 0; i < std::min<size_t>(size, 64); ++i) g_state = g_state * 31 + data[i];
    if (!g_state) g_state = 1;
    Norv::CMemFile file("fuzz.bz", data, size);
    for (const char* type : {"", "assets"}) {
        for (uint32_t budget : {262144u, 0u}) {
            Norv::CArchiveDrive::SetCacheBudget(budget);
            Norv::CArchiveDrive drive;
            if (!drive.Open(&file, type, false)) break;
            Walk(drive, 0);
        }
    }
    return 0;
}
