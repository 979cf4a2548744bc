#pragma once
// What the game's disk files need of the host: a regular file opened by path, read and
// written by byte, positioned, measured and pushed to the disk. The foundation's CDiskFile
// stands on this class and adds the game's open modes and bookkeeping; everything POSIX
// about files (descriptors, flags, interrupted calls) stays in here.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Bounzel {

// How a host file is opened.
struct SHostOpenMode {
    enum EHint { kNoHint, kSequential, kRandomAccess };

    bool read = false;
    bool write = false;
    bool create = false;        // create the file when it is missing
    bool truncate = false;      // empty the file (creating it when missing)
    bool writeThrough = false;  // a write returns once its bytes are on the disk
    EHint hint = kNoHint;       // how the file will be read, for the host's read-ahead
};

enum EHostSeek { kHostSeekSet, kHostSeekCurrent, kHostSeekEnd };

class CHostFile {
public:
    CHostFile() = default;
    ~CHostFile() { Close(); }
    CHostFile(const CHostFile&) = delete;
    CHostFile& operator=(const CHostFile&) = delete;

    // Opens a regular file; folders, devices and pipes are refused (false, nothing open).
    // Creating or truncating opens for writing too, as the host requires, even when only
    // reading was asked for.
    bool Open(const std::string& path, const SHostOpenMode& mode);
    // False when the host reported an error while letting the file go.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Moves up to count bytes, carrying on after interruptions and short transfers; the
    // result is the number moved (short only at the end of the file or on an error).
    size_t Read(void* buffer, size_t count);
    size_t Write(const void* buffer, size_t count);

    bool Seek(int64_t offset, EHostSeek origin);
    // The position and the size in bytes; -1 when closed or on an error.
    int64_t Tell() const;
    int64_t Size() const;
    // Waits until what was written is on the disk; false on failure.
    bool Sync();

private:
    int m_fd = -1;
};

// Replacing a file whole: the bytes go to path + ".tmp" in the same folder, are pushed to
// the disk, and the temporary file is renamed over path; then the folder is pushed to the
// disk too, or a power cut could still bring back the old name. Whenever the process
// dies, path holds either its old bytes or all of the new ones. On failure the old file
// is untouched, the temporary file is removed, and error (when given) says which step
// failed and the host's reason. A folder that cannot be pushed to the disk is no failed
// save (the bytes are in place): the result is true and error holds the warning.
bool HostReplaceFile(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// The steps of HostReplaceFile, in the order they happen.
enum class EHostSaveStep { kCreate, kWriteFirstHalf, kWriteSecondHalf, kSync, kClose, kRename, kSyncFolder, kCount };
const char* HostSaveStepName(EHostSaveStep step);
// For tests of what a crash or a full disk leaves behind: called before each step; a
// non-zero result fails that step with that errno value, as if the host had reported it
// (the hook may also end the process there). nullptr (the default) removes it.
using FHostSaveFault = int (*)(EHostSaveStep step);
void SetHostSaveFault(FHostSaveFault hook);

// True when the stream writes to a terminal (where a progress line can redraw itself).
bool HostIsTerminal(std::FILE* stream);

}  // namespace Bounzel
