/*
 * Drives CGame's main loop against a fake display and a test clock. The fixture hands the game the
 * fake display before Init, trims the game clock back to one frame, and makes each present move
 * the time on a sixtieth of a second. That is how ticks come due during Run. Each test gives a
 * CRecordingMode onTick or onStart hooks that quit, finish, ask for display changes or pause. It
 * then checks what Run returns, the mode's and display's counters, the journal, the log and the
 * files in the data folder. Frame-rate figures and the mounting of the data drives are tested on
 * the game directly.
 */
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "app/screens.h"
#include "app_test_support.h"

using namespace AppTest;
using Bounzel::CGame;
using Bounzel::GetGameClock;

namespace {

class GameLoop : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        game = std::make_unique<CGame>();
        game->SetDisplayPort(&display);
        // Whatever Init or an earlier test left on the game clock is popped below, back to a
        // single frame, so each run starts from the bottom frame.
        game->Init();
        while (GetGameClock().GetFrameCount() > 1) GetGameClock().PopFrame();
        // Each presented frame takes a sixtieth of a second.
        display.onPresent = [this] { now += 1.0 / 60.0; };
    }
    void TearDown() override {
        // The pause factory in the pause test captures that test's locals by reference. Clearing
        // it keeps any later test from calling it.
        Bounzel::RegisterScreen(Bounzel::EScreen::kPause, nullptr);
        game.reset();
        CAppTest::TearDown();
    }

    // Collects lines such as "title End" as the recording modes start, tick, end and are deleted.
    CJournal journal;
    CFakeDisplay display;
    std::unique_ptr<CGame> game;
};

}  // namespace

// At a sixtieth of a second per frame, tick 150 comes some ninety frames in. The quit then ends
// and unwinds the mode, and exit code 0 writes both files.
TEST_F(GameLoop, RunsTheTopModeUntilQuitAndSavesOnANormalEnd) {
    CRecordingMode mode("title", journal);
    mode.onTick = [&](int n) {
        if (n == 150) game->Quit(0);
        return true;
    };
    game->SetMode(&mode);
    EXPECT_EQ(game->Run(), 0);
    EXPECT_EQ(mode.ticks, 150);
    EXPECT_EQ(journal.back(), "title End");
    EXPECT_EQ(game->GetModeCount(), 0u);
    EXPECT_EQ(display.locks, display.unlocks);
    EXPECT_TRUE(fs::exists(dataFolder / "user.cfg"));
    EXPECT_TRUE(fs::exists(dataFolder / "hiscores.cfg"));
    EXPECT_TRUE(Logged("Written user.cfg"));
    EXPECT_TRUE(Logged("Writing high score tables"));
}

// Non-negative exit codes save user.cfg and hiscores.cfg, and negative ones save neither.
TEST_F(GameLoop, ExitCodesDecideWhetherSettingsAreSaved) {
    struct {
        int code;
        bool saved;
    } cases[] = {{1, true}, {0, true}, {-1, false}, {-7, false}};
    for (auto& c : cases) {
        // The folder is emptied so that each case's files can only come from its own run.
        fs::remove_all(dataFolder);
        CRecordingMode mode("m", journal);
        mode.onTick = [&](int) {
            game->Quit(c.code);
            return true;
        };
        // A second added to the time makes ticks due on the first frame of each run, so onTick is
        // reached and quits.
        now += 1.0;
        game->SetMode(&mode);
        EXPECT_EQ(game->Run(), c.code);
        EXPECT_EQ(fs::exists(dataFolder / "user.cfg"), c.saved) << "exit code " << c.code;
        EXPECT_EQ(fs::exists(dataFolder / "hiscores.cfg"), c.saved) << "exit code " << c.code;
    }
}

// The top mode finishes on its fifth tick and is popped. The loop goes on with the bottom mode,
// whose first tick quits with 3.
TEST_F(GameLoop, FinishedModeIsPoppedAndTheLoopEndsWithTheStack) {
    CRecordingMode bottom("bottom", journal), top("top", journal);
    int drawsWhenFinished = -1;
    top.onTick = [&](int n) {
        if (n == 5) {
            top.SetFinished();
            drawsWhenFinished = top.draws;
        }
        return true;
    };
    bottom.onTick = [&](int) {
        game->Quit(3);
        return true;
    };
    game->SetMode(&bottom);
    game->PushMode(&top);
    EXPECT_EQ(game->Run(), 3);
    EXPECT_EQ(top.ticks, 5);
    EXPECT_EQ(top.draws, drawsWhenFinished);  // not drawn in the frame it finished
    // One tick for the bottom mode shows that the loop carried on after the pop and stopped at the
    // quit.
    EXPECT_EQ(bottom.ticks, 1);
}

// With nothing on the stack Run never locks the display. The initial exit code 1 is not negative,
// so the settings are still written.
TEST_F(GameLoop, EmptyStackEndsAtOnceWithTheInitialExitCode) {
    EXPECT_EQ(game->Run(), 1);
    EXPECT_EQ(display.locks, 0);
    EXPECT_TRUE(Logged("Written user.cfg"));
}

TEST_F(GameLoop, FailedLockSkipsTheFrame) {
    CRecordingMode mode("m", journal);
    // Time moves only when a frame is presented. The two failed passes therefore leave it at the
    // start, and the first frame that locks has no tick due. That frame's present moves the time
    // on a sixtieth, and the next frame's tick quits.
    display.lockFailures = 2;
    mode.onTick = [&](int) {
        game->Quit(0);
        return true;
    };
    game->SetMode(&mode);
    game->Run();
    // Two skipped passes, a frame with no tick due yet, and the frame that quits.
    EXPECT_EQ(display.locks, 4);
    // Only the two locks that succeeded are unlocked, and the mode is drawn in both of those
    // frames.
    EXPECT_EQ(display.unlocks, 2);
    EXPECT_EQ(mode.draws, 2);
    EXPECT_EQ(game->GetFrameCount(), 3u);
}

TEST_F(GameLoop, DisplayChangeIsAppliedAfterTheFrameWithAWindowedFallback) {
    // failures is how many display changes fail. calls lists every change the display was asked
    // for, in order.
    struct {
        bool fullscreen;
        int depth;
        int failures;
        std::vector<std::string> calls;
    } cases[] = {
        {true, 16, 0, {"1 640x480x16 1"}},
        {false, 16, 0, {"0 640x480x32 0"}},  // windows are always 32 bits
        {true, 16, 1, {"1 640x480x16 1", "0 640x480x32 0"}},
    };
    for (auto& c : cases) {
        display.calls.clear();
        display.failures = c.failures;
        CRecordingMode mode("m", journal);
        mode.onTick = [&](int n) {
            if (n == 1) game->RequestDisplayChange(c.fullscreen, c.depth);
            if (n == 20) game->Quit(0);
            return true;
        };
        game->SetMode(&mode);
        game->Run();
        EXPECT_EQ(display.calls, c.calls);
        // The request flag is cleared once the change has been carried out, whether or not it fell
        // back.
        EXPECT_FALSE(game->IsDisplayChangeRequested());
    }
}

TEST_F(GameLoop, FullRedrawFillsBothBuffers) {
    CRecordingMode mode("m", journal);
    int frames = 0;
    mode.onTick = [&](int n) {
        if (n == 1) game->SetFullRedraw();
        return true;
    };
    // Here a present moves the time a hundredth of a second and counts frames, and the tenth
    // present quits.
    display.onPresent = [&] {
        now += 0.01;
        if (++frames == 10) game->Quit(0);
    };
    game->SetMode(&mode);
    game->Run();
    // One full redraw: two extra locks and presents, and the mode drawn twice more.
    EXPECT_EQ(display.locks, 10 - 2 + 2);
    EXPECT_EQ(mode.draws, 8 + 2);
    // The full-redraw flag is cleared once both buffers have been filled.
    EXPECT_FALSE(game->GetFullRedraw());
}

TEST_F(GameLoop, FrameRateFiguresWaitForMoreThanASecond) {
    game->MeasureFrame(0.0);  // the period starts at the first measure
    for (int i = 1; i <= 10; ++i) game->MeasureFrame(i * 0.1);
    EXPECT_EQ(game->GetFramesPerSecond(), 0.0);  // exactly one second is not more than one
    game->AddLoopBodyDuration(0.004);
    game->AddLoopBodyDuration(0.006);
    game->MeasureFrame(1.1);
    EXPECT_NEAR(game->GetFramesPerSecond(), 12 / 1.1, 1e-9);
    EXPECT_NEAR(game->GetPotentialFramesPerSecond(), 200.0, 1e-9);
}

TEST_F(GameLoop, WindowCloseAsksTheTopMode) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL runs with its dummy video driver, so the quit events can be pushed and polled without a
    // window.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    CRecordingMode mode("m", journal);
    mode.answerQuit = true;  // "are you sure?": the close is ignored at first
    int frames = 0;
    display.onPresent = [&] {
        now += 0.01;
        ++frames;
        if (frames == 5) {
            mode.answerQuit = false;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    // The first close arrives before the loop starts and is refused by the mode's answer. The
    // second, pushed in the fifth present, is accepted.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    game->SetMode(&mode);
    EXPECT_EQ(game->Run(), 1);
    EXPECT_EQ(mode.quitRequests, 2);
    // The loop stopped before presenting a sixth frame.
    EXPECT_EQ(frames, 5);
    SDL_Quit();
}

TEST_F(GameLoop, DataDrivesAreFoldersWhenArchivesAreDisabled) {
    game = std::make_unique<CGame>();  // Init mounted the assets drive for the sprites already
    WriteTextFile(root / "assets" / "system" / "note.txt", "asset");
    WriteTextFile(root / "levels" / "pack" / "one.bzlevel", "level");
    // The setting is made before any drive is first asked for, since the drives are mounted then.
    Bounzel::GetStartupConfig().Set("disablearchive", "yes");
    auto assets = game->GetAssetsDrive().OpenFile("/system/note.txt", Norv::kModeRead);
    EXPECT_TRUE(assets->IsOpen());
    // Asking twice yields the same drive object.
    EXPECT_EQ(&game->GetAssetsDrive(), &game->GetAssetsDrive());  // mounted once
    EXPECT_TRUE(game->GetLevelsDrive().OpenFile("pack/one.bzlevel", Norv::kModeRead)->IsOpen());
    EXPECT_TRUE(game->GetRootDrive().OpenFile("assets/system/note.txt", Norv::kModeRead)->IsOpen());
}

TEST_F(GameLoop, ArchivesAreBuiltFromTheFoldersOnFirstUse) {
    game = std::make_unique<CGame>();  // Init mounted the assets drive for the sprites already
    WriteTextFile(root / "assets" / "system" / "note.txt", "asset");
    auto file = game->GetAssetsDrive().OpenFile("/system/note.txt", Norv::kModeRead);
    ASSERT_TRUE(file->IsOpen());
    char text[5];
    ASSERT_TRUE(file->Read(text, 5));
    EXPECT_EQ(std::string(text, 5), "asset");
    // Opening a file in the assets drive built assets.bz at the root from the assets folder.
    EXPECT_TRUE(std::filesystem::exists(root / "assets.bz"));
    EXPECT_TRUE(game->GetAssetsDrive().IsValid());
}

TEST_F(GameLoop, UnmountableArchiveLeavesADriveWhereEveryLookupFails) {
    // Neither "levels.bz" nor a "levels" folder to build it from.
    auto file = game->GetLevelsDrive().OpenFile("/pack/one.bzlevel", Norv::kModeRead);
    EXPECT_FALSE(file->IsOpen());
    // The lookup still returns a file object, a null one that is not open, so callers need not
    // check for a missing pointer.
    EXPECT_TRUE(file->IsNull());
    EXPECT_FALSE(game->GetLevelsDrive().IsValid());
}

TEST_F(GameLoop, PauseAskedInATickStopsTheTicksAndComesAfterTheFrame) {
    CRecordingMode playing("game", journal);
    int drawsAtRequest = -1, ticksAtPause = -1, drawsAtPause = -1;
    Bounzel::RegisterScreen(Bounzel::EScreen::kPause, [&](const Bounzel::SScreenRequest&) {
        auto* pause = new CRecordingMode("pause", journal);
        // When Run quits and unwinds the stack, the pause mode deletes itself.
        pause->deleteOnEnd = true;
        pause->onStart = [&] {
            ticksAtPause = playing.ticks;
            drawsAtPause = playing.draws;
        };
        pause->onTick = [&](int) {
            game->Quit(0);
            return true;
        };
        return pause;
    });
    playing.onTick = [&](int n) {
        if (n == 3) {
            game->RequestPause();
            drawsAtRequest = playing.draws;
        }
        return true;
    };
    // Ten ticks are due in each frame, yet the playing mode stops at its third, the one that asked
    // for the pause.
    display.onPresent = [this] { now += 0.1; };  // ten ticks due in every frame
    game->SetMode(&playing);
    EXPECT_EQ(game->Run(), 0);
    EXPECT_EQ(ticksAtPause, 3);
    // The frame that asked was drawn first, then the picture behind the pause screen.
    EXPECT_EQ(drawsAtPause, drawsAtRequest + 2);
    EXPECT_TRUE(Logged("CGame::Pause"));
}
