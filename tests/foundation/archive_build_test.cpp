#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "archive_bytes.h"
#include "foundation/archive_drive.h"
#include "support/scratch_folder.h"

using namespace ArchiveBytes;
using Norv::CArchiveDrive;
using Norv::CArray;
using Norv::CFile;
using Norv::CMemFile;
using Norv::CString;
using Norv::SDriveEntry;

namespace {

std::unique_ptr<CMemFile> Source(const char* name, const Bytes& bytes) {
    return std::make_unique<CMemFile>(name, bytes.data(), bytes.size());
}

Bytes Random(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<uint8_t>(random() % 16);  // half-compressible
    return out;
}

Bytes ReadMember(CArchiveDrive& drive, const CString& path) {
    auto file = drive.OpenFile(path, Norv::kModeRead);
    Bytes out(file->GetSize());
    if (!out.empty() && (!file->Read(out.data(), static_cast<uint32_t>(-1)) || file->GetLastRead() != out.size()))
        out.clear();
    return out;
}

namespace fs = std::filesystem;

// A scratch folder of its own for each test: a fixed name would be shared by test
// processes that ctest runs side by side.
struct STempFolder {
    BounzelTest::CScratchFolder scratch;
    fs::path path;
    explicit STempFolder(const char* name) : scratch(std::string("bounzel_") + name), path(scratch.Path()) {}
    void Write(const fs::path& relative, const Bytes& bytes) const {
        fs::create_directories((path / relative).parent_path());
        std::ofstream(path / relative, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
    }
    CString Host(const fs::path& relative = {}) const { return CString((path / relative).string()); }
};

}  // namespace

// The builder writes exactly the bytes of the layout: the hand-built fixture again, from
// the same members, behind the same junk, with the same chunk size.
TEST(ArchiveBuild, WritesTheLayoutByteForByte) {
    ArchiveFixture::SFixture expected = ArchiveFixture::HandBuilt();
    CMemFile out("out.bz", Norv::kModeReadWriteNew);
    ASSERT_TRUE(out.Write("XYZ", 3));
    CArchiveDrive builder;
    ASSERT_TRUE(builder.Create(&out, "levels", false, 4));
    EXPECT_TRUE(builder.IsBuilding());
    ASSERT_TRUE(builder.AddFile(*Source("hello.txt", Of("Hello, world")), "", false));  // name from the source
    ASSERT_TRUE(builder.AddFile(*Source("x", expected.numbers), "numbers", true));
    ASSERT_TRUE(builder.EnterNewFolder("sub"));
    ASSERT_TRUE(builder.AddFile(*Source("c.txt", Of("xyz")), "c.txt", false));
    ASSERT_TRUE(builder.AddFile(*Source("empty", {}), "empty", true));
    ASSERT_TRUE(builder.LeaveFolder());
    EXPECT_FALSE(builder.LeaveFolder());  // not above the root
    ASSERT_TRUE(builder.Finish(false));
    EXPECT_FALSE(builder.IsBuilding());
    EXPECT_EQ(out.GetData(), expected.bytes);
}

// Compression is skipped for names in the stored list, whatever their case, and only for
// them; the member data is then the file's bytes as they are.
TEST(ArchiveBuild, StoresListedExtensionsRaw) {
    const Bytes text = Of("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    for (bool gameList : {true, false}) {
        CMemFile out("out.bz", Norv::kModeReadWriteNew);
        CArchiveDrive builder;
        if (!gameList) builder.SetStoredExtensions({});
        ASSERT_TRUE(builder.Create(&out, "assets", false));
        ASSERT_TRUE(builder.AddFile(*Source("pic.png", text), "", true));
        ASSERT_TRUE(builder.AddFile(*Source("Photo.JPG", text), "", true));
        ASSERT_TRUE(builder.AddFile(*Source("notes.txt", text), "", true));
        ASSERT_TRUE(builder.Finish(false));

        Bytes records;
        Bytes data;
        U32(records, 3);
        std::vector<uint32_t> chunks;
        for (const char* name : {"pic.png", "Photo.JPG", "notes.txt"}) {
            const uint32_t at = 7 + static_cast<uint32_t>(data.size());
            if (gameList && std::string_view(name) != "notes.txt") {
                StoredMember(records, name, 40, at);
                Append(data, text);
            } else {
                Append(data, Chunks(text, 8192, chunks));
                CompressedMember(records, name, 40, at, chunks);
            }
        }
        Bytes expected;
        Archive(expected, "assets", data, records);
        EXPECT_EQ(DirectoryOf(out.GetData()), records) << gameList;
        EXPECT_EQ(out.GetData(), expected) << gameList;
        EXPECT_EQ(ReadU32(DirectoryOf(out.GetData()), 4), gameList ? 1u : 5u);  // flags of pic.png
    }
}

// A second archive appended to a file keeps its offsets from its own start, and both
// open; members of one and two chunks come back whole.
TEST(ArchiveBuild, AppendsASecondArchiveToAFile) {
    CMemFile out("both.bz", Norv::kModeReadWriteNew);
    const Bytes exact = Random(8192, 1), oneMore = Random(8193, 2);
    {
        CArchiveDrive builder;
        ASSERT_TRUE(builder.Create(&out, "levels", false));
        ASSERT_TRUE(builder.AddFile(*Source("a", exact), "", true));
        ASSERT_TRUE(builder.Finish(false));
    }
    {
        CArchiveDrive builder;
        ASSERT_TRUE(builder.Create(&out, "assets", false));
        ASSERT_TRUE(builder.AddFile(*Source("b", oneMore), "", true));
        ASSERT_TRUE(builder.Finish(false));
    }
    // One chunk for 8192 bytes, two for 8193 with one byte in the second.
    Bytes directory = DirectoryOf(out.GetData());
    EXPECT_EQ(ReadU32(directory, 4 + 4 + 2 + 8), 2u);
    EXPECT_EQ(directory.size(), 4 + 4 + 2 + 8 + 4 + 2 * 4u);

    CMemFile in("both.bz", out.GetData().data(), out.GetData().size());
    CArchiveDrive drive;
    ASSERT_TRUE(drive.Open(&in, "levels", false));
    EXPECT_EQ(ReadMember(drive, "a"), exact);
    EXPECT_EQ(drive.GetCacheStats().loads, 1u);
    ASSERT_TRUE(drive.Open(&in, "assets", false));
    EXPECT_EQ(ReadMember(drive, "b"), oneMore);
    EXPECT_EQ(drive.GetCacheStats().loads, 2u);
}

TEST(ArchiveBuild, ReportsProgressPerChunk) {
    CMemFile out("out.bz", Norv::kModeReadWriteNew);
    CArchiveDrive builder;
    std::vector<std::pair<std::string, float>> calls;
    builder.SetProgressCallback([&](const CString& name, float f) { calls.emplace_back(name.ToStdString(), f); });
    ASSERT_TRUE(builder.Create(&out, "assets", false));
    ASSERT_TRUE(builder.AddFile(*Source("song.ogg", Random(20000, 3)), "", true));
    const std::vector<std::pair<std::string, float>> expected = {
        {"song.ogg", 0.0f}, {"song.ogg", 8192 / 20000.0f}, {"song.ogg", 16384 / 20000.0f},
        {"song.ogg", 1.0f}, {"song.ogg", 1.0f}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(builder.GetBytesAdded(), 20000u);
}

TEST(ArchiveBuild, RefusesWhatTheTreeCannotHold) {
    CArchiveDrive builder;
    CMemFile readOnly("ro", "x", 1);
    EXPECT_FALSE(builder.Create(&readOnly, "assets", false));
    EXPECT_FALSE(builder.AddFile(*Source("a", Of("x")), "", true));  // not building
    CMemFile out("out.bz", Norv::kModeReadWriteNew);
    EXPECT_FALSE(builder.Create(&out, "", false));
    EXPECT_FALSE(builder.Create(&out, "assets", false, 0));
    ASSERT_TRUE(builder.Create(&out, "assets", false));
    for (const char* bad : {"a/b", "a\\b", "..", "."}) {
        EXPECT_FALSE(builder.AddFile(*Source("s", Of("x")), bad, true)) << bad;
        EXPECT_FALSE(builder.EnterNewFolder(bad)) << bad;
    }
    ASSERT_TRUE(builder.AddFile(*Source("dir/file.txt", Of("x")), "", true));  // takes "file.txt"
    EXPECT_FALSE(builder.AddFile(*Source("s", Of("y")), "file.txt", true));    // already there
    CMemFile closed("closed", Norv::kModeRead);
    closed.Close();
    EXPECT_FALSE(builder.AddFile(closed, "closed.txt", true));
    // Folders as deep as a reader takes, and no deeper.
    for (int depth = 1; depth <= CArchiveDrive::kMaxDepth; ++depth) ASSERT_TRUE(builder.EnterNewFolder("d")) << depth;
    EXPECT_FALSE(builder.EnterNewFolder("d"));
    ASSERT_TRUE(builder.AddFile(*Source("deep", Of("bottom")), "", true));
    ASSERT_TRUE(builder.Finish(false));

    CMemFile in("in", out.GetData().data(), out.GetData().size());
    CArchiveDrive drive;
    ASSERT_TRUE(drive.Open(&in, "assets", false));
    EXPECT_EQ(ReadMember(drive, "file.txt"), Of("x"));
    CString deep;
    for (int depth = 1; depth <= CArchiveDrive::kMaxDepth; ++depth) deep += "d/";
    EXPECT_EQ(ReadMember(drive, deep + "deep"), Of("bottom"));
}

// A folder tree on disk becomes an archive with the same tree and bytes; the temporary
// file it is written to does not stay behind.
TEST(ArchiveBuild, BuildsFromAFolderTree) {
    STempFolder source("archive_build_source");
    const Bytes big = Random(70000, 4);
    source.Write("system/fonts/arial28.fnt", Of("font"));
    source.Write("system/fonts/arial28_0.png", Random(3000, 5));
    source.Write("system/sounds/ping.wav", Random(9000, 6));
    source.Write("gamemode/background.jpg", Random(100, 7));
    source.Write("music.ogg", big);
    source.Write("readme.txt", big);
    source.Write("empty.txt", {});
    fs::create_directories(source.path / "nothing_here");

    STempFolder target("archive_build_target");
    const CString archive = target.Host("assets.bz");
    std::vector<float> shares;
    ASSERT_TRUE(Norv::BuildArchiveFromFolder(archive, "assets", source.Host(),
                                             [&](const CString&, float share) { shares.push_back(share); }));
    EXPECT_FALSE(fs::exists(target.path / "assets.bz.tmp"));
    ASSERT_FALSE(shares.empty());
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.front(), 0.0f);
    EXPECT_EQ(shares.back(), 1.0f);

    CArchiveDrive drive;
    ASSERT_TRUE(drive.OpenPath(archive, "assets"));
    CArray<SDriveEntry> root;
    ASSERT_TRUE(drive.List(root));
    std::vector<std::string> names;
    for (const auto& e : root) names.push_back(e.name.ToStdString() + (e.isFolder ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"empty.txt", "gamemode/", "music.ogg", "nothing_here/", "readme.txt",
                                               "system/"}));
    for (const char* path : {"system/fonts/arial28.fnt", "system/fonts/arial28_0.png", "system/sounds/ping.wav",
                             "gamemode/background.jpg", "music.ogg", "readme.txt", "empty.txt"}) {
        std::ifstream in(source.path / path, std::ios::binary);
        Bytes expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(ReadMember(drive, CString("/") + path), expected) << path;
    }
    EXPECT_TRUE(drive.ChangeDir("/nothing_here"));
    EXPECT_EQ(drive.GetFileSize("/music.ogg"), big.size());

    // A missing source folder builds nothing and leaves no file.
    EXPECT_FALSE(Norv::BuildArchiveFromFolder(target.Host("levels.bz"), "levels", source.Host("missing")));
    EXPECT_FALSE(fs::exists(target.path / "levels.bz"));
    EXPECT_FALSE(fs::exists(target.path / "levels.bz.tmp"));
}

// What the game does on start: mount the archive, building it from its folder when it is
// missing or damaged; an archive without a folder beside it is used as it is.
TEST(ArchiveBuild, MountsOrBuildsTheGamesArchives) {
    STempFolder game("archive_mount_game");
    game.Write("levels/pack1/level1.bzlevel", Of("level one"));
    const CString archive = game.Host("levels.bz"), folder = game.Host("levels");
    int reports = 0;
    auto count = [&](const CString&, float) { ++reports; };

    CArchiveDrive drive;
    ASSERT_TRUE(Norv::MountOrBuildArchive(drive, archive, "levels", folder, count));  // missing: built
    EXPECT_GT(reports, 0);
    EXPECT_EQ(ReadMember(drive, "/pack1/level1.bzlevel"), Of("level one"));
    drive.Close();

    reports = 0;
    game.Write("levels/pack1/level1.bzlevel", Of("changed"));
    ASSERT_TRUE(Norv::MountOrBuildArchive(drive, archive, "levels", folder, count));  // present: used
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(ReadMember(drive, "/pack1/level1.bzlevel"), Of("level one"));
    drive.Close();

    game.Write("levels.bz", Of("damaged beyond use, and long enough to be looked at"));
    ASSERT_TRUE(Norv::MountOrBuildArchive(drive, archive, "levels", folder, count));  // damaged: rebuilt
    EXPECT_GT(reports, 0);
    EXPECT_EQ(ReadMember(drive, "/pack1/level1.bzlevel"), Of("changed"));
    drive.Close();

    // Without the folder a damaged archive stays as it is and nothing mounts.
    fs::remove_all(game.path / "levels");
    game.Write("levels.bz", Of("damaged"));
    EXPECT_FALSE(Norv::MountOrBuildArchive(drive, archive, "levels", folder, count));
    EXPECT_FALSE(drive.IsOpen());
    EXPECT_TRUE(fs::exists(game.path / "levels.bz"));
    fs::remove(game.path / "levels.bz");
    EXPECT_FALSE(Norv::MountOrBuildArchive(drive, archive, "levels", folder, count));
    EXPECT_FALSE(fs::exists(game.path / "levels.bz"));
}
