/*
 * Finds the user's folders and wraps folder and path calls on a POSIX host. Base folders follow
 * the XDG variables, else a fixed folder under HOME. The pictures folder is asked of the
 * xdg-user-dir program through a pipe, falling back to Pictures under HOME. The other helpers read
 * the executable's folder from /proc/self/exe, get and change the working directory, make folders,
 * copy a file through CHostFile, stat a path and list a folder's entries with their kinds, sizes
 * and times.
 */
#include "platform/host_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/host_file.h"

extern "C" char** environ;

namespace Bounzel {

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // A missing or relative HOME gives an empty string, which the callers below pass on as no
    // folder.
    if (!home || home[0] != '/') return std::string();
    std::string base = home;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

// An XDG base folder: the variable when it holds an absolute path (a relative one is to
// be ignored), else the given folder under the home folder.
std::string XdgBase(const char* variable, const char* underHome) {
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/') return xdg;
    std::string home = HomeFolder();
    if (home.empty()) return home;
    // A home of "/" is not doubled: it gives "/.cache", not "//.cache".
    return (home == "/" ? home : home + "/") + underHome;
}

// The first line "xdg-user-dir PICTURES" prints, or empty when it cannot be run.
std::string AskXdgUserDir() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes into the pipe and its errors to /dev/null; the read end is
    // closed in the child.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = "xdg-user-dir", which[] = "PICTURES";
    char* args[] = {program, which, nullptr};
    pid_t child = 0;
    const bool started = posix_spawnp(&child, program, &actions, nullptr, args, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end before reading, so the read loop sees end of file once the
    // child is done instead of waiting on its own open end.
    close(pipeEnds[1]);
    std::string answer;
    if (started) {
        char buffer[1024];
        ssize_t n;
        while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) answer.append(buffer, static_cast<size_t>(n));
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        // An answer from a child that failed or was killed is thrown away.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) answer.clear();
    }
    close(pipeEnds[0]);
    size_t end = answer.find('\n');
    if (end != std::string::npos) answer.resize(end);
    return answer;
}

}  // namespace

std::string HostUserDataBase() { return XdgBase("XDG_DATA_HOME", ".local/share"); }
std::string HostUserStateBase() { return XdgBase("XDG_STATE_HOME", ".local/state"); }
std::string HostUserCacheBase() { return XdgBase("XDG_CACHE_HOME", ".cache"); }

std::string HostPicturesFolder() {
    std::string home = HomeFolder();
    std::string answer = AskXdgUserDir();
    while (answer.size() > 1 && answer.back() == '/') answer.pop_back();
    // Empty or relative answers, and one equal to the home folder, fall back to Pictures under
    // HOME.
    if (!answer.empty() && answer[0] == '/' && answer != home) return answer;
    if (home.empty()) return home;
    return (home == "/" ? home : home + "/") + "Pictures";
}

std::string HostExecutableFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        // readlink writes no terminator and fills the buffer when the path is cut, so only a
        // shorter result is whole; otherwise the buffer doubles, 4096 to 8192, and it tries again.
        if (static_cast<size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(n));
            size_t slash = path.rfind('/');
            if (slash == std::string::npos) return std::string();
            return slash == 0 ? std::string("/") : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);  // the link was cut: try a larger buffer
    }
}

std::string HostWorkingDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
        // Only ERANGE means the buffer was too small; any other failure gives an empty string.
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

bool HostChangeDirectory(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

bool HostMakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0) return true;
    struct stat st;
    // A folder that already exists counts as success; an existing file of that name does not.
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostCopyFile(const std::string& from, const std::string& to) {
    CHostFile in, out;
    SHostOpenMode reading, writing;
    reading.read = true;
    // Truncate creates the target when it is missing and empties it when it is there.
    writing.write = writing.truncate = true;
    if (!in.Open(from, reading) || !out.Open(to, writing)) return false;
    char buffer[16384];
    for (;;) {
        size_t n = in.Read(buffer, sizeof buffer);
        if (n == 0) break;
        if (out.Write(buffer, n) != n) return false;
        // Read is short only at the end of the file or on an error, so a short block ends the loop
        // without one more read.
        if (n < sizeof buffer) break;
    }
    // A read error looks like the end of the file: the copy must be as long as the source.
    if (out.Size() != in.Size()) return false;
    bool ok = out.Sync();
    // Close is tried even after a failed sync, and either failure fails the copy.
    return out.Close() && ok;
}

SHostPathInfo HostPathInfo(const std::string& path) {
    SHostPathInfo info;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return info;
    info.kind = S_ISREG(st.st_mode) ? EHostPathKind::kFile
              : S_ISDIR(st.st_mode) ? EHostPathKind::kFolder
                                    : EHostPathKind::kOther;
    // Folders, other kinds and empty files keep the default size.
    if (info.kind == EHostPathKind::kFile && st.st_size > 0) info.size = static_cast<uint64_t>(st.st_size);
    // The modification time in nanoseconds since the epoch: 2 s and 500 ns give 2000000500.
    info.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return info;
}

bool HostCanWriteFolder(const std::string& path) { return HostIsFolder(path) && access(path.c_str(), W_OK) == 0; }

bool HostListFolder(const std::string& path, std::vector<SHostFolderEntry>& entries) {
    entries.clear();
    DIR* dir = opendir(path.c_str());
    if (!dir) return false;
    std::string full = path;
    // One string is reused for every entry's full path: it is cut back to the folder part and the
    // name appended.
    if (full.empty() || full.back() != '/') full += '/';
    const size_t base = full.size();
    while (struct dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        full.resize(base);
        full += name;
        SHostPathInfo info = HostPathInfo(full);
        // An entry that stat cannot reach, such as one removed in the meantime or a broken link,
        // is left out.
        if (info.kind == EHostPathKind::kMissing) continue;
        entries.push_back({std::move(name), info});
    }
    closedir(dir);
    return true;
}

bool HostRenameFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool HostRemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace Bounzel
