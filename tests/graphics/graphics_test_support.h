#pragma once
// Shared pieces of the graphics tests: a scratch folder for sprite folders, frame images
// written as TGA files, and the log captured in memory.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/image.h"
#include "foundation/output_stream.h"

namespace GraphicsTest {

namespace fs = std::filesystem;

inline void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A width x height frame whose pixels come from the function (packed 0xAARRGGBB).
inline void WriteFrame(const fs::path& path, int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    fs::create_directories(path.parent_path());
    Norv::CImage image(width, height, Norv::BGRA_8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetPixel(x, y, pixel(x, y));
    Norv::CDiskFile file;
    ASSERT_TRUE(file.Open(path.c_str(), Norv::kModeWriteNew)) << path;
    ASSERT_TRUE(image.Save(file)) << path;
}

inline void WriteSolidFrame(const fs::path& path, int width, int height, uint32_t colour) {
    WriteFrame(path, width, height, [colour](int, int) { return colour; });
}

class CScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bounzel_gfx_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        drive = std::make_unique<Norv::CDiskDrive>(root.c_str());
        logFile = std::make_unique<Norv::CMemFile>("log", Norv::kModeReadWriteNew);
        logStream = std::make_unique<Norv::CFileOutputStream>(logFile.get());
        Norv::SetLog(logStream.get());
    }
    void TearDown() override {
        Norv::SetLog(nullptr);
        drive.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string LogText() const { return std::string(logFile->GetText()); }
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }
    // A sprite folder under the scratch folder with the given sprite.cfg.
    fs::path SpriteFolder(const std::string& name, const std::string& cfg) {
        fs::path folder = root / name;
        WriteText(folder / "sprite.cfg", cfg);
        return folder;
    }

    fs::path root;
    std::unique_ptr<Norv::CDiskDrive> drive;
    std::unique_ptr<Norv::CMemFile> logFile;
    std::unique_ptr<Norv::CFileOutputStream> logStream;
};

// sprite.cfg text with one sequence.
inline std::string OneSequence(const std::string& top, const std::string& basename, const std::string& filetype,
                               const std::string& loop, const std::string& length) {
    return top + "sequences=\n{\n\ts=\n\t{\n\t\tbasename= \"" + basename + "\"\n\t\tfiletype= \"" + filetype +
           "\"\n\t\tloop= \"" + loop + "\"\n\t\tLength= \"" + length + "\"\n\t}\n}\n";
}

}  // namespace GraphicsTest
