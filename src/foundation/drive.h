#pragma once
// Drives: a tree of folders and files with its own current folder. The disk drive maps a
// host folder; the archive drive serves the members of an archive. Paths use "/" or "\";
// a path that starts with a separator is taken from the drive's root, any other from the
// current folder; "." is dropped and ".." goes up, but never above the root.

#include <cstdint>
#include <memory>

#include "foundation/containers.h"
#include "foundation/file.h"
#include "foundation/string.h"

namespace Norv {

struct SDriveEntry {
    CString name;
    bool isFolder = false;
    uint32_t size = 0;
};

// Combines a current folder ("/" or "/a/b") with a path and returns the normalised
// absolute path inside the drive: "/" for the root, otherwise "/a/b/c" without a
// trailing separator.
CString NormalisePath(std::string_view currentFolder, std::string_view path);

class CDrive {
public:
    CDrive() = default;
    virtual ~CDrive() = default;
    CDrive(const CDrive&) = delete;
    CDrive& operator=(const CDrive&) = delete;

    virtual bool IsValid() const { return true; }
    // Never returns nothing: a path that cannot be opened gives a CNullFile.
    virtual std::unique_ptr<CFile> OpenFile(const CString& path, uint32_t mode) = 0;
    virtual bool FileExists(const CString& path) { (void)path; return true; }
    virtual bool CanWrite(const CString& path, bool folder = false) { (void)path; (void)folder; return true; }
    virtual uint32_t GetFileSize(const CString& path);
    virtual bool ChangeDir(const CString& path) { (void)path; return false; }
    virtual bool MakeDir(const CString& path) { (void)path; return false; }
    // Entries of the current folder, sorted by name; folders and files as asked.
    virtual bool List(CArray<SDriveEntry>& entries, bool folders = true, bool files = true) {
        (void)folders; (void)files;
        entries.Clear();
        return true;
    }
    // Root, current folder and path combined.
    virtual void GetFullPath(CString& out, const CString& path) const;
    // The same for a folder, ending in "/".
    virtual void GetFullDirPath(CString& out, const CString& path) const;

    const CString& GetRoot() const { return m_root; }
    const CString& GetCurrentDir() const { return m_current; }
    // The normalised path inside the drive for a path relative to the current folder.
    CString Resolve(const CString& path) const { return NormalisePath(m_current, path); }

    // The stack of saved current folders used by CDirectoryScope.
    void PushDir() { m_dirStack.AddTail(m_current); }
    void PopDir() {
        if (!m_dirStack.IsEmpty()) {
            m_current = m_dirStack.GetTail();
            m_dirStack.RemoveTail();
        }
    }

protected:
    CString m_root;
    CString m_current = "/";
    CList<CString> m_dirStack;
};

class CDiskDrive : public CDrive {
public:
    // A drive on a host folder; "" means the working directory.
    explicit CDiskDrive(const CString& folder = "");

    bool IsValid() const override { return m_valid; }
    std::unique_ptr<CFile> OpenFile(const CString& path, uint32_t mode) override;
    bool FileExists(const CString& path) override;
    bool CanWrite(const CString& path, bool folder = false) override;
    uint32_t GetFileSize(const CString& path) override;
    bool ChangeDir(const CString& path) override;
    bool MakeDir(const CString& path) override;
    bool List(CArray<SDriveEntry>& entries, bool folders = true, bool files = true) override;
    void GetFullPath(CString& out, const CString& path) const override;
    void GetFullDirPath(CString& out, const CString& path) const override;

    // The host path for a path of this drive.
    CString HostPath(const CString& path) const;

private:
    bool m_valid = false;
};

// Changes a drive's folder for as long as it lives and restores the old one after.
class CDirectoryScope {
public:
    CDirectoryScope(CDrive& drive, const CString& path);
    ~CDirectoryScope();
    CDirectoryScope(const CDirectoryScope&) = delete;
    CDirectoryScope& operator=(const CDirectoryScope&) = delete;
    bool Succeeded() const { return m_ok; }
    explicit operator bool() const { return m_ok; }

private:
    CDrive& m_drive;
    bool m_ok = false;
};

}  // namespace Norv
