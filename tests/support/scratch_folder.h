#pragma once
// CScratchFolder: a fresh, empty folder under the system's temporary folder for one test,
// removed with everything in it when the object goes. Failing to make one fails the test
// at once rather than letting it write somewhere else. ReadTextFile, WriteTextFile and
// WritePictureFile are the plain file helpers the tests use to set up and check such
// folders.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace BounzelTest {

class CScratchFolder {
public:
    // The prefix names the folder ("<prefix>_XXXXXX") so a leftover shows whose it was.
    explicit CScratchFolder(const std::string& prefix = "bounzel_test");
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // A path inside the folder.
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }
    // The same as text, for APIs that take a C string.
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Writes the bytes to the file, making its folders first; false when it cannot.
bool WriteTextFile(const std::filesystem::path& path, const std::string& text);
// The file's bytes; empty when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& path);
// A width x height 32-bit picture whose pixels (packed 0xAARRGGBB) come from the
// function, saved in the format its extension names (".tga", ".bmp"), making its folders
// first; false when it cannot be written.
bool WritePictureFile(const std::filesystem::path& path, int width, int height,
                      const std::function<uint32_t(int x, int y)>& pixel);

}  // namespace BounzelTest
