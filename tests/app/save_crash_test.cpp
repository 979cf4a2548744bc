// What a crash or a full disk leaves of the player's two saved files. Each save runs in a
// forked child that is killed just before one step of replacing the file; whatever step
// it dies at, the file must afterwards hold the old document or the new one, byte for
// byte, and never the half-written temporary file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "app/settings.h"
#include "app_test_support.h"
#include "platform/host_file.h"

using namespace AppTest;
using namespace Bounzel;

namespace {

EHostSaveStep g_killAt = EHostSaveStep::kCount;
int g_failWith = 0;
EHostSaveStep g_failAt = EHostSaveStep::kCount;

int KillAtStep(EHostSaveStep step) {
    if (step == g_killAt) kill(getpid(), SIGKILL);
    return 0;
}
int FailAtStep(EHostSaveStep step) { return step == g_failAt ? g_failWith : 0; }

struct SSavedFile {
    const char* name;
    // Saves the document with the given value, as the game does.
    std::function<bool(const char* value)> save;
};

class SaveCrash : public CAppTest {
protected:
    std::vector<SSavedFile> Files() {
        return {
            {"user.cfg",
             [](const char* value) {
                 GetUserConfig().Set("player.name", value);
                 return WriteUserConfig();
             }},
            {"hiscores.cfg",
             [](const char* value) {
                 Norv::CConfig scores;
                 for (int i = 0; i < 10; ++i) {
                     scores.Set(Norv::CString::Formatted("bznormal.scores.#%d.name", i), value);
                     scores.Set(Norv::CString::Formatted("bznormal.scores.#%d.score", i), 1000 - i);
                 }
                 return WriteHiScores(scores);
             }},
        };
    }
};

}  // namespace

TEST_F(SaveCrash, AKilledSaveLeavesTheOldFileOrTheNewOneAtEveryStep) {
    for (const SSavedFile& file : Files()) {
        SCOPED_TRACE(file.name);
        const fs::path path = dataFolder / file.name;
        ASSERT_TRUE(file.save("the new document, long enough to be written in two parts"));
        const std::string newer = ReadTextFile(path);
        for (int step = 0; step <= static_cast<int>(EHostSaveStep::kCount); ++step) {
            SCOPED_TRACE(step);
            ASSERT_TRUE(file.save("old"));
            const std::string older = ReadTextFile(path);
            ASSERT_NE(older, newer);

            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                g_killAt = static_cast<EHostSaveStep>(step);
                SetHostSaveFault(&KillAtStep);
                file.save("the new document, long enough to be written in two parts");
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed";

            // Before the rename the old file stands; from the rename on, the new one.
            const std::string after = ReadTextFile(path);
            if (step <= static_cast<int>(EHostSaveStep::kRename)) {
                EXPECT_EQ(after, older);
            } else {
                EXPECT_EQ(after, newer);
            }
        }
        // A stale temporary file from a killed save does not stand in the next one's way.
        ASSERT_TRUE(file.save("the new document, long enough to be written in two parts"));
        EXPECT_EQ(ReadTextFile(path), newer);
        EXPECT_FALSE(fs::exists(dataFolder / (std::string(file.name) + ".tmp")));
    }
}

TEST_F(SaveCrash, AFullDiskKeepsTheOldFileAndSaysSo) {
    // The host reports "no space" where a full disk does: on a write, or only when the
    // file is pushed to the disk or closed.
    for (EHostSaveStep step : {EHostSaveStep::kCreate, EHostSaveStep::kWriteFirstHalf, EHostSaveStep::kWriteSecondHalf,
                               EHostSaveStep::kSync, EHostSaveStep::kClose}) {
        for (const SSavedFile& file : Files()) {
            SCOPED_TRACE(std::string(file.name) + " at " + HostSaveStepName(step));
            const fs::path path = dataFolder / file.name;
            ASSERT_TRUE(file.save("old"));
            const std::string older = ReadTextFile(path);
            g_failAt = step;
            g_failWith = ENOSPC;
            SetHostSaveFault(&FailAtStep);
            EXPECT_FALSE(file.save("new"));
            SetHostSaveFault(nullptr);
            EXPECT_EQ(ReadTextFile(path), older);
            EXPECT_FALSE(fs::exists(dataFolder / (std::string(file.name) + ".tmp")));
            EXPECT_TRUE(Logged("Could not save \"" + path.string() + "\" (" + HostSaveStepName(step) +
                               ": No space left on device); the old file is kept"));
            EXPECT_TRUE(Logged(std::string("Failed to write ") + file.name + "!"));
        }
    }
}

TEST_F(SaveCrash, AFolderThatCannotBePushedToTheDiskIsOnlyAWarning) {
    g_failAt = EHostSaveStep::kSyncFolder;
    g_failWith = EINVAL;
    SetHostSaveFault(&FailAtStep);
    GetUserConfig().Set("speed", 7);
    EXPECT_TRUE(WriteUserConfig());
    SetHostSaveFault(nullptr);
    EXPECT_NE(ReadTextFile(dataFolder / "user.cfg").find("speed= 7"), std::string::npos);
    EXPECT_TRUE(Logged("Saved \"" + (dataFolder / "user.cfg").string() +
                       "\", but pushing the folder to the disk: Invalid argument"));
}
