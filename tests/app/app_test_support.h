#pragma once
// Shared pieces of the application tests: a fixture with a manual game clock, a scratch
// folder that stands in for the player's data folder and the working directory, and a
// captured log; and a mode that records its calls. The display that records what the
// main loop asks of it is the shared CFakeDisplay.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_clock.h"
#include "app/mode.h"
#include "app/settings.h"
#include "support/fake_display.h"
#include "support/log_capture.h"
#include "support/scratch_folder.h"

namespace AppTest {

namespace fs = std::filesystem;
using BounzelTest::CFakeDisplay;
using BounzelTest::ReadTextFile;
using BounzelTest::WriteTextFile;

// Every application test starts from a clean slate: an empty scratch folder as working
// directory and data folder, empty documents, the log (verbose lines too) captured in
// memory and the game clock on manual time.
class CAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.Path().empty());
        root = scratch.Path();
        oldDir = fs::current_path();
        fs::current_path(root);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        dataFolder = root / "data" / "Varnhold" / "Bounzel";
        Bounzel::GetStartupConfig().Clear();
        Bounzel::GetUserConfig().Clear();
        Bounzel::GetGameClock().SetTimeSource([this] { return now; });
    }
    void TearDown() override {
        Bounzel::GetGameClock().SetTimeSource(nullptr);
        if (!oldDir.empty()) fs::current_path(oldDir);
    }
    std::string LogText() const { return log.Text(); }
    bool Logged(const std::string& line) const { return log.HasLine(line); }

    BounzelTest::CScratchFolder scratch{"bounzel_app"};
    BounzelTest::CLogCapture log;
    fs::path root, oldDir, dataFolder;
    double now = 0.0;
};

// Calls of every mode go into one journal, so tests can check their order across modes.
using CJournal = std::vector<std::string>;

class CRecordingMode : public Bounzel::CMode {
public:
    CRecordingMode(std::string name, CJournal& journal) : m_name(std::move(name)), m_journal(journal) {}
    ~CRecordingMode() override { Note("deleted"); }

    void Start() override { Note("Start"); if (onStart) onStart(); }
    void End() override {
        Note("End");
        if (deleteOnEnd) CMode::End();
    }
    void Suspend() override { Note("Suspend"); }
    void Resume() override { Note("Resume"); }
    bool Tick(double time) override {
        ++ticks;
        lastTickTime = time;
        return onTick ? onTick(ticks) : true;
    }
    void Draw(Norv::CImage& image) override {
        ++draws;
        if (onDraw) onDraw(image);
    }
    bool QuitRequest() override {
        ++quitRequests;
        return answerQuit;
    }

    void Note(const char* what) { m_journal.push_back(m_name + " " + what); }

    int ticks = 0;
    int draws = 0;
    int quitRequests = 0;
    double lastTickTime = 0.0;
    bool answerQuit = true;
    bool deleteOnEnd = false;  // the tests own their modes unless they say otherwise
    std::function<bool(int)> onTick;
    std::function<void()> onStart;
    std::function<void(Norv::CImage&)> onDraw;

private:
    std::string m_name;
    CJournal& m_journal;
};

}  // namespace AppTest
