// The host's files and folders as the disk files and drives see them: what a path names,
// folder listings, refusing what is not a regular file, and the replace-by-rename and
// copy the game's safe writes rely on.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>

#include "platform/host_file.h"
#include "platform/host_folders.h"
#include "support/scratch_folder.h"

using namespace Bounzel;
namespace fs = std::filesystem;

namespace {

// Before each test the fixture fills a scratch folder with a 5-byte file, a folder, a link to that
// folder, a link to a path never made, and a named pipe.
class HostFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.Path().empty());
        root = scratch.Path();
        Put("file.txt", "12345");
        fs::create_directory(root / "folder");
        fs::create_directory_symlink(root / "folder", root / "link to folder");
        // "gone" is never created, so this link dangles.
        fs::create_symlink(root / "gone", root / "dangling");
        // mkfifo returns 0 on success; the pipe is what the non-regular-file tests use.
        ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);
    }
    void Put(const std::string& name, const std::string& bytes) { BounzelTest::WriteTextFile(root / name, bytes); }
    std::string Slurp(const std::string& name) { return BounzelTest::ReadTextFile(root / name); }
    // The host functions take plain strings, so At joins the name onto the root.
    std::string At(const std::string& name) const { return (root / name).string(); }

    BounzelTest::CScratchFolder scratch{"bounzel_host"};
    fs::path root;
};

// Sets only read; the other fields keep their defaults.
SHostOpenMode Reading() {
    SHostOpenMode mode;
    mode.read = true;
    return mode;
}

}  // namespace

TEST_F(HostFiles, PathKindsFollowLinks) {
    struct {
        const char* name;
        EHostPathKind kind;
        uint64_t size;
    } cases[] = {
        {"file.txt", EHostPathKind::kFile, 5},
        {"folder", EHostPathKind::kFolder, 0},
        {"link to folder", EHostPathKind::kFolder, 0},
        {"dangling", EHostPathKind::kMissing, 0},
        {"missing", EHostPathKind::kMissing, 0},
        {"pipe", EHostPathKind::kOther, 0},
    };
    for (const auto& c : cases) {
        SHostPathInfo info = HostPathInfo(At(c.name));
        EXPECT_EQ(info.kind, c.kind) << c.name;
        EXPECT_EQ(info.size, c.size) << c.name;
        EXPECT_EQ(HostIsFolder(At(c.name)), c.kind == EHostPathKind::kFolder) << c.name;
    }
    EXPECT_TRUE(HostCanWriteFolder(root.string()));
    // HostCanWriteFolder is false for a file and for a missing path.
    EXPECT_FALSE(HostCanWriteFolder(At("file.txt")));
    EXPECT_FALSE(HostCanWriteFolder(At("missing")));
}

TEST_F(HostFiles, ListingLeavesOutDotsAndDanglingLinks) {
    std::vector<SHostFolderEntry> entries;
    ASSERT_TRUE(HostListFolder(root.string(), entries));
    std::map<std::string, EHostPathKind> seen;
    // Keyed by name, so the order of the listing does not matter.
    for (const auto& e : entries) seen[e.name] = e.info.kind;
    EXPECT_EQ(seen, (std::map<std::string, EHostPathKind>{{"file.txt", EHostPathKind::kFile},
                                                          {"folder", EHostPathKind::kFolder},
                                                          {"link to folder", EHostPathKind::kFolder},
                                                          {"pipe", EHostPathKind::kOther}}));
    // A trailing separator makes no difference; what is not a folder cannot be listed.
    ASSERT_TRUE(HostListFolder(root.string() + "/", entries));
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_FALSE(HostListFolder(At("file.txt"), entries));
    // A failed listing empties the vector instead of leaving the four entries from before.
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(HostListFolder(At("missing"), entries));
}

TEST_F(HostFiles, OnlyRegularFilesOpenAndAPipeDoesNotBlock) {
    CHostFile file;
    EXPECT_FALSE(file.Open(At("folder"), Reading()));
    EXPECT_FALSE(file.Open(At("missing"), Reading()));
    // Opening a pipe for reading waits for a writer unless the host is told not to; a
    // stray pipe among the game's files must fail at once instead.
    auto opened = std::async(std::launch::async, [&] {
        CHostFile pipe;
        return pipe.Open(At("pipe"), Reading());
    });
    if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // A non-blocking write open succeeds once a reader waits, which releases the stuck open;
        // the future's destructor would otherwise wait for ever.
        int writer = open(At("pipe").c_str(), O_WRONLY | O_NONBLOCK);  // lets the reader go
        opened.wait();
        if (writer >= 0) close(writer);
        FAIL() << "opening a pipe blocked";
    }
    EXPECT_FALSE(opened.get());
    EXPECT_FALSE(file.IsOpen());

    ASSERT_TRUE(file.Open(At("file.txt"), Reading()));
    EXPECT_EQ(file.Size(), 5);
    char bytes[8] = {};
    // Eight bytes asked for, five returned at the end of the file.
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 5u);  // short only at the end
    EXPECT_EQ(std::string(bytes), "12345");
    EXPECT_EQ(file.Write("x", 1), 0u);  // opened for reading only
    // Two back from the end of a 5-byte file is offset 3.
    EXPECT_TRUE(file.Seek(-2, kHostSeekEnd));
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_TRUE(file.Close());
    // After Close, Tell gives -1 and reads give 0 bytes.
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Read(bytes, 1), 0u);
}

TEST_F(HostFiles, CreatingOrTruncatingAReadOnlyOpenStillWorks) {
    SHostOpenMode mode = Reading();
    mode.truncate = true;
    CHostFile file;
    // Truncating empties the file even though it is opened only for reading.
    ASSERT_TRUE(file.Open(At("file.txt"), mode));
    EXPECT_EQ(file.Size(), 0);
    mode.truncate = false;
    mode.create = true;
    ASSERT_TRUE(file.Open(At("new.txt"), mode));
    EXPECT_TRUE(fs::is_regular_file(root / "new.txt"));
}

TEST_F(HostFiles, RenameReplacesAndCopyKeepsTheTargetWhenTheSourceIsMissing) {
    Put("old.cfg", "old");
    Put("new.tmp", "new");
    EXPECT_TRUE(HostRenameFile(At("new.tmp"), At("old.cfg")));
    EXPECT_EQ(Slurp("old.cfg"), "new");
    EXPECT_FALSE(fs::exists(root / "new.tmp"));
    // With the source gone the rename fails and leaves the target as it was.
    EXPECT_FALSE(HostRenameFile(At("new.tmp"), At("old.cfg")));
    EXPECT_EQ(Slurp("old.cfg"), "new");

    std::string big(100000, '\0');
    // Seven is odd, so i * 7 mod 256 runs through every byte value, NUL included.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    Put("big.bin", big);
    EXPECT_TRUE(HostCopyFile(At("big.bin"), At("old.cfg")));
    EXPECT_EQ(Slurp("old.cfg"), big);
    // A missing source leaves the existing target untouched.
    EXPECT_FALSE(HostCopyFile(At("missing"), At("old.cfg")));
    EXPECT_EQ(Slurp("old.cfg"), big);
    // A folder as source is refused, and no target file is created.
    EXPECT_FALSE(HostCopyFile(At("folder"), At("copy")));
    EXPECT_FALSE(fs::exists(root / "copy"));

    EXPECT_TRUE(HostRemoveFile(At("old.cfg")));
    EXPECT_FALSE(fs::exists(root / "old.cfg"));
    // Removing an already removed file fails.
    EXPECT_FALSE(HostRemoveFile(At("old.cfg")));
}
