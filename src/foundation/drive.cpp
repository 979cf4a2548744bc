/*
 * Turns drive paths into normalised absolute paths and maps them onto a host folder. NormalisePath
 * joins the current folder with a path, and every drive method resolves through it. The base class
 * then prefixes m_root, while CDiskDrive turns the result into a host path through HostPath before
 * calling the Bounzel host functions. ChangeDir stores a new current folder only after the host
 * confirms it, and CDirectoryScope pairs PushDir with PopDir so the change is undone when the
 * scope ends or fails.
 */
#include "foundation/drive.h"

#include <algorithm>
#include <vector>

#include "platform/host_folders.h"

namespace Norv {

CString NormalisePath(std::string_view currentFolder, std::string_view path) {
    std::vector<std::string_view> parts;
    auto push = [&parts](std::string_view text) {
        size_t i = 0;
        // Runs up to i == size so the text after the last separator is handled too: "a/b" gives
        // "a" (i 0, j 1), then "b" (i 2, j 3), and stops at i 4. Empty pieces from "//" or a
        // trailing separator are skipped.
        while (i <= text.size()) {
            size_t j = i;
            while (j < text.size() && text[j] != '/' && text[j] != '\\') ++j;
            std::string_view part = text.substr(i, j - i);
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();  // at the root ".." is dropped
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            i = j + 1;
        }
    };
    // A rooted path ignores the current folder. With current "/a/b", "../c" pushes a, b, pops b,
    // pushes c and gives "/a/c", while "/x" gives "/x".
    bool fromRoot = !path.empty() && (path[0] == '/' || path[0] == '\\');
    if (!fromRoot) push(currentFolder);
    push(path);
    std::string out;
    for (auto p : parts) {
        out.push_back('/');
        out.append(p);
    }
    // No parts left, as for "" or for ".." at the root, means the root itself.
    if (out.empty()) out.push_back('/');
    return CString(std::string_view(out));
}

uint32_t CDrive::GetFileSize(const CString& path) {
    auto file = OpenFile(path, kModeRead);
    return file->IsOpen() ? file->GetSize() : 0;
}

// Trailing separators come off the root because the resolved path already starts with "/". Root
// "data/" with "x" from "/" gives "data/x", and root "/" gives just "/x".
void CDrive::GetFullPath(CString& out, const CString& path) const {
    CString p = Resolve(path);
    CString root = m_root;
    while (root.EndsWith("/")) root.Truncate(root.GetLength() - 1);
    out = root;
    out += p;
}

void CDrive::GetFullDirPath(CString& out, const CString& path) const {
    GetFullPath(out, path);
    if (!out.EndsWith("/")) out += '/';
}

// ---------------------------------------------------------------------------- CDiskDrive

CDiskDrive::CDiskDrive(const CString& folder) {
    m_root = folder;
    m_root.Replace('\\', '/');
    while (m_root.GetLength() > 1 && m_root.EndsWith("/")) m_root.Truncate(m_root.GetLength() - 1);
    // An empty root stands for the working directory, which is checked as ".".
    m_valid = Bounzel::HostIsFolder(m_root.IsEmpty() ? std::string(".") : m_root.ToStdString());
}

// There are three root forms. An empty root gives a relative host path ("/a/b" becomes "a/b", "/"
// becomes "."). Root "/" passes the drive path through. Any other root is prefixed, so "/data"
// with "/a/b" gives "/data/a/b", and the drive root maps to "/data" with no trailing separator.
CString CDiskDrive::HostPath(const CString& path) const {
    CString p = Resolve(path);
    if (m_root.IsEmpty()) {
        // The working directory: drive paths become relative host paths.
        return p == "/" ? CString(".") : p.Mid(1);
    }
    if (m_root == "/") return p;
    CString out = m_root;
    if (p != "/") out += p;
    return out;
}

void CDiskDrive::GetFullPath(CString& out, const CString& path) const { out = HostPath(path); }

void CDiskDrive::GetFullDirPath(CString& out, const CString& path) const {
    out = HostPath(path);
    if (!out.EndsWith("/")) out += '/';
}

std::unique_ptr<CFile> CDiskDrive::OpenFile(const CString& path, uint32_t mode) {
    auto file = std::make_unique<CDiskFile>(HostPath(path), mode);
    // Keeps OpenFile's promise of never handing back an unopened disk file; the failed CDiskFile
    // is dropped here.
    if (!file->IsOpen()) return std::make_unique<CNullFile>();
    return file;
}

bool CDiskDrive::FileExists(const CString& path) { return !OpenFile(path, kModeRead)->IsNull(); }

bool CDiskDrive::CanWrite(const CString& path, bool folder) {
    CString host = HostPath(path);
    if (folder) return Bounzel::HostCanWriteFolder(host.ToStdString());
    // No create or truncate bit is set, so a missing file reports false and an existing one keeps
    // its contents.
    CDiskFile file(host, kFileRead | kFileWrite);
    return file.IsOpen();
}

uint32_t CDiskDrive::GetFileSize(const CString& path) {
    Bounzel::SHostPathInfo info = Bounzel::HostPathInfo(HostPath(path).ToStdString());
    if (info.kind != Bounzel::EHostPathKind::kFile) return 0;
    // Asks the host for the size without opening the file. Folders and other kinds give 0, and
    // sizes past 32 bits clamp to 0xffffffff.
    return static_cast<uint32_t>(std::min<uint64_t>(info.size, 0xffffffffu));
}

bool CDiskDrive::ChangeDir(const CString& path) {
    if (!Bounzel::HostIsFolder(HostPath(path).ToStdString())) return false;
    // Set only after the host check, so a failed change leaves the current folder as it was.
    m_current = Resolve(path);
    return true;
}

bool CDiskDrive::MakeDir(const CString& path) {
    // Creates every missing folder along the way; an existing folder is success.
    CString target = Resolve(path);
    CString walked;
    size_t start = 1;
    // Walks each prefix of the resolved target. For "/a/b" it handles "/a" (start 1, slash 2),
    // then "/a/b" (start 3, slash npos becomes length 4). The root alone creates nothing.
    while (start <= target.GetLength()) {
        size_t slash = target.Find('/', start);
        if (slash == CString::npos) slash = target.GetLength();
        walked = target.Left(slash);
        if (!walked.IsEmpty() && walked != "/") {
            if (!Bounzel::HostMakeFolder(HostPath(CString(walked)).ToStdString())) return false;
        }
        start = slash + 1;
    }
    // The final check confirms that the requested path really is a folder on the host.
    return Bounzel::HostIsFolder(HostPath(path).ToStdString());
}

bool CDiskDrive::List(CArray<SDriveEntry>& entries, bool folders, bool files) {
    entries.Clear();
    std::vector<Bounzel::SHostFolderEntry> found;
    // HostPath("") resolves to the current folder, so this lists the current folder.
    if (!Bounzel::HostListFolder(HostPath(CString("")).ToStdString(), found)) return false;
    for (const auto& e : found) {
        bool isFolder = e.info.kind == Bounzel::EHostPathKind::kFolder;
        // Entries that are neither files nor folders are left out.
        if (!isFolder && e.info.kind != Bounzel::EHostPathKind::kFile) continue;
        if ((isFolder && !folders) || (!isFolder && !files)) continue;
        SDriveEntry entry;
        entry.name = std::string_view(e.name);
        entry.isFolder = isFolder;
        entry.size = isFolder ? 0 : static_cast<uint32_t>(std::min<uint64_t>(e.info.size, 0xffffffffu));
        entries.Add(entry);
    }
    // Host order is arbitrary; a sorted listing keeps archives and menus reproducible.
    std::sort(entries.begin(), entries.end(),
              [](const SDriveEntry& a, const SDriveEntry& b) {
                  // Names that differ only in case (possible on this host) fall back to byte
                  // order, so the listing never depends on the host's order.
                  int c = CompareNatural(a.name, b.name);
                  return c != 0 ? c < 0 : a.name < b.name;
              });
    return true;
}

// ---------------------------------------------------------------------------- CDirectoryScope

CDirectoryScope::CDirectoryScope(CDrive& drive, const CString& path) : m_drive(drive) {
    // The push comes first so that a failed ChangeDir can be undone with a matching pop. m_ok then
    // tells the destructor not to pop a second time, which keeps the stack balanced.
    m_drive.PushDir();
    m_ok = m_drive.ChangeDir(path);
    if (!m_ok) m_drive.PopDir();
}

CDirectoryScope::~CDirectoryScope() {
    if (m_ok) m_drive.PopDir();
}

}  // namespace Norv
