// Runs the real game headless in a scratch game folder and reads what it leaves behind.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "app_test_support.h"

using namespace AppTest;

namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class Executable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.Path().empty());
        root = scratch.Path();
        gameFolder = root / "game";
        fs::create_directories(gameFolder);
        fs::copy_file(BOUNZEL_EXECUTABLE, gameFolder / "bounzel");
        executable = gameFolder / "bounzel";
        dataFolder = root / "xdg" / "Varnhold" / "Bounzel";
    }
    // Runs the game from the given folder (the game folder by default); returns its
    // exit status. A run that hangs is killed after two minutes (and fails its test) rather
    // than left behind.
    int Run(const std::vector<std::string>& args, const fs::path& from = {}, const std::string& video = "dummy",
            std::string* out = nullptr) {
        std::string command = "cd " + Quote((from.empty() ? root : from).string()) + " && " + limit +
                              " env SDL_VIDEODRIVER=" + video + " SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" +
                              Quote((root / "xdg").string()) + " " + environment + " " + Quote(executable.string());
        for (const auto& a : args) command += " " + Quote(a);
        const fs::path printed = root / "stdout.txt";
        command += " >" + Quote(printed.string()) + " 2>/dev/null";
        int status = std::system(command.c_str());
        if (out) *out = ReadTextFile(printed);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
    std::string GameLog() { return ReadTextFile(gameFolder / "logs" / "bounzel.log"); }

    // What ends a run that does not end by itself.
    std::string limit = "timeout -s KILL 120";
    // More "NAME=value" words for the run's environment, and the program run.
    std::string environment;
    fs::path executable;

    BounzelTest::CScratchFolder scratch{"bounzel_run"};
    fs::path root, gameFolder, dataFolder;
};

// Every line break of the log is CR LF.
bool OnlyCrLf(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    return true;
}

// A run that ends by itself: the credits, which without a credits file end after their
// two-second wait (the title would wait for the player).
const std::vector<std::string> kShortRun = {"-mode", "credits"};

}  // namespace

TEST_F(Executable, CleanRunWithoutAnyDocuments) {
    EXPECT_EQ(Run(kShortRun), 1);
    std::string log = GameLog();
    EXPECT_TRUE(OnlyCrLf(log));
    std::regex head(
        "^Log started \\d\\d/\\d\\d/\\d\\d, \\d\\d:\\d\\d:\\d\\d\r\n"
        "Bounzel 1\\.1 Built [A-Z][a-z][a-z] [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d\r\n"
        "RELEASE build\r\n\r\n\\*\\*\\* Reading user\\.cfg \\*\\*\\*\r\n");
    EXPECT_TRUE(std::regex_search(log, head)) << log;
    // Nothing to read: the user document holds the two defaults.
    EXPECT_NE(log.find("\r\n'user.cfg' not present. Read 'cfg\\defaultuser.cfg'\r\n; auto-generated\r\n; 2 keys\r\n"
                       "depth= 32\r\nfullscreen= no\r\n*** END user.cfg ***\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\r\nSDL Video Driver: dummy\r\n"), std::string::npos);
    // A clean run: the object report holds only its header and its end.
    std::regex tail(
        "\r\nExit code: 1\r\n\r\n\\*\\*\\* Dumping Objects \\*\\*\\*\r\nEnding object dump\r\n"
        "Log ended \\d\\d/\\d\\d/\\d\\d, \\d\\d:\\d\\d:\\d\\d\r\n-{30}$");
    EXPECT_TRUE(std::regex_search(log, tail)) << log;

    Norv::CConfig user;
    ASSERT_TRUE(user.ReadFile((dataFolder / "user.cfg").c_str()));
    EXPECT_EQ(user.GetKeyCount(), 2u);
    EXPECT_TRUE(fs::exists(dataFolder / "hiscores.cfg"));
}

TEST_F(Executable, DocumentsAndCommandLineMergeInOrder) {
    WriteTextFile(gameFolder / "cfg" / "bounzel.cfg", "mode= title\npack= first\n");
    WriteTextFile(gameFolder / "brand" / "brand.cfg", "name= Bounzel Deluxe\n");
    WriteTextFile(dataFolder / "user.cfg", "fullscreen= no\ndepth= 16\n");
    // A file argument starts the game; the recording ends the run at the first life lost
    // (the pack does not exist, so its level is empty).
    EXPECT_EQ(Run({"-verboselog", "yes", "-pack", "second", "-fullscreen", "yes", "-depth", "a.bzlevel", "b.bzdemo",
                   "-recorddemo", "lost.bzdemo"}),
              1);
    std::string log = GameLog();
    EXPECT_NE(log.find("\r\nFile: b.bzdemo\r\n"), std::string::npos);
    EXPECT_EQ(log.find("File: a.bzlevel"), std::string::npos);  // it became the value of -depth
    EXPECT_NE(log.find("\r\n\r\nStartup options:\r\nmode= title\r\npack= second\r\nbrand=\r\n{\r\n"
                       "\tname= Bounzel Deluxe\r\n}\r\nverboselog= yes\r\nfullscreen= yes\r\ndepth= a.bzlevel\r\n"
                       "recorddemo= lost.bzdemo\r\n\r\n"),
              std::string::npos)
        << log;
    // -fullscreen yes wins over user.cfg; the depth from the command line is used unchanged.
    EXPECT_NE(log.find("\r\nDisplay wanted: fullscreen yes, depth 0\r\n"), std::string::npos) << log;

    // A trailing -depth without a value is ignored: the user's depth stands.
    EXPECT_EQ(Run({"-mode", "credits", "-verboselog", "yes", "-depth"}), 1);
    log = GameLog();
    EXPECT_NE(log.find("\r\nDisplay wanted: fullscreen no, depth 16\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("depth= \"\""), std::string::npos);
}

TEST_F(Executable, ChangesIntoItsFolderUnlessDebug) {
    fs::path elsewhere = root / "elsewhere";
    WriteTextFile(elsewhere / "cfg" / "bounzel.cfg", "pack= from elsewhere\n");
    WriteTextFile(gameFolder / "cfg" / "bounzel.cfg", "pack= from the game folder\n");

    EXPECT_EQ(Run(kShortRun, elsewhere), 1);
    EXPECT_NE(GameLog().find("pack= from the game folder"), std::string::npos);
    EXPECT_FALSE(fs::exists(elsewhere / "logs"));

    EXPECT_EQ(Run({"DEBUG", "-mode", "credits"}, elsewhere), 1);
    EXPECT_NE(ReadTextFile(elsewhere / "logs" / "bounzel.log").find("pack= from elsewhere"), std::string::npos);
}

TEST_F(Executable, SdlFailureEndsWithMinusOneAndWritesNothing) {
    EXPECT_EQ(Run({}, {}, "no-such-video-driver"), 255);
    std::string log = GameLog();
    EXPECT_NE(log.find("\r\nCould not initialize SDL: "), std::string::npos) << log;
    std::regex ended("\r\nLog ended [^\r\n]*\r\n-{30}$");
    EXPECT_TRUE(std::regex_search(log, ended)) << log;
    EXPECT_FALSE(fs::exists(dataFolder / "user.cfg"));
    EXPECT_FALSE(fs::exists(dataFolder / "hiscores.cfg"));
}

TEST_F(Executable, MultipleLogsGiveOneDateStampedFilePerRun) {
    // The log opens before the command line is merged: the setting comes from bounzel.cfg.
    WriteTextFile(gameFolder / "cfg" / "bounzel.cfg", "multiple logs= yes\n");
    EXPECT_EQ(Run(kShortRun), 1);
    EXPECT_FALSE(fs::exists(gameFolder / "logs" / "bounzel.log"));
    int found = 0;
    for (auto& entry : fs::directory_iterator(gameFolder / "logs")) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(std::regex_match(name, std::regex("bzlog \\d\\d_\\d\\d_\\d\\d \\d\\d_\\d\\d_\\d\\d\\.log"))) << name;
        ++found;
    }
    EXPECT_EQ(found, 1);
}

TEST_F(Executable, ATerminationSignalEndsTheRunNormally) {
    // A game in a level never ends by itself, and a window close there only asks "Quit the
    // Game?"; SIGTERM ends the run as a normal end, writing the player's files.
    limit = "timeout --preserve-status -k 5 -s TERM 3";
    EXPECT_EQ(Run({"-mode", "game"}), 1);
    const std::string log = GameLog();
    EXPECT_NE(log.find("\r\nAsked to quit by a signal: ending the run\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\r\nExit code: 1\r\n"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(dataFolder / "user.cfg"));
}

TEST_F(Executable, HelpAndVersionPrintAndEndBeforeAnythingStarts) {
    // Every key the shipped start-up document sets, and the display keys of the player's
    // document, have a line in the usage text.
    Norv::CConfig shipped;
    ASSERT_TRUE(shipped.ReadFile(BOUNZEL_FIXTURES "/../../data/cfg/bounzel.cfg"));
    std::vector<std::string> keys = {"fullscreen", "depth", "scale", "maxfps", "recorddemo", "minigame", "edit"};
    for (const auto& [key, value] : shipped.GetKeys()) keys.push_back(key.ToStdString());
    ASSERT_GT(keys.size(), 12u);

    struct SCase {
        const char* argument;
        bool help;
    };
    for (const SCase& c : {SCase{"-help", true}, SCase{"--help", true}, SCase{"-version", false},
                           SCase{"--version", false}}) {
        std::string out;
        // A video driver that cannot start: the answer comes before SDL is asked for one.
        EXPECT_EQ(Run({"-mode", "credits", c.argument}, {}, "no-such-video-driver", &out), 0) << c.argument;
        if (c.help) {
            EXPECT_EQ(out.rfind("Usage: bounzel ", 0), 0u) << out;
            for (const auto& key : keys) {
                // The key on its own (not the start of a longer one), its values, its meaning.
                std::regex line("\\n  -\"?" + key + "\"?[ .][ \\S]*\\n? +[a-z0-9]");
                EXPECT_TRUE(std::regex_search(out, line)) << c.argument << " lacks a line for " << key << "\n" << out;
            }
        } else {
            EXPECT_EQ(out, "Bounzel 1.1\n");
        }
        EXPECT_FALSE(fs::exists(gameFolder / "logs")) << c.argument;
        EXPECT_FALSE(fs::exists(dataFolder)) << c.argument;
    }
}

TEST_F(Executable, InstalledLayoutFindsItsDataAndWritesToThePlayersFolders) {
    // games/bounzel with its data in share/games/bounzel/, as "cmake --install" lays it out.
    const fs::path prefix = root / "prefix", data = prefix / "share" / "games" / "bounzel";
    fs::create_directories(prefix / "games");
    fs::copy_file(BOUNZEL_EXECUTABLE, prefix / "games" / "bounzel");
    executable = prefix / "games" / "bounzel";
    WriteTextFile(data / "cfg" / "bounzel.cfg", "pack= installed\n");
    WriteTextFile(data / "assets" / "system" / "note.txt", "first\n");
    const fs::path state = root / "state", cache = root / "cache";
    environment = "XDG_STATE_HOME=" + Quote(state.string()) + " XDG_CACHE_HOME=" + Quote(cache.string());
    const fs::path logFile = state / "Varnhold" / "Bounzel" / "logs" / "bounzel.log";

    EXPECT_EQ(Run(kShortRun), 1);
    std::string log = ReadTextFile(logFile);
    EXPECT_NE(log.find("\r\npack= installed\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\r\nExit code: 1\r\n"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(data / "logs"));
    EXPECT_FALSE(fs::exists(data / "assets.bz"));
    // The assets were packed into the cache, with a note of what they were packed from.
    const fs::path archive = cache / "Varnhold" / "Bounzel" / "assets.bz";
    ASSERT_TRUE(fs::exists(archive)) << log;
    EXPECT_TRUE(fs::exists(archive.string() + ".source"));

    // An unchanged install keeps the archive; an update of the installed assets builds it
    // again.
    const auto old = fs::last_write_time(archive) - std::chrono::hours(24);
    fs::last_write_time(archive, old);
    EXPECT_EQ(Run(kShortRun), 1);
    EXPECT_EQ(fs::last_write_time(archive), old);
    WriteTextFile(data / "assets" / "system" / "note.txt", "second\n");
    EXPECT_EQ(Run(kShortRun), 1);
    EXPECT_NE(fs::last_write_time(archive), old);
    log = ReadTextFile(logFile);
    EXPECT_NE(log.find("building it again"), std::string::npos) << log;

    // A prebuilt archive shipped beside the data is used as it is.
    fs::rename(archive, data / "assets.bz");
    fs::remove(archive.string() + ".source");
    EXPECT_EQ(Run(kShortRun), 1);
    EXPECT_FALSE(fs::exists(archive));
}
