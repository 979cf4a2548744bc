/*
 * Checks the start-up helpers one by one, with inputs built in the test: command-line parsing into
 * options, files and the DEBUG flag, file arguments named from the start folder, the display
 * choice, the log file's name, the game clock's time source, and the fall-back from a full-screen
 * display to a window. The clock tests hand ReadHost two fake host functions that read namespace
 * globals, so each case sets those globals before reading. The display test runs on the CAppTest
 * fixture and clears its log between cases, so each LogText comparison sees only one call.
 */
#include <gtest/gtest.h>

#include "app/game_clock.h"
#include "app/log.h"
#include "app/startup.h"
#include "app_test_support.h"

using namespace AppTest;
using namespace Bounzel;

namespace {
// Puts a program name first, as argv has; the single file in the next test shows that
// ParseCommandLine does not count it as a file.
SCommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "bounzel");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}
}  // namespace

TEST(CommandLine, OptionsDebugAndFiles) {
    // Two name/value pairs take four words, so only the last word is a file, and the key count of
    // 2 shows nothing else is stored.
    SCommandLine c = Parse({"-mode", "game", "-depth", "16", "level.bzlevel"});
    EXPECT_EQ(c.options.GetString("mode"), "game");
    EXPECT_EQ(c.options.GetString("depth"), "16");
    ASSERT_EQ(c.files.size(), 1u);
    EXPECT_EQ(c.files[0], "level.bzlevel");
    EXPECT_FALSE(c.stayInFolder);
    EXPECT_EQ(c.options.GetKeyCount(), 2u);
}

TEST(CommandLine, EdgeCases) {
    // A name without a value is dropped, wherever it stands.
    SCommandLine trailing = Parse({"-fullscreen", "yes", "-depth"});
    EXPECT_FALSE(trailing.options.Has("depth"));
    EXPECT_EQ(trailing.options.GetString("fullscreen"), "yes");
    // Here the word after -depth is itself a name, so depth gets no value and -mode takes credits.
    SCommandLine replaced = Parse({"-depth", "-mode", "credits"});
    EXPECT_FALSE(replaced.options.Has("depth"));
    EXPECT_EQ(replaced.options.GetString("mode"), "credits");

    // "DEBUG" is the flag on its own, a value after an option name.
    SCommandLine debug = Parse({"DEBUG", "a.bzlevel", "b.bzdemo"});
    EXPECT_TRUE(debug.stayInFolder);
    EXPECT_EQ(debug.files.size(), 2u);
    SCommandLine value = Parse({"-mode", "DEBUG"});
    EXPECT_FALSE(value.stayInFolder);
    EXPECT_EQ(value.options.GetString("mode"), "DEBUG");
    EXPECT_FALSE(Parse({"debug"}).stayInFolder);  // case matters
}

TEST(CommandLine, FileArgumentsAreNamedFromTheStartFolder) {
    EXPECT_EQ(Bounzel::FromFolder("/home/me", "levels/a.bzlevel"), "/home/me/levels/a.bzlevel");
    EXPECT_EQ(Bounzel::FromFolder("/home/me/", "a.bzlevel"), "/home/me/a.bzlevel");
    EXPECT_EQ(Bounzel::FromFolder("/home/me", "/tmp/a.bzlevel"), "/tmp/a.bzlevel");
    EXPECT_EQ(Bounzel::FromFolder("", "a.bzlevel"), "a.bzlevel");  // no start folder known
}

TEST(DisplayChoice, CommandLineWinsOverTheUserDocument) {
    // Each row holds the command-line document, the user document, and the display they should
    // give; with neither setting, the result is a window at depth 32.
    struct {
        const char* options;
        const char* user;
        bool fullscreen;
        int depth;
    } cases[] = {
        {"", "", false, 32},
        {"", "fullscreen= yes\ndepth= 16", true, 16},
        {"fullscreen= yes", "fullscreen= no", true, 32},
        {"fullscreen= no", "fullscreen= TRUE", false, 32},
        {"depth= abc", "depth= 16", false, 0},  // passed on unchanged
        {"depth= 24", "", false, 24},
    };
    for (auto& c : cases) {
        Norv::CConfig options, user;
        // CMemFile hands the literal text to CConfig::Read as if it were a file's contents.
        Norv::CMemFile o("o", c.options, strlen(c.options)), u("u", c.user, strlen(c.user));
        options.Read(o);
        user.Read(u);
        SDisplayChoice choice = ChooseDisplay(options, user);
        EXPECT_EQ(choice.fullscreen, c.fullscreen) << c.options << " / " << c.user;
        EXPECT_EQ(choice.depth, c.depth) << c.options << " / " << c.user;
    }
}

TEST(LogName, SingleOrDateStamped) {
    EXPECT_EQ(LogFileName(false, "08/20/05", "15:06:46"), "logs/bounzel.log");
    EXPECT_EQ(LogFileName(true, "08/20/05", "15:06:46"), "logs/bzlog 08_20_05 15_06_46.log");
}

TEST(GameClockSource, UnreliableCountersFallBackToTheTickCount) {
    struct {
        bool ok;
        uint64_t counter, frequency;
        double expected;
    } cases[] = {
        {true, 3000000000ull, 1000000000ull, 3.0},
        {true, 1193180ull * 2, 1193180ull, 4.5},
        {true, 2457600ull * 2, 2457600ull, 4.5},
        {false, 5, 1000, 4.5},
        {true, 5, 0, 4.5},
    };
    // A trusted counter gives counter over frequency, as 3e9 / 1e9 = 3.0 s; the two listed
    // frequencies, a failed read and a zero frequency all give the 4500 ms tick count as 4.5 s.
    for (auto& c : cases)
        EXPECT_DOUBLE_EQ(CGameClock::ChooseTime(c.ok, c.counter, c.frequency, 4500), c.expected) << c.frequency;
    // The tick count is read as unsigned.
    EXPECT_DOUBLE_EQ(CGameClock::ChooseTime(false, 0, 0, 0xffffffffu), 4294967.295);
}

namespace {
// A host whose counter answers with a chosen frequency and whose tick count the test moves.
uint64_t g_fakeFrequency = 0;
bool g_fakeCounterOk = true;
uint32_t g_fakeTicks = 0;
// The counter always reads seven periods, so a trusted counter shows a constant 7.0 s while the
// tick count moves, which is what tells the two sources apart.
bool FakeCounter(uint64_t& value, uint64_t& frequency) {
    value = 7 * g_fakeFrequency;
    frequency = g_fakeFrequency;
    return g_fakeCounterOk;
}
uint32_t FakeTickCount() { return g_fakeTicks; }
}  // namespace

TEST(GameClockSource, TimeRunsOnTheTickCountWhenTheCounterIsDistrusted) {
    struct {
        bool ok;
        uint64_t frequency;
        bool fromTicks;
    } cases[] = {{true, 1193180, true}, {true, 2457600, true}, {false, 1000, true}, {true, 1000000000, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.frequency);
        g_fakeCounterOk = c.ok;
        g_fakeFrequency = c.frequency;
        g_fakeTicks = 4500;
        double first = CGameClock::ReadHost(FakeCounter, FakeTickCount);
        g_fakeTicks = 5750;
        double second = CGameClock::ReadHost(FakeCounter, FakeTickCount);
        if (c.fromTicks) {
            EXPECT_DOUBLE_EQ(first, 4.5);
            EXPECT_DOUBLE_EQ(second - first, 1.25);  // time moves with the tick count
        } else {
            EXPECT_DOUBLE_EQ(first, 7.0);
            EXPECT_DOUBLE_EQ(second, 7.0);
        }
    }
}

namespace {
class FakeDisplayFallback : public CAppTest {};
}  // namespace

// display.failures sets how many set calls fail in turn. One failure makes the full-screen request
// fall back to a window. Two make the window fail as well, after which the call gives up and
// returns false.
TEST_F(FakeDisplayFallback, FullScreenFailureRetriesWindowedAndBothFailingGivesUp) {
    CFakeDisplay display;
    EXPECT_TRUE(SetDisplayWithFallback(display, true, 16));
    EXPECT_EQ(LogText(), "\r\nSetting display yes 640x480x16");

    log.Clear();
    display.failures = 1;
    EXPECT_TRUE(SetDisplayWithFallback(display, true, 16));
    EXPECT_EQ(LogText(), "\r\nSetting display yes 640x480x16\r\nFAILED\r\nSetting display no 640x480x16");
    EXPECT_EQ(display.calls.back(), "0 640x480x16 0");

    log.Clear();
    display.failures = 2;
    EXPECT_FALSE(SetDisplayWithFallback(display, false, 32));
    EXPECT_EQ(LogText(),
              "\r\nSetting display no 640x480x32\r\nFAILED\r\nSetting display no 640x480x32\r\nFAILED"
              "\r\nFailed to set any display! (Quiting)");
}
