// Where the game looks for its data and where it writes: beside itself in a development
// build, in the desktop's folders when installed; the pictures folder the desktop names;
// and the archives an installed game keeps in its cache.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <optional>

#include "app/locations.h"
#include "app_test_support.h"
#include "platform/host_folders.h"

using namespace AppTest;
using namespace Bounzel;

namespace {

class Locations : public CAppTest {
protected:
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value.has_value()) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        SetWriteLocations(SWriteLocations{});
        CAppTest::TearDown();
    }
    void SetEnv(const std::string& name, const char* value) {
        if (!saved.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name.c_str(), value, 1);
        else unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved;
};

}  // namespace

TEST(WriteLocations, BesideTheGameUnlessInstalled) {
    const SHostBaseFolders bases{"/home/p/.local/state", "/home/p/.cache/", "/home/p/Bilder", "/home/p/.local/share"};
    struct SCase {
        bool installed;
        SHostBaseFolders bases;
        const char *logs, *screenshots, *archives, *userLevels;
    };
    const SCase cases[] = {
        {false, bases, "logs/", "screenshots/", "", "user levels/"},
        {true, bases, "/home/p/.local/state/Varnhold/Bounzel/logs/", "/home/p/Bilder/Bounzel/",
         "/home/p/.cache/Varnhold/Bounzel/", "/home/p/.local/share/Varnhold/Bounzel/user levels/"},
        // No base folder for one of them: that one stays beside the game.
        {true, {"", "/c", "/", ""}, "logs/", "/Bounzel/", "/c/Varnhold/Bounzel/", "user levels/"},
    };
    for (const auto& c : cases) {
        SWriteLocations where = ChooseWriteLocations(c.installed, c.bases);
        EXPECT_EQ(where.installed, c.installed);
        EXPECT_EQ(where.logs, c.logs);
        EXPECT_EQ(where.screenshots, c.screenshots);
        EXPECT_EQ(where.archives, c.archives);
        EXPECT_EQ(where.userLevels, c.userLevels);
    }
}

TEST_F(Locations, GameFolderIsBesideTheExecutableOrTheInstalledDataFolder) {
    const fs::path bin = root / "prefix" / "games", data = root / "prefix" / "share" / "games" / "bounzel";
    fs::create_directories(bin);
    const std::string relative = "../share/games/bounzel";
    // No data anywhere: the executable's folder.
    SGameFolder found = FindGameFolder(bin.string(), relative);
    EXPECT_EQ(found.path, bin.string());
    EXPECT_FALSE(found.installed);
    // The installed data folder.
    fs::create_directories(data / "cfg");
    found = FindGameFolder(bin.string(), relative);
    EXPECT_EQ(found.path, bin.string() + "/" + relative);
    EXPECT_TRUE(found.installed);
    // Data beside the executable wins: a development build never counts as installed.
    fs::create_directories(bin / "cfg");
    found = FindGameFolder(bin.string(), relative);
    EXPECT_EQ(found.path, bin.string());
    EXPECT_FALSE(found.installed);
}

TEST_F(Locations, BaseFoldersFollowXdgAndTheHomeFolder) {
    SetEnv("HOME", "/home/p/");
    SetEnv("XDG_STATE_HOME", nullptr);
    SetEnv("XDG_CACHE_HOME", "relative/cache");  // not absolute: ignored
    EXPECT_EQ(HostUserStateBase(), "/home/p/.local/state");
    EXPECT_EQ(HostUserCacheBase(), "/home/p/.cache");
    SetEnv("XDG_STATE_HOME", "/s");
    SetEnv("XDG_CACHE_HOME", "/c");
    EXPECT_EQ(HostUserStateBase(), "/s");
    EXPECT_EQ(HostUserCacheBase(), "/c");
    SetEnv("HOME", nullptr);
    SetEnv("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(HostUserStateBase(), "");
}

TEST_F(Locations, PicturesFolderIsWhatXdgUserDirSaysElseHomePictures) {
    // A stand-in xdg-user-dir on the path answers what each case needs.
    const fs::path tools = root / "tools";
    fs::create_directories(tools);
    SetEnv("PATH", tools.c_str());
    SetEnv("HOME", "/home/p");
    auto answer = [&](const std::string& script) {
        WriteTextFile(tools / "xdg-user-dir", "#!/bin/sh\n" + script + "\n");
        chmod((tools / "xdg-user-dir").c_str(), 0755);
    };
    struct SCase {
        const char* script;
        const char* folder;
    };
    const SCase cases[] = {
        {"[ \"$1\" = PICTURES ] && echo /home/p/Bilder/", "/home/p/Bilder"},
        {"echo /home/p", "/home/p/Pictures"},  // not set up: the home folder
        {"echo relative", "/home/p/Pictures"},
        {"exit 1", "/home/p/Pictures"},
        {"", "/home/p/Pictures"},
    };
    for (const auto& c : cases) {
        answer(c.script);
        EXPECT_EQ(HostPicturesFolder(), c.folder) << c.script;
    }
    fs::remove(tools / "xdg-user-dir");
    EXPECT_EQ(HostPicturesFolder(), "/home/p/Pictures");
}

TEST_F(Locations, InstalledGameBuildsArchivesInTheCacheAndRebuildsThemAfterAnUpdate) {
    SWriteLocations installed = ChooseWriteLocations(true, {"", (root / "cache").string(), "", ""});
    const Norv::CString archive = installed.archives + "assets.bz";
    WriteTextFile(root / "assets" / "a.txt", "one");

    // Beside the game while the game folder is writable.
    EXPECT_EQ(ArchivePathFor(SWriteLocations{}, "assets/", "assets.bz"), "assets.bz");
    // In the cache, and kept while the folder is unchanged.
    EXPECT_EQ(ArchivePathFor(installed, "assets/", "assets.bz"), archive);
    WriteTextFile(fs::path(archive.ToStdString()), "built");
    NoteArchiveSource(archive, "assets/");
    EXPECT_EQ(ArchivePathFor(installed, "assets/", "assets.bz"), archive);
    EXPECT_TRUE(fs::exists(archive.ToStdString()));
    // A changed folder: the old archive goes, so that it is built again.
    WriteTextFile(root / "assets" / "b.txt", "two");
    EXPECT_EQ(ArchivePathFor(installed, "assets/", "assets.bz"), archive);
    EXPECT_FALSE(fs::exists(archive.ToStdString()));
    EXPECT_TRUE(Logged("'" + archive.ToStdString() + "' was not built from the game's 'assets/' as it is now: "
                       "building it again"));
    // One built without a note (an older game) is not trusted either.
    WriteTextFile(fs::path(archive.ToStdString()), "built");
    EXPECT_EQ(ArchivePathFor(installed, "assets/", "assets.bz"), archive);
    EXPECT_FALSE(fs::exists(archive.ToStdString()));
    // Without the folder nothing could be rebuilt: what is there stays.
    WriteTextFile(fs::path(archive.ToStdString()), "built");
    fs::remove_all(root / "assets");
    EXPECT_EQ(ArchivePathFor(installed, "assets/", "assets.bz"), archive);
    EXPECT_TRUE(fs::exists(archive.ToStdString()));
    // Shipped built beside the game by the install: used as it is.
    WriteTextFile(root / "assets.bz", "shipped");
    EXPECT_EQ(ArchivePathFor(installed, "assets/", "assets.bz"), "assets.bz");
}

TEST(FolderFingerprint, ChangesWithAnyNameSizeOrTime) {
    BounzelTest::CScratchFolder scratch("bounzel_fingerprint");
    const fs::path folder = scratch.Path() / "data";
    EXPECT_EQ(FolderFingerprint(folder.string()), "");
    WriteTextFile(folder / "sub" / "a.txt", "one");
    const Norv::CString first = FolderFingerprint(folder.string());
    EXPECT_FALSE(first.IsEmpty());
    EXPECT_EQ(FolderFingerprint(folder.string()), first);
    const auto stamp = fs::last_write_time(folder / "sub" / "a.txt");
    fs::last_write_time(folder / "sub" / "a.txt", stamp - std::chrono::seconds(5));
    EXPECT_NE(FolderFingerprint(folder.string()), first);
    fs::last_write_time(folder / "sub" / "a.txt", stamp);
    EXPECT_EQ(FolderFingerprint(folder.string()), first);
    fs::rename(folder / "sub" / "a.txt", folder / "sub" / "b.txt");
    EXPECT_NE(FolderFingerprint(folder.string()), first);
}
