// The editor's level document against the game's own reader, its forgiving reading of
// broken files, the cleaning of typed names and the atomic save.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include "editor/level_document.h"
#include "editor/level_files.h"
#include "puzzle/cell_controller.h"
#include "puzzle/simulation.h"
#include "puzzle/standard_sprites.h"
#include "puzzle/puzzle_test_util.h"
#include "support/log_capture.h"
#include "support/scratch_folder.h"

using namespace Bounzel;

namespace {

// Every tile of the standard set, one per cell, row by row, and balls of every direction,
// speed and suspension between them; properties with the characters a writer must escape.
CLevelDocument EveryKindDocument(const CHeadlessSprites& tiles, std::vector<std::string>& tileNames) {
    CLevelDocument doc;
    tileNames.clear();
    for (int t = 0; t < CCell::kControllerCount; ++t)
        if (*KeywordOf(static_cast<CCell::EController>(t))) tileNames.push_back(KeywordOf(static_cast<CCell::EController>(t)));
    for (const char* extra : {"mirror a", "mirror b", "pill50", "block1", "fixed mirror a", "fixed mirror b"})
        tileNames.push_back(extra);
    int i = 0;
    for (const std::string& name : tileNames) {
        EXPECT_NE(tiles.Find(name), nullptr) << name;
        doc.Set((i * 3) % kGridWidth, (i * 3) / kGridWidth * 2, SEditorCell::Tile(name));
        ++i;
    }
    int b = 0;
    for (int direction = 0; direction < 4; ++direction)
        for (int speed : {1, 4, 7})
            for (bool suspended : {false, true}) {
                doc.Set(1 + (b % 10) * 3, 20 + b / 10, SEditorCell::Ball(direction, speed, suspended));
                ++b;
            }
    doc.Set(31, 23, SEditorCell::Tile("block"));  // the last cell of the grid
    doc.SetProperty(CLevelDocument::kTitle, "Quote \" back\\slash | bar, comma");
    doc.SetProperty(CLevelDocument::kAuthor, "Ann");
    doc.SetProperty(CLevelDocument::kScrollText, "Two\nlines");
    doc.SetProperty("music", "kept as it was");
    return doc;
}

}  // namespace

TEST(LevelDocument, WrittenLevelReadsBackInTheGameAndTheEditor) {
    BounzelTest::CLogCapture log;
    auto tiles = MakeStandardTiles();
    auto sprites = MakeStandardGameSprites();
    std::vector<std::string> names;
    const CLevelDocument doc = EveryKindDocument(*tiles, names);
    const std::string text = doc.Write();

    // The editor reads back the same document, property order included.
    CLevelDocument again;
    std::vector<CLevelDocument::SProblem> problems;
    EXPECT_TRUE(again.Read(text, tiles.get(), problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(again == doc);

    // The game's reader builds every cell as its tile says and every ball as written.
    CSimulation sim(*tiles, *sprites);
    ASSERT_TRUE(sim.LoadLevel(text)) << log.Text();
    CLevel& level = sim.GetLevel();
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x) {
            const SEditorCell& cell = doc.At(x, y);
            SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
            if (cell.kind == SEditorCell::kTile) {
                const ISprite* sprite = tiles->Find(cell.tile);
                ASSERT_NE(sprite, nullptr);
                EXPECT_EQ(level.GetCell(x, y).type,
                          ControllerFromKeyword(sprite->GetConfig().GetString("game.controller", "block").View()));
                EXPECT_EQ(level.GetCell(x, y).sprite.sprite, sprite);
            } else {
                EXPECT_EQ(level.GetCell(x, y).type, CCell::kBlank);
            }
        }
    std::vector<const CBall*> balls = level.GetBalls().GetBalls();
    size_t b = 0;
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x) {
            const SEditorCell& cell = doc.At(x, y);
            if (!cell.IsBall()) continue;
            ASSERT_LT(b, balls.size());
            EXPECT_EQ(balls[b]->GetCell(), CCoord(x, y));
            EXPECT_EQ(balls[b]->GetDirection(), cell.direction);
            EXPECT_EQ(balls[b]->GetSpeed(), cell.speed);
            EXPECT_EQ(balls[b]->IsSuspended(), cell.suspended);
            ++b;
        }
    EXPECT_EQ(b, balls.size());
    EXPECT_EQ(b, 24u);
    EXPECT_EQ(level.GetProperty("title"), Norv::CString("Quote \" back\\slash | bar, comma"));
    EXPECT_EQ(level.GetProperty("scroll text"), Norv::CString("Two\nlines"));
    EXPECT_EQ(level.GetProperty("music"), Norv::CString("kept as it was"));
}

TEST(LevelDocument, TileNamesWithTheRowsOwnCharactersSurvive) {
    auto tiles = MakeStandardTiles();
    tiles->AddTile("odd,name^", "pill");
    CLevelDocument doc;
    doc.Set(0, 0, SEditorCell::Tile("odd,name^"));
    doc.Set(1, 0, SEditorCell::Tile("pill"));
    CLevelDocument again;
    std::vector<CLevelDocument::SProblem> problems;
    EXPECT_TRUE(again.Read(doc.Write(), tiles.get(), problems));
    EXPECT_TRUE(again == doc);
}

// What a broken file opens as: every readable cell, and each problem at its place.
TEST(LevelDocument, BrokenFilesOpenAsFarAsTheyRead) {
    auto tiles = MakeStandardTiles();
    struct SCase {
        const char* what;
        std::string text;
        int problemX, problemY;
        std::vector<std::pair<CCoord, SEditorCell>> cells;  // what must have been read
    };
    std::string longRow;
    for (int x = 0; x < 40; ++x) longRow += "block,";
    const std::vector<SCase> cases = {
        {"an unknown tile",
         "map=\n{\n\trows=\n\t{\n\t\t#2= \"pill,nosuchtile,block\"\n\t}\n}\n",
         1, 2,
         {{{0, 2}, SEditorCell::Tile("pill")}, {{1, 2}, SEditorCell::Blank()}, {{2, 2}, SEditorCell::Tile("block")}}},
        {"a ball going nowhere known",
         "map=\n{\n\trows=\n\t{\n\t\t#0= \"_,ball:direction sideways\nspeed 3\"\n\t}\n}\n",
         1, 0,
         {{{1, 0}, SEditorCell::Ball(kRight, 3, false)}}},
        {"a ball far too fast",
         "map=\n{\n\trows=\n\t{\n\t\t#5= \"ball:speed 99999\"\n\t}\n}\n",
         0, 5,
         {{{0, 5}, SEditorCell::Ball(kRight, 100, false)}}},
        {"a row too long", "map=\n{\n\trows=\n\t{\n\t\t#7= \"" + longRow + "\"\n\t}\n}\n", -1, 7,
         {{{31, 7}, SEditorCell::Tile("block")}}},
        {"a document that breaks off",
         "properties=\n{\n\ttitle= \"Kept\"\n}\nmap=\n{\n\trows=\n\t{\n\t\t#1= \"pill\"\n\t}\n}\n}\n}\n",
         -1, -1,
         {{{0, 1}, SEditorCell::Tile("pill")}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CLevelDocument doc;
        std::vector<CLevelDocument::SProblem> problems;
        EXPECT_FALSE(doc.Read(c.text, tiles.get(), problems));
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].x, c.problemX);
        EXPECT_EQ(problems[0].y, c.problemY);
        EXPECT_FALSE(problems[0].text.empty());
        for (const auto& [at, cell] : c.cells) EXPECT_TRUE(doc.At(at) == cell) << at.x << "," << at.y;
    }
    // Text that is no document at all opens as an empty level with the three properties.
    CLevelDocument doc;
    std::vector<CLevelDocument::SProblem> problems;
    EXPECT_FALSE(doc.Read("}}}", tiles.get(), problems));
    EXPECT_EQ(doc.GetProperties().size(), 3u);
}

TEST(LevelNames, TypedNamesAreCleanedOrRefused) {
    struct SCase {
        std::string typed;
        std::string name;  // empty: refused
        bool message;
    };
    const std::vector<SCase> cases = {
        {"My Level", "My Level", false},
        {"My Level.bzLevel", "My Level", false},
        {"../../etc/passwd", "etcpasswd", true},
        {"a\\b/c", "abc", true},
        {"...", "", true},
        {". .", "", true},
        {"", "", true},
        {"/", "", true},
        {".hidden", "hidden", true},
        {"v1.2", "v1.2", false},
        {"tab\there", "tabhere", true},
        {std::string(300, 'x'), std::string(kMaxLevelNameBytes, 'x'), true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const SLevelName name = CleanLevelName(c.typed);
        EXPECT_EQ(name.name, c.name);
        EXPECT_EQ(!name.message.empty(), c.message) << name.message;
    }
    // A long name of two-byte characters is cut between characters, never inside one.
    std::string wide;
    for (int i = 0; i < 150; ++i) wide += "\xc3\xa9";
    const SLevelName cut = CleanLevelName(wide);
    EXPECT_LE(cut.name.size(), kMaxLevelNameBytes);
    EXPECT_EQ(cut.name.size() % 2, 0u);
    EXPECT_EQ(LevelPathFor("user levels", "a"), "user levels/a.bzlevel");
    EXPECT_EQ(ProofPathOf("user levels/a.v2.BZLEVEL"), Norv::CString("user levels/a.v2.bzdemo"));
}

TEST(LevelFiles, SavingReplacesWholeOrKeepsTheOldFile) {
    BounzelTest::CScratchFolder folder("editor_save");
    const std::string path = folder.File("level.bzlevel");
    std::string error;
    ASSERT_TRUE(SaveFileAtomically(path, "first", error)) << error;
    ASSERT_TRUE(SaveFileAtomically(path, "second", error)) << error;
    EXPECT_EQ(BounzelTest::ReadTextFile(path), "second");

    // A disk that takes only a few bytes more: the write fails, the old file stays whole
    // and no temporary file is left behind.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = SaveFileAtomically(path, std::string(4096, 'x'), error);
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("old file is kept"), std::string::npos) << error;
    EXPECT_EQ(BounzelTest::ReadTextFile(path), "second");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A folder that is not there.
    EXPECT_FALSE(SaveFileAtomically(folder.File("missing/level.bzlevel"), "x", error));
}

TEST(LevelFiles, AProofCountsOnlyForTheBytesItWasWonWith) {
    BounzelTest::CLogCapture log;
    BounzelTest::CScratchFolder folder("editor_proof");
    const std::string level = folder.File("mine.bzlevel");
    std::string error;
    ASSERT_TRUE(SaveFileAtomically(level, "level bytes", error));
    EXPECT_FALSE(HasCurrentProof(Norv::CString(level)));
    CDemo demo(7);
    demo.Add({SDemoRecord::kPlace, 30, 40});
    ASSERT_TRUE(SaveFileAtomically(folder.File("mine.bzdemo"), MakeProofBytes("level bytes", demo), error));
    EXPECT_TRUE(HasCurrentProof(Norv::CString(level)));
    SDemoArchive archive;
    ASSERT_TRUE(ReadDemoArchive(Norv::CString(folder.File("mine.bzdemo")), archive));
    EXPECT_EQ(archive.demo.GetSeed(), 7u);
    ASSERT_EQ(archive.demo.GetCount(), 1u);
    // The level changed after it was won: the proof no longer counts.
    ASSERT_TRUE(SaveFileAtomically(level, "level bytes, edited", error));
    EXPECT_FALSE(HasCurrentProof(Norv::CString(level)));
}

// Whatever a file held, what the editor read of it saves and reads back the same: a save
// never changes a level the player did not change.
TEST(LevelDocument, ReadWriteReadIsStable) {
    BounzelTest::CLogCapture log;
    auto tiles = MakeStandardTiles();
    const std::vector<std::string> texts = {
        BounzelTest::LevelText({{0, "pill^"}}, {{"title", "two\r\nlines\rand\nmore"}}),
        BounzelTest::LevelText({{1, "BLOCK,Pill,,_,ball:speed -3\r\nsuspended YES"}}, {{"Title", "a"}, {"title", "b"}}),
        BounzelTest::LevelText({}, {{"a.b", "dotted"}, {"a", "plain"}, {"#0", "numbered"}, {"", "empty"}}),
        "properties=\n{\n\t= \"anonymous\"\n\tx= \"{}\"\n}\nmap=\n{\n\trows=\n\t{\n\t\t#0= \"ball:direction up\nspeed 2\nspeed 9\"\n\t}\n}\n",
        "map.rows.#3= \"ice\"\nmap.rows.#99= \"pill\"\nproperties.title= \"flat\"\n",
        // A property named "{", which a save wrote back as a block.
        "properties={{=\n}#0=\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CLevelDocument doc, again;
        std::vector<CLevelDocument::SProblem> problems;
        doc.Read(text, tiles.get(), problems);
        again.Read(doc.Write(), tiles.get(), problems);
        EXPECT_TRUE(again == doc) << doc.Write() << "\n----\n" << again.Write();
    }
}
