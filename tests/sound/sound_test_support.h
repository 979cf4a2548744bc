#pragma once
// What the sound tests share: a log they can read, a drive made of files in memory that
// counts what is opened, and a fixture that starts the game's sound without a device and
// shuts it down afterwards.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/output_stream.h"
#include "sound/sound.h"
#include "sound/soundtrack_manager.h"

namespace BounzelTest {

class CCapturedLog : public Norv::COutputStream {
public:
    bool Write(const void* buffer, size_t count) override {
        text.append(static_cast<const char*>(buffer), count);
        return true;
    }
    bool Has(const std::string& line) const { return text.find("\r\n" + line) != std::string::npos; }
    std::string text;
};

class CMemoryDrive : public Norv::CDrive {
public:
    std::unique_ptr<Norv::CFile> OpenFile(const Norv::CString& path, uint32_t) override {
        ++opens[path.ToStdString()];
        auto it = files.find(path.ToStdString());
        if (it == files.end()) return std::make_unique<Norv::CNullFile>();
        return std::make_unique<Norv::CMemFile>(path, it->second.data(), it->second.size());
    }
    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::string, int> opens;
};

inline std::unique_ptr<Norv::CFile> MemFile(const char* name, const std::vector<uint8_t>& bytes) {
    return std::make_unique<Norv::CMemFile>(name, bytes.data(), bytes.size());
}

class CSoundTest : public ::testing::Test {
protected:
    void SetUp() override { Norv::SetLog(&log); }
    void TearDown() override {
        Bounzel::GetSoundtrackManager().StopAll(false);
        Bounzel::GetSoundtrackManager().SetTimeSource(nullptr);
        Bounzel::StopSound();
        Norv::SetLog(nullptr);
    }
    // Starts sound without a device, so the mixer can be read back.
    bool Start() { return Bounzel::StartSound(startup, user, Bounzel::CAudioSystem::kOutputNone); }
    Bounzel::CAudioMixer& Mixer() { return *Bounzel::GetSoundState().GetMixer(); }
    std::vector<int16_t> Mix(int frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        Mixer().Mix(out.data(), frames);
        return out;
    }

    CCapturedLog log;
    Norv::CConfig startup;
    Norv::CConfig user;
};

}  // namespace BounzelTest
