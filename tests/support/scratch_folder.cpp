/*
 * CScratchFolder makes a uniquely named folder with mkdtemp and removes it recursively on
 * destruction. The file helpers create parent folders first and ignore any error from doing so,
 * which leaves the write itself to report failure.
 */
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/file.h"
#include "foundation/image.h"

namespace BounzelTest {

namespace fs = std::filesystem;

CScratchFolder::CScratchFolder(const std::string& prefix) {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    // Falls back to /tmp when the system reports no temporary folder.
    if (error) base = "/tmp";
    std::string pattern = (base / (prefix + "_XXXXXX")).string();
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, nul-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) {
        m_path = buffer.data();
    } else {
        // ADD_FAILURE does not stop the test; m_path stays empty, and the destructor checks for
        // that.
        ADD_FAILURE() << "Could not make a scratch folder like " << pattern;
    }
}

CScratchFolder::~CScratchFolder() {
    if (m_path.empty()) return;
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

bool WriteTextFile(const fs::path& path, const std::string& text) {
    std::error_code ignored;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A stream that never opened, or that failed while writing, converts to false here.
    return static_cast<bool>(out.flush());
}

std::string ReadTextFile(const fs::path& path) {
    // An unreadable file leaves nothing to copy, so the result is empty.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WritePictureFile(const fs::path& path, int width, int height, const std::function<uint32_t(int x, int y)>& pixel) {
    std::error_code ignored;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ignored);
    // Pixels go one at a time into a BGRA_8888 image, which is then saved through a disk file
    // opened with kModeWriteNew.
    Norv::CImage image(width, height, Norv::BGRA_8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetPixel(x, y, pixel(x, y));
    Norv::CDiskFile file;
    return file.Open(path.c_str(), Norv::kModeWriteNew) && image.Save(file);
}

}  // namespace BounzelTest
