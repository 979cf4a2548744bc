#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Bounzel {

namespace {

// Calls move(bytes done so far) until count bytes have moved; an interrupted call is
// repeated, and the end of the file or an error stops it.
template <class TMove>
size_t MoveAll(size_t count, TMove move) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = move(done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace

bool CHostFile::Open(const std::string& path, const SHostOpenMode& mode) {
    Close();
    int flags = mode.read && mode.write ? O_RDWR : mode.write ? O_WRONLY : O_RDONLY;
    // Creating or truncating needs write access even when only reading was asked for.
    if ((mode.create || mode.truncate) && flags == O_RDONLY) flags = O_RDWR;
    if (mode.truncate) {
        flags |= O_CREAT | O_TRUNC;
    } else if (mode.create) {
        flags |= O_CREAT;
    }
    if (mode.writeThrough) flags |= O_DSYNC;
    // Without O_NONBLOCK, opening a pipe waits for its other end; the game would hang on
    // a pipe named like one of its files before it could see that it is no file.
    flags |= O_CLOEXEC | O_NONBLOCK;

    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return false;
    struct stat st;
    int status = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    if (mode.hint == SHostOpenMode::kSequential) {
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    } else if (mode.hint == SHostOpenMode::kRandomAccess) {
        posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    }
#endif
    m_fd = fd;
    return true;
}

bool CHostFile::Close() {
    if (m_fd < 0) return true;
    // The descriptor is gone after close whatever it reports; it must not be closed again.
    bool ok = ::close(m_fd) == 0;
    m_fd = -1;
    return ok;
}

size_t CHostFile::Read(void* buffer, size_t count) {
    if (m_fd < 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    return MoveAll(count, [&](size_t done) { return ::read(m_fd, out + done, count - done); });
}

size_t CHostFile::Write(const void* buffer, size_t count) {
    if (m_fd < 0) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    return MoveAll(count, [&](size_t done) { return ::write(m_fd, in + done, count - done); });
}

bool CHostFile::Seek(int64_t offset, EHostSeek origin) {
    if (m_fd < 0) return false;
    int whence = origin == kHostSeekSet ? SEEK_SET : origin == kHostSeekCurrent ? SEEK_CUR : SEEK_END;
    return ::lseek(m_fd, offset, whence) >= 0;
}

int64_t CHostFile::Tell() const {
    if (m_fd < 0) return -1;
    return ::lseek(m_fd, 0, SEEK_CUR);
}

int64_t CHostFile::Size() const {
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0) return -1;
    return st.st_size;
}

bool CHostFile::Sync() { return m_fd >= 0 && ::fsync(m_fd) == 0; }

namespace {

FHostSaveFault g_saveFault = nullptr;

// The injected failure for a step, or 0.
int InjectedFault(EHostSaveStep step) { return g_saveFault ? g_saveFault(step) : 0; }

bool SaveFailed(std::string* error, EHostSaveStep step, int code) {
    if (error) *error = std::string(HostSaveStepName(step)) + ": " + std::strerror(code);
    return false;
}

// The folder that holds path ("." for a bare name).
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

const char* HostSaveStepName(EHostSaveStep step) {
    switch (step) {
        case EHostSaveStep::kCreate: return "creating the temporary file";
        case EHostSaveStep::kWriteFirstHalf:
        case EHostSaveStep::kWriteSecondHalf: return "writing";
        case EHostSaveStep::kSync: return "pushing the file to the disk";
        case EHostSaveStep::kClose: return "closing";
        case EHostSaveStep::kRename: return "renaming over the old file";
        case EHostSaveStep::kSyncFolder: return "pushing the folder to the disk";
        case EHostSaveStep::kCount: break;
    }
    return "saving";
}

void SetHostSaveFault(FHostSaveFault hook) { g_saveFault = hook; }

bool HostReplaceFile(const std::string& path, const void* data, size_t size, std::string* error) {
    const std::string temp = path + ".tmp";
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    int code = InjectedFault(EHostSaveStep::kCreate);
    int fd = code ? -1 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return SaveFailed(error, EHostSaveStep::kCreate, code ? code : errno);

    // Anything failing from here on leaves the old file alone and takes the temporary
    // one away, so a full disk does not also fill up with half-saved files.
    auto abandon = [&](EHostSaveStep step, int failure) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return SaveFailed(error, step, failure);
    };
    // Written in two parts, so that a test can stop between them and find a partial
    // temporary file, which must never be taken for the document.
    const size_t half = size / 2;
    const struct {
        EHostSaveStep step;
        size_t from, to;
    } parts[] = {{EHostSaveStep::kWriteFirstHalf, 0, half}, {EHostSaveStep::kWriteSecondHalf, half, size}};
    for (const auto& part : parts) {
        if ((code = InjectedFault(part.step)) != 0) return abandon(part.step, code);
        errno = 0;
        size_t count = part.to - part.from;
        size_t done = MoveAll(count, [&](size_t at) { return ::write(fd, bytes + part.from + at, count - at); });
        // A write that stops short without an error is the disk being full.
        if (done != count) return abandon(part.step, errno ? errno : ENOSPC);
    }
    if ((code = InjectedFault(EHostSaveStep::kSync)) != 0 || ::fsync(fd) != 0)
        return abandon(EHostSaveStep::kSync, code ? code : errno);
    code = InjectedFault(EHostSaveStep::kClose);
    int closed = code ? 0 : ::close(fd);
    if (!code) fd = -1;
    // Some file systems report a failed write-back only when the file is closed.
    if (code || closed != 0) return abandon(EHostSaveStep::kClose, code ? code : errno);
    if ((code = InjectedFault(EHostSaveStep::kRename)) != 0 || std::rename(temp.c_str(), path.c_str()) != 0)
        return abandon(EHostSaveStep::kRename, code ? code : errno);

    // The new file is in place; pushing the folder makes the rename itself last. Some file
    // systems cannot push a folder: that is no failed save (the bytes are there), only a
    // warning in error.
    code = InjectedFault(EHostSaveStep::kSyncFolder);
    if (!code) {
        int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || ::fsync(folder) != 0) code = errno;
        if (folder >= 0) ::close(folder);
    }
    if (code) SaveFailed(error, EHostSaveStep::kSyncFolder, code);
    InjectedFault(EHostSaveStep::kCount);
    return true;
}

bool HostIsTerminal(std::FILE* stream) { return stream && isatty(fileno(stream)); }

}  // namespace Bounzel
