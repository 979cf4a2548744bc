#pragma once
// Shared pieces of the graphics tests: frame images written as picture files, and a
// fixture with a scratch folder for sprite folders and the log captured in memory.

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/image.h"
#include "support/log_capture.h"
#include "support/scratch_folder.h"

namespace GraphicsTest {

namespace fs = std::filesystem;
using BounzelTest::WriteTextFile;

// A width x height frame whose pixels come from the function (packed 0xAARRGGBB).
inline void WriteFrame(const fs::path& path, int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    ASSERT_TRUE(BounzelTest::WritePictureFile(path, width, height, pixel)) << path;
}

inline void WriteSolidFrame(const fs::path& path, int width, int height, uint32_t colour) {
    WriteFrame(path, width, height, [colour](int, int) { return colour; });
}

// A scratch folder with a drive on it, and the log captured.
class CScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.Path().empty());
        root = scratch.Path();
        drive = std::make_unique<Norv::CDiskDrive>(root.c_str());
    }
    void TearDown() override { drive.reset(); }
    std::string LogText() const { return log.Text(); }
    bool Logged(const std::string& text) const { return log.Contains(text); }
    // A sprite folder under the scratch folder with the given sprite.cfg.
    fs::path SpriteFolder(const std::string& name, const std::string& cfg) {
        fs::path folder = root / name;
        WriteTextFile(folder / "sprite.cfg", cfg);
        return folder;
    }

    BounzelTest::CScratchFolder scratch{"bounzel_gfx"};
    BounzelTest::CLogCapture log{BounzelTest::CLogCapture::kNotVerbose};
    fs::path root;
    std::unique_ptr<Norv::CDiskDrive> drive;
};

// A scratch folder with SDL's video started, for the display tests.
class CSdlVideoTest : public CScratchTest {
protected:
    void SetUp() override {
        CScratchTest::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override {
        SDL_Quit();
        CScratchTest::TearDown();
    }
};

// sprite.cfg text with one sequence.
inline std::string OneSequence(const std::string& top, const std::string& basename, const std::string& filetype,
                               const std::string& loop, const std::string& length) {
    return top + "sequences=\n{\n\ts=\n\t{\n\t\tbasename= \"" + basename + "\"\n\t\tfiletype= \"" + filetype +
           "\"\n\t\tloop= \"" + loop + "\"\n\t\tLength= \"" + length + "\"\n\t}\n}\n";
}

}  // namespace GraphicsTest
