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
#include "support/log_capture.h"

namespace BounzelTest {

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
    void TearDown() override {
        Bounzel::GetSoundtrackManager().StopAll(false);
        Bounzel::GetSoundtrackManager().SetTimeSource(nullptr);
        Bounzel::StopSound();
    }
    // Starts sound without a device, so the mixer can be read back.
    bool Start() { return Bounzel::StartSound(startup, user, Bounzel::CAudioSystem::kOutputNone); }
    Bounzel::CAudioMixer& Mixer() { return *Bounzel::GetSoundState().GetMixer(); }
    std::vector<int16_t> Mix(int frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        Mixer().Mix(out.data(), frames);
        return out;
    }

    CLogCapture log{CLogCapture::kNotVerbose};
    Norv::CConfig startup;
    Norv::CConfig user;
};

}  // namespace BounzelTest
