// The include check over small source trees made in the test: the order comes from the
// top CMakeLists.txt, what a folder stands on from its libraries' DEPENDS.

#include <gtest/gtest.h>

#include <filesystem>

#include "include_check.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;
using namespace IncludeCheck;

namespace {

class IncludeCheckTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.Path().empty());
        root = scratch.Path();
        // The top list has a commented-out foreach line ahead of the real one, and the real list
        // runs across a line break, so the order must come only from the uncommented call, read
        // across newlines.
        Put("CMakeLists.txt",
            "# foreach(folder wrong order)\n"
            "foreach(folder platform foundation graphics sound\n        app)\n"
            "    add_subdirectory(src/${folder})\nendforeach()\n");
        // PkgConfig::SDL here and ZLIB::ZLIB below are package targets, not folders; the first
        // test expects the links of platform to stay empty, so such names add no link.
        Put("src/platform/CMakeLists.txt", "bounzel_library(platform DEPENDS PkgConfig::SDL)\n");
        // A library in a subfolder of src/platform: depending on audio counts as standing on
        // platform.
        Put("src/platform/audio/CMakeLists.txt", "bounzel_library(audio)\n");
        Put("src/foundation/CMakeLists.txt", "bounzel_library(foundation DEPENDS platform ZLIB::ZLIB)\n");
        Put("src/graphics/CMakeLists.txt", "bounzel_library(graphics DEPENDS foundation)\n");
        // The commented line names graphics, but the expected links of sound hold only platform
        // and foundation, so only the real call, split over two lines, is read.
        Put("src/sound/CMakeLists.txt", "# bounzel_library(sound DEPENDS graphics)\nbounzel_library(sound\n DEPENDS audio foundation)\n");
        Put("src/app/CMakeLists.txt", "bounzel_library(app DEPENDS graphics sound)\n");
    }
    // Paths are taken relative to the tree's root; writing a name again replaces the file, which
    // later tests use to change the tree.
    void Put(const std::string& name, const std::string& text) { BounzelTest::WriteTextFile(root / name, text); }

    BounzelTest::CScratchFolder scratch{"bounzel_includes"};
    fs::path root;
};

}  // namespace

// The links follow DEPENDS through each library in turn: app names graphics and sound, graphics
// gives foundation, and foundation gives platform; sound names audio, which lies in src/platform,
// and foundation.
TEST_F(IncludeCheckTree, OrderAndLinksComeFromTheListsFiles) {
    std::vector<std::string> problems;
    SLayers layers = ReadLayers(root, problems);
    // The streamed message is built only when the check fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(layers.order, (std::vector<std::string>{"platform", "foundation", "graphics", "sound", "app"}));
    // Through the libraries each stands on; the audio library belongs to src/platform.
    EXPECT_EQ(layers.links["app"], (std::set<std::string>{"platform", "foundation", "graphics", "sound"}));
    EXPECT_EQ(layers.links["sound"], (std::set<std::string>{"platform", "foundation"}));
    EXPECT_EQ(layers.links["graphics"], (std::set<std::string>{"platform", "foundation"}));
    EXPECT_TRUE(layers.links["platform"].empty());
}

TEST_F(IncludeCheckTree, EachIncludeIsJudgedByTheFolderOfItsFile) {
    std::vector<std::string> ignored;
    const SLayers layers = ReadLayers(root, ignored);
    struct {
        const char* folder;
        const char* line;
        const char* problem;  // a part of the report, or nullptr for none
    } cases[] = {
        {"app", "#include \"platform/audio/mixer.h\"", nullptr},
        {"app", "  #  include \"foundation/file.h\"  // spaced", nullptr},
        {"app", "#include \"app/game.h\"", nullptr},
        {"app", "#include \"beside.h\"", nullptr},
        {"foundation", "#include \"graphics/display.h\"", "src/graphics comes after src/foundation"},
        {"platform", "#include \"foundation/file.h\"", "src/foundation comes after src/platform"},
        {"graphics", "#include \"sound/sound.h\"", "src/sound comes after src/graphics"},
        {"sound", "#include \"graphics/display.h\"", "src/sound does not stand on src/graphics"},
        {"graphics", "#include \"scene/entity.h\"", "from src/scene, which is not in the folder list"},
        {"foundation", "#include <unistd.h>", "includes <unistd.h>: only src/platform"},
        {"app", "#include <sys/stat.h>", "includes <sys/stat.h>: only src/platform"},
        {"sound", "#include <pthread.h>", "includes <pthread.h>"},
        {"platform", "#include <unistd.h>", nullptr},
        {"platform", "#include <dirent.h>", nullptr},
        {"foundation", "#include <SDL/SDL.h>", nullptr},
        {"foundation", "#include <cstdio>", nullptr},
        {"foundation", "#include <zlib.h>", nullptr},
        {"graphics", "#include <emmintrin.h>", nullptr},
        {"foundation", "// #include <unistd.h> is the host's", nullptr},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        CheckSource(layers, c.folder, "src/x.cpp", std::string("// first\n\n") + c.line + "\n", problems);
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << c.folder << ": " << c.line << " gave " << problems.front();
            continue;
        }
        // ASSERT so that problems[0] below is read only when exactly one problem came back.
        ASSERT_EQ(problems.size(), 1u) << c.folder << ": " << c.line;
        // rfind with a start of 0 matches only at the very front, which makes this a prefix check.
        EXPECT_EQ(problems[0].rfind("src/x.cpp:3: ", 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

TEST_F(IncludeCheckTree, TheWholeTreeReportsFilesFoldersAndLinksOutOfOrder) {
    Put("src/platform/host.cpp", "#include <unistd.h>\n#include \"platform/host.h\"\n");
    Put("src/foundation/file.cpp", "#include \"platform/host.h\"\n#include <fcntl.h>\n");
    Put("src/foundation/file.h", "#pragma once\n#include \"app/game.h\"\n");
    Put("src/platform/audio/mixer.h", "#pragma once\n#include \"sound/sound.h\"\n");
    Put("src/graphics/display.cpp", "#include \"graphics/display.h\"\n");
    EXPECT_EQ(CheckTree(root).size(), 3u);

    // A folder with a library that the top list does not name, and a link from graphics to the
    // later app, add one problem each to the three from the files.
    Put("src/extra/CMakeLists.txt", "bounzel_library(extra)\n");
    Put("src/graphics/CMakeLists.txt", "bounzel_library(graphics DEPENDS foundation app)\n");
    // The test expects this exact order: folder problems, then link problems, then file problems
    // by path.
    EXPECT_EQ(CheckTree(root), (std::vector<std::string>{
        "src/extra: not in the folder list of CMakeLists.txt",
        "src/graphics/CMakeLists.txt: graphics links app of src/app, which comes after src/graphics in the folder list",
        "src/foundation/file.cpp:2: includes <fcntl.h>: only src/platform calls the operating system",
        "src/foundation/file.h:2: includes \"app/game.h\": src/app comes after src/foundation in the folder list",
        "src/platform/audio/mixer.h:2: includes \"sound/sound.h\": src/sound comes after src/platform in the folder list",
    }));

    // A folder joins the order by being named in the list, with no other edit.
    Put("CMakeLists.txt", "foreach(folder platform foundation graphics sound app extra)\nendforeach()\n");
    // The new list needs no add_subdirectory body; extra is now in order, which leaves the
    // graphics link and the three file problems.
    EXPECT_EQ(CheckTree(root).size(), 4u);
    // With no folder list, neither the file.h and mixer.h includes nor the graphics link can be
    // judged, so those reports drop out.
    Put("CMakeLists.txt", "project(Nothing)\n");
    // Without an order only the operating system's headers can still be judged.
    EXPECT_EQ(CheckTree(root), (std::vector<std::string>{
        "CMakeLists.txt: no `foreach(folder ...)` list gives the order of the folders",
        "src/foundation/file.cpp:2: includes <fcntl.h>: only src/platform calls the operating system"}));
}
