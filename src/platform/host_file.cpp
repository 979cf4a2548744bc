#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

bool HostIsTerminal(std::FILE* stream) { return stream && isatty(fileno(stream)); }

}  // namespace Bounzel
