/*
 * Exercises the user's data folder and the two documents kept there, through the CAppTest
 * fixture's dataFolder, root folder and log helpers. The tests cover finding and creating the
 * folder, reading user.cfg with cfg/defaultuser.cfg and two built-in keys behind it, keeping an
 * unreadable document as a .bad copy, replacing user.cfg by way of a .tmp file, and reading back
 * high scores.
 */
#include <gtest/gtest.h>

#include "app/settings.h"
#include "app_test_support.h"

using namespace AppTest;
using namespace Bounzel;

namespace {
class UserFiles : public CAppTest {};
}  // namespace

TEST_F(UserFiles, DataFolderIsCreatedUnderTheXdgFolder) {
    Norv::CString folder = GetUserDataFolder();
    EXPECT_EQ(folder.ToStdString(), dataFolder.string() + "/");
    EXPECT_TRUE(fs::is_directory(dataFolder));
}

TEST_F(UserFiles, WithoutAnyDataFolderTheWorkingDirectoryStandsIn) {
    unsetenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    // The value is copied because the pointer getenv returned may not stay valid once HOME is
    // unset; it is put back only if it was set, for the tests that follow.
    std::string savedHome = home ? home : "";
    unsetenv("HOME");
    EXPECT_EQ(GetUserDataFolder(), "");
    if (home) setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(UserFiles, MissingDocumentsGiveOnlyTheTwoDefaults) {
    ReadUserConfig();
    const Norv::CConfig& user = GetUserConfig();
    EXPECT_EQ(user.GetKeyCount(), 2u);
    EXPECT_EQ(user.GetString("depth"), "32");
    EXPECT_EQ(user.GetString("fullscreen"), "no");
    std::string expected = "\r\n\r\n*** Reading user.cfg ***\r\n'user.cfg' path: " + (dataFolder / "user.cfg").string() +
                           "\r\n'user.cfg' not present. Read 'cfg\\defaultuser.cfg'"
                           "\r\n; auto-generated\r\n; 2 keys\r\ndepth= 32\r\nfullscreen= no"
                           "\r\n*** END user.cfg ***\r\n";
    EXPECT_EQ(LogText(), expected);
}

TEST_F(UserFiles, DefaultUserDocumentFillsInForAMissingUserCfg) {
    // defaultuser.cfg supplies speed and overrides fullscreen, while depth still comes from the
    // built-in defaults.
    WriteTextFile(root / "cfg" / "defaultuser.cfg", "speed= 3\nfullscreen= yes\n");
    ReadUserConfig();
    EXPECT_EQ(GetUserConfig().GetString("speed"), "3");
    EXPECT_EQ(GetUserConfig().GetString("fullscreen"), "yes");
    EXPECT_EQ(GetUserConfig().GetString("depth"), "32");
}

TEST_F(UserFiles, ExistingUserCfgIsReadAndDefaultsOnlyFillGaps) {
    WriteTextFile(root / "cfg" / "defaultuser.cfg", "speed= 1\n");
    WriteTextFile(dataFolder / "user.cfg", "speed= 5\ndepth= 16\n");
    ReadUserConfig();
    // The user document wins over defaultuser.cfg for speed, and the default-document message is
    // absent because user.cfg was present.
    EXPECT_EQ(GetUserConfig().GetString("speed"), "5");
    EXPECT_EQ(GetUserConfig().GetString("depth"), "16");
    EXPECT_EQ(GetUserConfig().GetString("fullscreen"), "no");
    EXPECT_FALSE(Logged("'user.cfg' not present. Read 'cfg\\defaultuser.cfg'"));
}

TEST_F(UserFiles, BrokenUserCfgIsKeptAsideBeforeAnythingWritesOverIt) {
    // The unbalanced closing brace makes the read fail; the copy is compared byte for byte, and
    // again after a write, so saving never replaces it.
    const std::string broken = "minigames=\n{\n\t=yes\n}\n}\nprogress= \"precious\"\n";
    WriteTextFile(dataFolder / "user.cfg", broken);
    ReadUserConfig();
    EXPECT_EQ(ReadTextFile(dataFolder / "user.cfg.bad"), broken);
    EXPECT_TRUE(Logged("'user.cfg' could not be read: kept a copy as 'user.cfg.bad'"));
    EXPECT_TRUE(Logged("'user.cfg' not present. Read 'cfg\\defaultuser.cfg'"));
    ASSERT_TRUE(WriteUserConfig());
    EXPECT_EQ(ReadTextFile(dataFolder / "user.cfg.bad"), broken);
}

TEST_F(UserFiles, WritingReplacesTheFileWholeOrNotAtAll) {
    GetUserConfig().Set("speed", 4);
    ASSERT_TRUE(WriteUserConfig());
    EXPECT_TRUE(Logged("Written user.cfg"));
    Norv::CConfig back;
    ASSERT_TRUE(back.ReadFile((dataFolder / "user.cfg").c_str()));
    EXPECT_EQ(back.GetString("speed"), "4");
    EXPECT_FALSE(fs::exists(dataFolder / "user.cfg.tmp"));

    // A write that cannot happen (here the temporary file's place is taken by a folder)
    // leaves the old file as it was.
    const std::string before = ReadTextFile(dataFolder / "user.cfg");
    fs::create_directory(dataFolder / "user.cfg.tmp");
    GetUserConfig().Set("speed", 6);
    EXPECT_FALSE(WriteUserConfig());
    EXPECT_TRUE(Logged("Failed to write user.cfg!"));
    EXPECT_EQ(ReadTextFile(dataFolder / "user.cfg"), before);
}

TEST_F(UserFiles, HighScoresRoundTripAndBrokenOnesAreKept) {
    Norv::CConfig scores;
    scores.Set("bznormal.#0.name", "Quimble");
    ASSERT_TRUE(WriteHiScores(scores));
    Norv::CConfig back;
    EXPECT_TRUE(ReadHiScores(back));
    EXPECT_EQ(back.GetString("bznormal.#0.name"), "Quimble");
    EXPECT_TRUE(Logged("'hiscores.cfg' path: " + (dataFolder / "hiscores.cfg").string()));

    // A lone closing brace is enough to make ReadHiScores fail and keep a .bad copy.
    WriteTextFile(dataFolder / "hiscores.cfg", "}\n");
    Norv::CConfig broken;
    EXPECT_FALSE(ReadHiScores(broken));
    EXPECT_EQ(ReadTextFile(dataFolder / "hiscores.cfg.bad"), "}\n");
}
