#pragma once
// Shared pieces of the application tests: a manual game clock, a scratch folder that
// stands in for the player's data folder and the working directory, a captured log, a
// display that records what the main loop asks of it, and a mode that records its calls.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/display_port.h"
#include "app/game.h"
#include "app/game_clock.h"
#include "app/mode.h"
#include "app/settings.h"
#include "foundation/file.h"
#include "foundation/output_stream.h"

namespace AppTest {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every application test starts from a clean slate: an empty scratch folder as working
// directory and data folder, empty documents, a log captured in memory and the game clock
// on manual time.
class CAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bounzel_app_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        oldDir = fs::current_path();
        fs::current_path(root);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        dataFolder = root / "data" / "Varnhold" / "Bounzel";
        Bounzel::GetStartupConfig().Clear();
        Bounzel::GetUserConfig().Clear();
        logFile = std::make_unique<Norv::CMemFile>("log", Norv::kModeReadWriteNew);
        logStream = std::make_unique<Norv::CFileOutputStream>(logFile.get());
        Norv::SetLog(logStream.get());
        Norv::SetVerboseLog(logStream.get());
        Bounzel::GetGameClock().SetTimeSource([this] { return now; });
    }
    void TearDown() override {
        Bounzel::GetGameClock().SetTimeSource(nullptr);
        Norv::SetLog(nullptr);
        Norv::SetVerboseLog(nullptr);
        fs::current_path(oldDir);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string LogText() const { return std::string(logFile->GetText()); }
    bool Logged(const std::string& line) const { return LogText().find("\r\n" + line) != std::string::npos; }

    fs::path root, oldDir, dataFolder;
    double now = 0.0;
    std::unique_ptr<Norv::CMemFile> logFile;
    std::unique_ptr<Norv::CFileOutputStream> logStream;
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
    void Draw(Norv::CImage&) override { ++draws; }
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

private:
    std::string m_name;
    CJournal& m_journal;
};

// A display that never fails unless told to, and counts what it was asked to do. The
// picture it hands out is never looked at: the modes under test only count draws.
class CFakeDisplay : public Bounzel::IDisplayPort {
public:
    bool SetDisplay(bool fullscreen, int width, int height, int depth, bool again) override {
        calls.push_back(std::to_string(fullscreen) + " " + std::to_string(width) + "x" + std::to_string(height) +
                        "x" + std::to_string(depth) + " " + std::to_string(again));
        bool ok = failures == 0;
        if (failures > 0) --failures;
        if (ok) full = fullscreen;
        return ok;
    }
    bool IsFullScreen() const override { return full; }
    Norv::CImage* LockDrawTarget() override {
        ++locks;
        if (lockFailures > 0) {
            --lockFailures;
            return nullptr;
        }
        return reinterpret_cast<Norv::CImage*>(&m_picture);
    }
    void UnlockDrawTarget() override { ++unlocks; }
    void Present() override {
        ++presents;
        if (onPresent) onPresent();
    }
    bool HasTransition() const override { return false; }
    void StartTransition() override { ++transitions; }

    std::vector<std::string> calls;
    int failures = 0;
    int lockFailures = 0;
    int locks = 0, unlocks = 0, presents = 0, transitions = 0;
    bool full = false;
    std::function<void()> onPresent;

private:
    alignas(16) unsigned char m_picture[64] = {};
};

}  // namespace AppTest
