// The generated tree read back through the game's own loaders: every picture through
// CImage and every font through CFont, so the generator and the loaders agree on the
// formats, not only on the names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "blitter/font.h"
#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/image.h"

namespace fs = std::filesystem;

namespace {
// Returns the tree's root from the ASSETGEN_TREE environment variable, or an empty path when it is
// unset; both tests skip on an empty path or a missing assets directory.
fs::path TreeForLoaders() {
    const char* env = std::getenv("ASSETGEN_TREE");
    return env ? fs::path(env) : fs::path();
}
}  // namespace

TEST(GeneratedAssets, EveryPictureLoadsThroughCImage) {
    fs::path tree = TreeForLoaders();
    if (tree.empty() || !fs::exists(tree / "assets")) GTEST_SKIP() << "run through ctest: the tree comes from the set-up test";
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        std::string ext = entry.path().extension().string();
        // Only these four extensions count as pictures; other files in the tree are passed over
        // without loading.
        if (ext != ".png" && ext != ".jpg" && ext != ".tga" && ext != ".bmp") continue;
        Norv::CDiskFile file(Norv::CString(entry.path().string().c_str()), Norv::kModeRead);
        Norv::CImage image;
        EXPECT_TRUE(image.Load(file)) << entry.path();
        EXPECT_GT(image.GetWidth(), 0) << entry.path();
        EXPECT_GT(image.GetHeight(), 0) << entry.path();
        ++count;
    }
    // Requiring more than 100 loaded pictures makes a nearly empty tree fail instead of passing
    // with few checks.
    EXPECT_GT(count, 100);
}

TEST(GeneratedAssets, FontsLoadAndDrawThroughCFont) {
    fs::path tree = TreeForLoaders();
    if (tree.empty() || !fs::exists(tree / "assets")) GTEST_SKIP() << "run through ctest: the tree comes from the set-up test";
    Norv::CDiskDrive drive(Norv::CString((tree / "assets").string().c_str()));
    // The font names below are looked up relative to this directory, so the test stops here if it
    // cannot be entered.
    ASSERT_TRUE(drive.ChangeDir("/system/fonts"));
    for (const char* name : {"system", "arial28", "title", "smallarial"}) {
        Plimb::CFont font;
        ASSERT_TRUE(font.Load(drive, name)) << name;
        EXPECT_GE(font.GetPageCount(), 1) << name;
        EXPECT_GT(font.GetLineHeight(), 0) << name;
        // Checks codes 33 through 126, the printable ASCII range without the space.
        for (unsigned char c = 33; c < 127; ++c) EXPECT_TRUE(font.GetGlyph(c).present) << name << " " << c;
        EXPECT_GT(font.GetTextWidth("Bounzel"), font.GetTextWidth("B")) << name;
        Norv::CImage frame(200, 60, Norv::BGRA_8888);
        // The frame starts cleared to (0, 0, 0, 255), so any pixel whose low 24 bits end up
        // nonzero was written by DrawText.
        frame.Clear(Norv::CColour(0, 0, 0, 255));
        font.DrawText(frame, 4, 4, 0xFFFFFFFFu, "Bounzel");
        int lit = 0;
        for (int y = 0; y < frame.GetHeight(); ++y)
            for (int x = 0; x < frame.GetWidth(); ++x) lit += (frame.GetPixel(x, y) & 0xFFFFFF) != 0;
        // More than 20 lit pixels must remain, so the text really drew something rather than only
        // measuring.
        EXPECT_GT(lit, 20) << name;
    }
}
