/*
 * Turns a typed level name into a file name the editor can save under, joins it to a folder as a
 * level path, replaces a file on disk through the host's replace call, and packs a level with a
 * demo into archive bytes held in memory. LevelPathFor only joins its parts and checks nothing, so
 * it relies on a name that has already been through CleanLevelName.
 */
#include "editor/level_files.h"

#include "foundation/file.h"
#include "platform/host_file.h"
#include "platform/host_folders.h"

namespace Bounzel {

namespace {

// Characters no level name keeps: separators of any host, and those some disks refuse.
bool IsDropped(unsigned char c) {
    // The test is on single bytes, so the bytes of a multi-byte UTF-8 character (all 0x80 or
    // above) always pass through unchanged.
    return c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
           c == '<' || c == '>' || c == '|';
}

}  // namespace

SLevelName CleanLevelName(std::string_view typed) {
    SLevelName out;
    std::string_view text = typed;
    constexpr std::string_view kSuffix = ".bzlevel";
    // The suffix test ignores case, so "Cave.BZLEVEL" becomes "Cave". Only one suffix goes:
    // "a.bzlevel.bzlevel" keeps "a.bzlevel".
    if (text.size() >= kSuffix.size()) {
        std::string tail(text.substr(text.size() - kSuffix.size()));
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == kSuffix) text.remove_suffix(kSuffix.size());
    }
    std::string name;
    bool dropped = false;
    for (char c : text) {
        if (IsDropped(static_cast<unsigned char>(c))) dropped = true;
        else name += c;
    }
    // Leading dots would hide the file; leading and trailing spaces are never meant.
    size_t start = 0;
    while (start < name.size() && (name[start] == '.' || name[start] == ' ')) ++start;
    size_t end = name.size();
    while (end > start && name[end - 1] == ' ') --end;
    // Dots are reported only when the stripped prefix held one and something other than dots and
    // spaces is left. "..cave" gives "cave" with the message, while " cave" loses its space
    // silently.
    const bool trimmedDots = start > 0 && name.find_first_not_of(". ") != std::string::npos &&
                             name.substr(0, start).find('.') != std::string::npos;
    name = name.substr(start, end - start);
    // Input made only of dropped characters, dots or spaces ends here with an empty name, which
    // Refused() reports.
    if (name.empty()) {
        out.message = typed.empty() ? "Type a name for the level first"
                                    : "\"" + std::string(typed) + "\" cannot be a level's name: type letters or digits";
        return out;
    }
    bool cut = false;
    if (name.size() > kMaxLevelNameBytes) {
        size_t at = kMaxLevelNameBytes;
        // Never in the middle of a character: back up over continuation bytes.
        while (at > 0 && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) --at;
        // Example: if a two-byte character starts at byte 63, byte 64 is a continuation byte, so
        // at backs up to 63 and the whole character is dropped, leaving 63 bytes.
        name.resize(at);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        cut = true;
    }
    out.name = name;
    // A cut outranks dropped characters, so at most one message is given and the cut one wins.
    if (cut)
        out.message = "The name was cut to " + std::to_string(kMaxLevelNameBytes) + " characters: \"" + name + "\"";
    else if (dropped || trimmedDots)
        out.message = "Characters a file name cannot hold were left out: \"" + name + "\"";
    return out;
}

std::string LevelPathFor(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // A slash is added only between a non-empty folder and the name, so an empty folder yields the
    // bare "name.bzlevel".
    if (!path.empty() && path.back() != '/') path += '/';
    return path + std::string(name) + ".bzlevel";
}

bool SaveFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    std::string reason;
    // The caller's error is set only on failure, with the host's reason built into the text.
    if (HostReplaceFile(path, bytes.data(), bytes.size(), &reason)) return true;
    error = "'" + path + "' could not be saved (" + reason + "); the old file is kept";
    return false;
}

std::string MakeProofBytes(std::string_view levelBytes, const CDemo& demo) {
    // The archive is built in a memory file and copied out whole. An empty string means writing or
    // reading it back failed.
    Norv::CMemFile file("proof.bzdemo", Norv::kModeReadWriteNew);
    if (!WriteDemoArchive(file, levelBytes, demo)) return std::string();
    const uint32_t size = file.GetSize();
    std::string bytes(size, '\0');
    file.Seek(0, Norv::kSeekSet);
    // A zero-size archive skips the read, so it returns an empty string too.
    if (size && !file.Read(bytes.data(), size)) return std::string();
    return bytes;
}

}  // namespace Bounzel
