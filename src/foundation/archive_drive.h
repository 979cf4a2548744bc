#pragma once
// Archives: the game's assets, its levels and recorded demos ship as archive files. An
// archive is a tree of folders and members; a member is stored raw or as independently
// deflated chunks, so any position of a large member (music, big images) can be read by
// inflating only the chunks it touches. Recently used chunks stay in a cache under a
// process-wide byte budget. Several archives of different types may be appended to one
// file; opening looks for the wanted type from the end of the file backwards.
//
// Layout of one archive (little-endian; offsets relative to the first byte of the type):
//   type name, 0
//   member data: raw bytes, or chunks of [u32 compressed length][zlib stream]
//   directory block: u32 L, then L bytes: u32 U and a zlib stream inflating to U bytes
//   header (20 bytes): u32 member record size (8), u16 version (1), u16 0,
//                      u32 chunk size (8192), u32 archive length (start to header),
//                      u32 directory block length (4 + L)
//   u32 header length (20), 00 "NRV", "ARCH"
// Directory records of one folder: u32 count, then per entry u32 flags and a zero-ended
// name. Flags bit 0: a member, followed by u32 size and u32 offset (as much of that
// fixed part as the header's record size says), and with bit 2 (compressed) a u32 chunk
// count and that many u32 chunk offsets relative to the member offset. Bit 0 clear: a
// folder, whose own records follow at once.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/containers.h"
#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/lock.h"
#include "foundation/string.h"

namespace Norv {

class CArchiveFile;

class CArchiveDrive : public CDrive {
public:
    // Directory entry flags.
    static constexpr uint32_t kFlagMember = 1;
    static constexpr uint32_t kFlagCompressed = 4;
    static constexpr uint32_t kDefaultChunkSize = 8192;
    static constexpr uint32_t kHeaderSize = 20;
    static constexpr uint32_t kMemberRecordSize = 8;
    static constexpr uint16_t kVersion = 1;
    // Folders deeper than this are refused when reading and when building.
    static constexpr int kMaxDepth = 64;

    // Progress of a build: the member's name and how far it is (0 at its start, the
    // share written after each chunk, 1 at its end).
    using FProgress = std::function<void(const CString& name, float fraction)>;

    CArchiveDrive();
    ~CArchiveDrive() override;

    // ---- reading
    // Mounts the archive of the given type (any type when empty; compared without regard
    // to case) found in an open, readable file. With ownsFile the drive deletes the file
    // when it is done with it, also when opening fails.
    bool Open(CFile* file, const CString& type, bool ownsFile);
    bool Open(std::unique_ptr<CFile> file, const CString& type) { return Open(file.release(), type, true); }
    // Opens the host file read-only and mounts the archive of the given type in it.
    bool OpenPath(const CString& hostPath, const CString& type);
    // Unmounts; members still open report not open from then on.
    void Close();
    // True when the file ends in an archive trailer (of any type); reads only the last
    // bytes and puts the position back. Tells an archive from other data without a log line.
    static bool HasTrailer(CFile& file);
    bool IsOpen() const { return m_open; }
    const CString& GetType() const { return m_type; }
    uint32_t GetChunkSize() const { return m_chunkSize; }

    // ---- drive operations
    std::unique_ptr<CFile> OpenFile(const CString& path, uint32_t mode) override;
    bool FileExists(const CString& path) override;
    bool CanWrite(const CString&, bool = false) override { return false; }
    bool ChangeDir(const CString& path) override;
    bool MakeDir(const CString&) override { return false; }
    // Entries of the current folder in archive order.
    bool List(CArray<SDriveEntry>& entries, bool folders = true, bool files = true) override;

    // ---- building
    // Starts an archive at the current position of a file open for writing and writes
    // the type name. With ownsFile the drive deletes the file in Finish or when destroyed.
    bool Create(CFile* file, const CString& type, bool ownsFile, uint32_t chunkSize = kDefaultChunkSize);
    // Appends one member to the folder being filled; an empty name takes the source's
    // file name. Members whose name ends in a listed extension are stored raw.
    bool AddFile(CFile& source, const CString& name, bool compress);
    // Appends every file of the disk drive's current folder, and with recurse every
    // sub-folder as a folder entry holding its own files.
    bool AddFolder(CDrive& source, bool recurse, bool compress);
    // Adds an empty folder entry and makes it the folder being filled; LeaveFolder goes
    // back to its parent.
    bool EnterNewFolder(const CString& name);
    bool LeaveFolder();
    // Writes the directory, header, header length and trailer. With closeFile the file
    // is closed (and deleted when owned). False when anything of the build failed.
    bool Finish(bool closeFile);
    bool IsBuilding() const { return m_building; }
    // Bytes of source files consumed by this build so far (for progress over a build).
    uint64_t GetBytesAdded() const { return m_bytesAdded; }
    void SetProgressCallback(FProgress callback) { m_progress = std::move(callback); }

    // Extensions (with their dot, compared at the end of the name without regard to
    // case) whose members are stored raw even when compression is asked: they are
    // compressed already. The game's list is the default.
    void SetStoredExtensions(const CArray<CString>& extensions) { m_storedExtensions = extensions; }
    const CArray<CString>& GetStoredExtensions() const { return m_storedExtensions; }
    static CArray<CString> GameStoredExtensions();

    // ---- chunk cache
    // The process-wide byte budget of every drive's chunk cache (262144 at start-up).
    static void SetCacheBudget(uint32_t bytes);
    static uint32_t GetCacheBudget();
    struct SCacheStats {
        uint64_t loads = 0;   // chunks read (and inflated) from the file
        uint64_t hits = 0;    // chunk lookups served from the cache
        uint32_t chunks = 0;  // chunks held now
        uint32_t bytes = 0;   // their bytes
    };
    SCacheStats GetCacheStats() const;
    void ClearCache();

    // The drive's lock (a counting lock unless another is installed; install one before
    // the drive is used, not while it is held).
    CLock& GetLock() { return *m_lock; }
    void SetLock(std::unique_ptr<CLock> lock);

private:
    friend class CArchiveFile;

    struct SDirEntry {
        CString name;
        uint32_t flags = 0;
        uint32_t size = 0;
        uint32_t offset = 0;
        uint32_t id = 0;  // member number, the cache's key
        std::vector<uint32_t> chunks;
        std::vector<std::unique_ptr<SDirEntry>> children;
        bool reportedBad = false;  // a failed read of it was logged already
        bool IsMember() const { return flags & kFlagMember; }
        bool IsCompressed() const { return (flags & (kFlagMember | kFlagCompressed)) == (kFlagMember | kFlagCompressed); }
    };
    struct SChunk {
        uint64_t key = 0;
        std::vector<uint8_t> data;  // chunk size bytes; the first length of them hold data
        uint32_t length = 0;
    };
    struct SCursor;

    void ReleaseFile();
    void DetachFiles();
    bool ReadAt(uint64_t position, void* buffer, uint32_t count);
    bool LoadDirectory(uint64_t blockStart, uint32_t blockLength);
    bool ParseFolder(SDirEntry& folder, SCursor& cursor, int depth);
    bool CheckMember(const SDirEntry& entry) const;
    // The entry at a path of the tree, or null.
    SDirEntry* FindEntry(const CString& path) const;
    static SDirEntry* FindChild(const SDirEntry& folder, std::string_view name);
    bool IsStoredExtension(const CString& name) const;
    bool WriteBytes(const void* data, uint32_t count);
    bool WriteU32(uint32_t value);
    static void Serialise(const SDirEntry& folder, std::vector<uint8_t>& out);

    // Member reads, called by CArchiveFile under the lock.
    bool ReadMember(CArchiveFile& file, void* buffer, uint32_t count);
    const SChunk* GetChunk(SDirEntry& entry, uint32_t index);
    bool LoadChunk(const SDirEntry& entry, uint32_t index, SChunk& out);
    void Unregister(uint32_t id);

    CFile* m_file = nullptr;
    bool m_ownsFile = false;
    bool m_open = false;
    bool m_building = false;
    bool m_buildFailed = false;
    CString m_type;
    uint64_t m_archiveStart = 0;
    uint64_t m_dataStart = 0;  // first byte after the type name
    uint64_t m_dataEnd = 0;    // first byte of the directory block
    uint32_t m_recordSize = kMemberRecordSize;
    uint16_t m_version = kVersion;
    uint32_t m_chunkSize = kDefaultChunkSize;
    uint32_t m_archiveLength = 0;
    uint32_t m_directoryLength = 0;
    std::unique_ptr<SDirEntry> m_rootEntry;
    std::vector<SDirEntry*> m_buildStack;  // the folders being filled, root first
    uint32_t m_memberCount = 0;
    uint32_t m_entryCount = 0;  // entries read so far, against a hostile directory
    uint64_t m_writePos = 0;  // bytes written since the archive start
    static constexpr uint64_t kUnknownPos = ~0ull;
    uint64_t m_filePos = kUnknownPos;  // where the file is after our last read
    uint64_t m_bytesAdded = 0;
    struct SDeflater;
    std::unique_ptr<SDeflater> m_deflater;

    // Open members by id.
    std::unordered_map<uint32_t, CArchiveFile*> m_active;
    uint32_t m_nextFileId = 1;

    // Chunk cache: most recently used at the front.
    std::list<SChunk> m_chunks;
    std::unordered_map<uint64_t, std::list<SChunk>::iterator> m_chunkIndex;
    uint32_t m_cacheBytes = 0;
    SCacheStats m_stats;
    std::vector<std::vector<uint8_t>> m_spareBuffers;
    std::vector<uint8_t> m_compressed;
    struct SInflater;
    std::unique_ptr<SInflater> m_inflater;

    CArray<CString> m_storedExtensions;
    FProgress m_progress;
    std::unique_ptr<CLock> m_lock;
};

// One member of a mounted archive, opened read-only.
class CArchiveFile : public CFile {
public:
    ~CArchiveFile() override;

    void Close() override;
    uint32_t GetSize() override;
    // A count of 0xffffffff (-1) reads to the end of the member.
    bool Read(void* buffer, uint32_t count) override;
    bool Write(const void*, uint32_t) override { m_lastWritten = 0; return false; }
    bool Seek(int64_t offset, int origin) override;
    uint32_t Tell() override { return IsOpen() ? m_pos : 0; }
    bool IsOpen() const override { return m_drive != nullptr; }

private:
    friend class CArchiveDrive;
    CArchiveFile(CArchiveDrive& drive, uint32_t id, CArchiveDrive::SDirEntry& entry, const CString& path,
                 uint32_t mode);

    CArchiveDrive* m_drive;  // cleared when the drive closes first
    uint32_t m_id;           // key in the drive's table of open members
    CArchiveDrive::SDirEntry* m_entry;  // owned by the drive
    uint32_t m_pos = 0;
};

// Builds an archive of the given type from every file of a host folder tree, writing it
// beside its final name first and renaming it into place once complete, so an
// interrupted build never leaves a half archive that later opens. progress, when given,
// is called with the member being added and the share of the whole folder done (0..1).
bool BuildArchiveFromFolder(const CString& archivePath, const CString& type, const CString& folder,
                            const std::function<void(const CString& name, float fraction)>& progress = {});

// What the game does for "assets.bz" and "levels.bz": mounts the archive of the given
// type at archivePath; when the file is missing, or is no usable archive while its
// source folder is there, builds it from the folder first (progress as above) and
// mounts the result. False leaves the drive unmounted.
bool MountOrBuildArchive(CArchiveDrive& drive, const CString& archivePath, const CString& type,
                         const CString& folder,
                         const std::function<void(const CString& name, float fraction)>& progress = {});

}  // namespace Norv
