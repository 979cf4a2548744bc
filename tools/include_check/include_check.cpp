/*
 * Checks a source tree's include lines against the layering its CMake files declare. ReadLayers
 * takes the folder order from the first foreach(folder ...) in the top CMakeLists.txt and reads
 * every bounzel_library call under src/ to learn which folders' libraries link which others. It
 * then closes those links transitively. CheckTree walks every source file in sorted order and has
 * CheckSource judge each include line against that order and those links. No problem stops the
 * run: each one is appended as a message to one shared list, which CheckTree returns.
 */
#include "include_check.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace IncludeCheck {

namespace fs = std::filesystem;

namespace {

// Read as binary, so bytes come through unchanged; a file that cannot be opened reads as empty
// text, which for the top CMakeLists.txt leads to the missing-list problem.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits on whitespace: "core  render\n game" gives {"core", "render", "game"}.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    return std::vector<std::string>(std::istream_iterator<std::string>(in), {});
}

// CMake text without its comments (a "#" to the end of the line), so a commented-out
// call or folder name counts for nothing.
std::string WithoutComments(const std::string& text) {
    return std::regex_replace(text, std::regex("#[^\n]*"), "");
}

// -1 means the folder is not in the order, and callers treat any negative index as unlisted.
int IndexOf(const std::vector<std::string>& order, const std::string& folder) {
    auto it = std::find(order.begin(), order.end(), folder);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

// Headers of the operating system (POSIX and Linux): the host layer's business. SDL's,
// the C and C++ standard library's, the compiler's intrinsics and the outside libraries'
// headers are not among them.
bool IsSystemHeader(const std::string& name) {
    static const char* const kPrefixes[] = {"sys/", "linux/", "asm/", "bits/", "gnu/", "arpa/", "net/", "netinet/"};
    static const std::set<std::string> kHeaders = {
        "aio.h",      "alloca.h",   "cpio.h",    "dirent.h",   "dlfcn.h",   "err.h",      "error.h",
        "execinfo.h", "fcntl.h",    "features.h", "fmtmsg.h",  "fnmatch.h", "ftw.h",      "glob.h",
        "grp.h",      "iconv.h",    "ifaddrs.h", "langinfo.h", "libgen.h",  "malloc.h",   "monetary.h",
        "mqueue.h",   "ndbm.h",     "netdb.h",   "nl_types.h", "paths.h",   "poll.h",     "pthread.h",
        "pwd.h",      "regex.h",    "sched.h",   "search.h",   "semaphore.h", "shadow.h", "spawn.h",
        "strings.h",  "stropts.h",  "syslog.h",  "tar.h",      "termios.h", "threads.h",  "trace.h",
        "ulimit.h",   "unistd.h",   "utime.h",   "utmp.h",     "utmpx.h",   "windows.h",  "wordexp.h",
    };
    // rfind at position 0 is a starts-with test: "sys/stat.h" matches by prefix, "unistd.h" by the
    // exact set.
    for (const char* prefix : kPrefixes)
        if (name.rfind(prefix, 0) == 0) return true;
    return kHeaders.count(name) > 0;
}

// The first folder of a path under src/ ("" for a file directly in src/).
std::string TopFolder(const fs::path& relative) {
    // "render/a.cpp" gives "render"; "main.cpp" has one part and gives "", which never appears in
    // the order.
    auto it = relative.begin();
    if (it == relative.end() || std::next(it) == relative.end()) return std::string();
    return it->string();
}

}  // namespace

std::vector<std::string> ReadFolderOrder(const std::string& topListsText) {
    std::smatch match;
    std::string text = WithoutComments(topListsText);
    // Only the first foreach(folder ...) counts, and its list ends at the first ")":
    // "foreach(folder core render game)" gives {"core", "render", "game"}; no match gives an empty
    // order.
    if (!std::regex_search(text, match, std::regex(R"(foreach\s*\(\s*folder\s+([^)]*)\))"))) return {};
    return Words(match[1].str());
}

SLayers ReadLayers(const fs::path& root, std::vector<std::string>& problems) {
    SLayers layers;
    layers.order = ReadFolderOrder(ReadText(root / "CMakeLists.txt"));
    // Without an order nothing else can be judged, so no links are built.
    if (layers.order.empty()) {
        problems.push_back("CMakeLists.txt: no `foreach(folder ...)` list gives the order of the folders");
        return layers;
    }
    const fs::path src = root / "src";
    // A missing src/ is reported by CheckTree, not here.
    if (!fs::is_directory(src)) return layers;
    for (const auto& entry : fs::directory_iterator(src)) {
        std::string folder = entry.path().filename().string();
        if (entry.is_directory() && IndexOf(layers.order, folder) < 0)
            problems.push_back("src/" + folder + ": not in the folder list of CMakeLists.txt");
    }

    // Every library of src/, the folder it lives in and the libraries it names.
    struct SLibrary {
        std::string folder, lists;
        std::vector<std::string> depends;
    };
    std::map<std::string, SLibrary> libraries;
    // The first word of a call is the library name, and every word after DEPENDS is a dependency:
    // bounzel_library(game a.cpp DEPENDS core render) names game with dependencies core and
    // render.
    const std::regex call(R"(bounzel_library\s*\(([^)]*)\))");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file() || entry.path().filename() != "CMakeLists.txt") continue;
        const fs::path relative = fs::relative(entry.path(), src);
        const std::string text = WithoutComments(ReadText(entry.path()));
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
            std::vector<std::string> words = Words((*it)[1].str());
            if (words.empty()) continue;
            // A repeated name reuses one entry: folder and lists take the later call's values,
            // while depends is replaced only when that call has DEPENDS.
            SLibrary& library = libraries[words[0]];
            library.folder = TopFolder(relative);
            library.lists = "src/" + relative.generic_string();
            auto depends = std::find(words.begin(), words.end(), "DEPENDS");
            if (depends != words.end()) library.depends.assign(std::next(depends), words.end());
        }
    }

    // Which folders each folder links directly; a link that does not point down the
    // order is a problem of the declarations.
    for (const auto& [name, library] : libraries) {
        const int at = IndexOf(layers.order, library.folder);
        for (const std::string& dependency : library.depends) {
            auto found = libraries.find(dependency);
            // Dependencies that are not bounzel libraries, and links inside one folder, add no
            // edge between folders.
            if (found == libraries.end() || found->second.folder == library.folder) continue;
            const std::string& other = found->second.folder;
            // An unlisted folder (at < 0) was reported above, so only a link to a later folder is
            // reported here; the edge is recorded either way.
            if (at >= 0 && IndexOf(layers.order, other) > at) {
                problems.push_back(library.lists + ": " + name + " links " + dependency + " of src/" + other +
                                   ", which comes after src/" + library.folder + " in the folder list");
            }
            layers.links[library.folder].insert(other);
        }
    }
    // What a folder stands on includes what those folders stand on.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto& [folder, below] : layers.links) {
            std::set<std::string> more = below;
            for (const std::string& other : below) {
                auto found = layers.links.find(other);
                if (found != layers.links.end()) more.insert(found->second.begin(), found->second.end());
            }
            more.erase(folder);
            if (more.size() != below.size()) {
                below = std::move(more);
                grew = true;
            }
        }
    }
    return layers;
}

void CheckSource(const SLayers& layers, const std::string& folder, const std::string& shownPath,
                 const std::string& text, std::vector<std::string>& problems) {
    // Group 1 is the opening bracket, which picks the kind of include, and group 2 the name; line
    // numbers count from 1.
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const int at = IndexOf(layers.order, folder);
    auto links = layers.links.find(folder);
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, include)) continue;
        const std::string name = match[2].str();
        const std::string where = shownPath + ":" + std::to_string(number) + ": ";
        // Angle-bracket names are judged only against the system list, with src/platform exempt;
        // folder layering never applies to them.
        if (match[1] == "<") {
            if (folder != "platform" && IsSystemHeader(name))
                problems.push_back(where + "includes <" + name + ">: only src/platform calls the operating system");
            continue;
        }
        const size_t slash = name.find('/');
        if (slash == std::string::npos || at < 0) continue;  // beside the file, or already reported
        // The part before the first slash is taken as the folder, so "render/mesh.h" is judged
        // against src/render.
        const std::string other = name.substr(0, slash);
        if (other == folder) continue;
        // Checked in turn: a folder missing from the list, a folder later in the order, and an
        // earlier folder the closed links do not reach.
        const int otherAt = IndexOf(layers.order, other);
        if (otherAt < 0) {
            problems.push_back(where + "includes \"" + name + "\" from src/" + other +
                               ", which is not in the folder list");
        } else if (otherAt > at) {
            problems.push_back(where + "includes \"" + name + "\": src/" + other + " comes after src/" + folder +
                               " in the folder list");
        } else if (links == layers.links.end() || !links->second.count(other)) {
            problems.push_back(where + "includes \"" + name + "\", but src/" + folder + " does not stand on src/" +
                               other + " (its library does not link " + other + "'s)");
        }
    }
}

std::vector<std::string> CheckTree(const fs::path& root) {
    std::vector<std::string> problems;
    // ReadLayers runs first, so its problems come before any file's.
    const SLayers layers = ReadLayers(root, problems);
    const fs::path src = root / "src";
    if (!fs::is_directory(src)) {
        problems.push_back("src: no such folder under " + root.string());
        return problems;
    }
    static const std::set<std::string> kSources = {".h", ".hpp", ".c", ".cc", ".cpp", ".inl"};
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(src))
        if (entry.is_regular_file() && kSources.count(entry.path().extension().string()))
            files.push_back(fs::relative(entry.path(), src));
    // Paths shown start with "src/" and use forward slashes, and each file's top folder picks the
    // rules it is judged by.
    std::sort(files.begin(), files.end());  // the report reads the same on every run
    for (const fs::path& relative : files)
        CheckSource(layers, TopFolder(relative), "src/" + relative.generic_string(), ReadText(src / relative),
                    problems);
    return problems;
}

}  // namespace IncludeCheck
