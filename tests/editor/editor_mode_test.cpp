// The editor screen on the real game's mode stack: painting with the mouse, undo and redo
// from the keys, saving under typed names, opening broken files, and test play in the
// real game mode, whose won attempt becomes a proof the verifier accepts.

#include "gamemode/game_mode_test_support.h"

#include "app/locations.h"
#include "editor/editor_mode.h"
#include "editor/level_files.h"
#include "gamemode/level_check.h"
#include "support/key_events.h"
#include "support/scratch_folder.h"

using namespace GameModeTest;
using Bounzel::CCoord;
using Bounzel::CEditorMode;
using Bounzel::CLevelDocument;
using Bounzel::SEditorCell;

namespace {

constexpr int kLeftCtrl = 306;

class EditorTest : public CGameModeTest {
protected:
    CEditorMode* Open(const std::string& path = std::string()) {
        auto* editor = new CEditorMode(Norv::CString(path));
        editor->SetResources(TestResources());
        editor->SetPalette({"block", "block1", "pill", "mirror a", "mirror b", "ballkiller", "ball", "nosuchtile"});
        game->SetMode(editor);
        return editor;
    }
    void Key(int symbol, bool ctrl = false) {
        if (ctrl) game->GetInput().KeyDown(kLeftCtrl);
        game->GetInput().KeyDown(symbol);
        StepTick();
        game->GetInput().KeyUp(symbol);
        if (ctrl) game->GetInput().KeyUp(kLeftCtrl);
    }
    // A ball at (1,1) going right, a pill two cells on: won with no input at all.
    void PaintEasyLevel(CEditorMode* editor) {
        editor->SelectBall(Bounzel::kRight, 2, false);
        editor->PaintDrag({1, 1}, {1, 1});
        editor->SelectTile("pill");
        editor->PaintDrag({4, 1}, {4, 1});
    }
    // Test play from the key until the editor is the top screen again; the ticks taken.
    int TestPlay(CEditorMode* editor, int limit = 1500) {
        Key(CEditorMode::kKeyF9);
        EXPECT_TRUE(GameOnTop());
        EXPECT_TRUE(mode->IsTrial());
        return TicksUntil(limit, [&] { return Top() == editor; });
    }
    std::string Read(const std::string& path) { return BounzelTest::ReadTextFile(root / path); }
};

}  // namespace

TEST_F(EditorTest, WonTestPlayBecomesTheProofUntilTheLevelChanges) {
    CEditorMode* editor = Open();
    PaintEasyLevel(editor);
    editor->SetName("easy");
    ASSERT_TRUE(editor->Save()) << editor->GetMessage();
    const std::string levelPath = "user levels/easy.bzlevel";
    EXPECT_EQ(editor->GetModel().GetDocument().Write(), Read(levelPath));
    EXPECT_FALSE(Bounzel::HasCurrentProof(Norv::CString(levelPath)));

    ASSERT_GT(TestPlay(editor), 0);
    EXPECT_FALSE(mode->IsTrial());
    EXPECT_TRUE(editor->IsProofCurrent()) << editor->GetMessage();
    // Saved as it was won, so the proof went beside it at once, and the check accepts it.
    EXPECT_TRUE(Bounzel::HasCurrentProof(Norv::CString(levelPath)));
    Bounzel::SLevelCheck check;
    Bounzel::CheckProof(TestResources(), "easy.bzlevel", Norv::CString(Read(levelPath)),
                        (root / "user levels/easy.bzdemo").string(), check);
    EXPECT_EQ(check.proof, Bounzel::SLevelCheck::kProofWins);
    EXPECT_GT(check.proofTick, 0u);

    // An edit saved over it: no longer proven, and the check says the proof is stale.
    editor->SelectTile("block");
    editor->PaintDrag({10, 10}, {12, 10});
    ASSERT_TRUE(editor->Save());
    EXPECT_FALSE(editor->IsProofCurrent());
    EXPECT_FALSE(Bounzel::HasCurrentProof(Norv::CString(levelPath)));
    Bounzel::SLevelCheck stale;
    Bounzel::CheckProof(TestResources(), "easy.bzlevel", Norv::CString(Read(levelPath)),
                        (root / "user levels/easy.bzdemo").string(), stale);
    EXPECT_EQ(stale.proof, Bounzel::SLevelCheck::kProofStale);
    EXPECT_EQ(stale.problems.size(), 1u);
    // Undone and saved again: the very level that was won, proven again.
    Key('z', true);
    ASSERT_TRUE(editor->Save());
    EXPECT_TRUE(Bounzel::HasCurrentProof(Norv::CString(levelPath)));

    // The game mode plays a level file after test play, not the level it was lent.
    StartUserLevel(DoomedLevel());
    EXPECT_EQ(Cell(3, 1), Bounzel::CCell::kBallKiller);
}

TEST_F(EditorTest, AProofWonBeforeSavingIsWrittenWithTheSave) {
    CEditorMode* editor = Open();
    PaintEasyLevel(editor);
    ASSERT_GT(TestPlay(editor), 0);
    EXPECT_TRUE(editor->IsProofCurrent());
    EXPECT_FALSE(std::filesystem::exists(root / "user levels/later.bzdemo"));
    editor->SetName("later");
    ASSERT_TRUE(editor->Save());
    EXPECT_TRUE(Bounzel::HasCurrentProof("user levels/later.bzlevel"));
}

TEST_F(EditorTest, LostOrLeftTestPlayComesBackWithoutProof) {
    CEditorMode* editor = Open();
    // A ball running into a ball killer, a pill out of its way.
    editor->SelectBall(Bounzel::kRight, 2, false);
    editor->PaintDrag({1, 1}, {1, 1});
    editor->SelectTile("ballkiller");
    editor->PaintDrag({4, 1}, {4, 1});
    editor->SelectTile("pill");
    editor->PaintDrag({1, 5}, {1, 5});
    const CLevelDocument before = editor->GetModel().GetDocument();
    ASSERT_GT(TestPlay(editor), 0);
    EXPECT_FALSE(editor->HasProof());
    EXPECT_NE(editor->GetMessage().find("Life lost"), std::string::npos) << editor->GetMessage();
    EXPECT_TRUE(editor->GetModel().GetDocument() == before);

    // Escape in the middle of an attempt comes back too.
    Key(CEditorMode::kKeyF9);
    ASSERT_TRUE(GameOnTop());
    StepTicks(10);
    PressEscape();
    StepTicks(2);
    EXPECT_EQ(Top(), editor);
    EXPECT_EQ(editor->GetMessage(), "Test play left");
    EXPECT_TRUE(editor->GetModel().GetDocument() == before);
}

TEST_F(EditorTest, MousePaintsDragsAndPicksKeysUndoAndRedo) {
    CEditorMode* editor = Open();
    editor->SelectTile("block1");
    // A click paints one cell.
    Click(5 * 20 + 10, 5 * 20 + 10);
    StepTick();
    EXPECT_TRUE(editor->GetModel().GetDocument().At(5, 5) == SEditorCell::Tile("block1"));
    // A drag paints a line from where the button went down to where it came up.
    Point(0 * 20 + 5, 10 * 20 + 5);
    game->GetInput().SetButton(1, true);
    StepTick();
    Point(7 * 20 + 5, 10 * 20 + 5);
    StepTick();
    game->GetInput().SetButton(1, false);
    StepTick();
    for (int x = 0; x <= 7; ++x) EXPECT_TRUE(editor->GetModel().GetDocument().At(x, 10) == SEditorCell::Tile("block1"));
    EXPECT_EQ(editor->GetModel().GetUndoCount(), 2u);
    // A right click takes a cell as the brush.
    editor->SelectTile("pill");
    Click(5 * 20 + 10, 5 * 20 + 10, 3);
    StepTick();
    EXPECT_TRUE(editor->GetBrush() == SEditorCell::Tile("block1"));
    // Ctrl+Z takes the line back whole; Ctrl+Y puts it back.
    Key('z', true);
    EXPECT_TRUE(editor->GetModel().GetDocument().At(3, 10).IsBlank());
    EXPECT_TRUE(editor->GetModel().GetDocument().At(5, 5) == SEditorCell::Tile("block1"));
    Key('y', true);
    EXPECT_TRUE(editor->GetModel().GetDocument().At(3, 10) == SEditorCell::Tile("block1"));
    // The palette holds only tiles that exist, and never the ball.
    editor->SelectTile("nosuchtile");
    editor->SelectTile("ball");
    EXPECT_TRUE(editor->GetBrush() == SEditorCell::Tile("block1"));
}

// Keys reach the editor through the window's event path, where Enter, Delete and Tab
// otherwise stand for mouse buttons and W, A, S, D for pointer steps.
TEST_F(EditorTest, KeysFromTheWindowStayKeysInTheEditor) {
    CEditorMode* editor = Open();
    editor->SelectTile("block1");
    editor->PaintDrag({5, 5}, {5, 5});
    editor->SelectTile("pill");
    Point(5 * 20 + 10, 5 * 20 + 10);
    StepTick();
    for (int key : {int(SDLK_TAB), int(SDLK_RETURN), int(SDLK_DELETE), int('w'), int('d')}) {
        game->HandleEvent(BounzelTest::KeyEvent(true, key));
        game->HandleEvent(BounzelTest::KeyEvent(false, key));
        StepTick();
    }
    EXPECT_TRUE(editor->IsPanelOpen());
    EXPECT_TRUE(editor->GetBrush() == SEditorCell::Tile("pill"));
    EXPECT_TRUE(editor->GetModel().GetDocument().At(5, 5) == SEditorCell::Tile("block1"));
    EXPECT_EQ(game->GetMouseX(), 5 * 20 + 10);
    EXPECT_EQ(game->GetMouseY(), 5 * 20 + 10);
}

TEST_F(EditorTest, TheCheckFindsWhatTheLevelLacks) {
    CEditorMode* editor = Open();
    editor->RunCheck();
    auto has = [&](const std::string& words) {
        for (const auto& p : editor->GetCheck().problems)
            if (p.text.find(words) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("no pills"));
    EXPECT_TRUE(has("no balls"));
    // A pill walled in: a problem at its cell.
    editor->SelectTile("block");
    editor->SetShape(Bounzel::CEditModel::kBox);
    editor->PaintDrag({10, 10}, {12, 12});
    editor->SelectTile("pill");
    editor->PaintDrag({11, 11}, {11, 11});
    editor->SelectBall(Bounzel::kRight, 2, false);
    editor->PaintDrag({1, 1}, {1, 1});
    // The check runs by itself a moment after the last change.
    StepTicks(60);
    EXPECT_FALSE(has("no pills"));
    bool atPill = false;
    for (const auto& p : editor->GetCheck().problems) atPill |= p.x == 11 && p.y == 11;
    EXPECT_TRUE(atPill);
    // A level that wins with no input says so.
    editor->SelectEraser();
    editor->SetShape(Bounzel::CEditModel::kFilledBox);
    editor->PaintDrag({10, 10}, {12, 12});
    PaintEasyLevel(editor);
    editor->RunCheck();
    EXPECT_TRUE(has("completes with no input"));
}

// An installed game may not write beside itself: levels go to the data folder, which a
// fresh system may not have yet.
TEST_F(EditorTest, AnInstalledGameSavesIntoTheDataFolder) {
    Bounzel::SetWriteLocations(Bounzel::ChooseWriteLocations(true, {"", "", "", (root / "share").string()}));
    CEditorMode* editor = Open();
    PaintEasyLevel(editor);
    editor->SetName("mine");
    const bool saved = editor->Save();
    Bounzel::SetWriteLocations(Bounzel::SWriteLocations{});
    ASSERT_TRUE(saved) << editor->GetMessage();
    EXPECT_TRUE(std::filesystem::exists(root / "share/Varnhold/Bounzel/user levels/mine.bzlevel"));
    EXPECT_FALSE(std::filesystem::exists(root / "user levels"));
}

TEST_F(EditorTest, TypedNamesAreCleanedAndBadOnesRefused) {
    CEditorMode* editor = Open();
    PaintEasyLevel(editor);
    editor->SetName("../../escape");
    ASSERT_TRUE(editor->Save());
    EXPECT_TRUE(std::filesystem::exists(root / "user levels/escape.bzlevel"));
    EXPECT_NE(editor->GetMessage().find("left out"), std::string::npos) << editor->GetMessage();
    for (const char* bad : {"...", "", "//"}) {
        editor->SetName(bad);
        EXPECT_FALSE(editor->Save()) << bad;
    }
    editor->SetName(std::string(300, 'n'));
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(editor->GetName().size(), Bounzel::kMaxLevelNameBytes);
    EXPECT_NE(editor->GetMessage().find("cut"), std::string::npos);
}

TEST_F(EditorTest, ABrokenFileOpensAsFarAsItReads) {
    ASSERT_TRUE(BounzelTest::WriteTextFile(root / "user levels/broken.bzlevel",
                                           BounzelTest::LevelText({{2, "block,nosuchtile,pill"}}, {{"title", "Old"}})));
    CEditorMode* editor = Open("user levels/broken.bzlevel");
    ASSERT_EQ(editor->GetLoadProblems().size(), 1u);
    EXPECT_EQ(editor->GetLoadProblems()[0].x, 1);
    EXPECT_NE(editor->GetMessage().find("nosuchtile"), std::string::npos);
    const CLevelDocument& doc = editor->GetModel().GetDocument();
    EXPECT_TRUE(doc.At(0, 2) == SEditorCell::Tile("block"));
    EXPECT_TRUE(doc.At(2, 2) == SEditorCell::Tile("pill"));
    EXPECT_EQ(doc.GetProperty("title"), "Old");
    EXPECT_EQ(editor->GetName(), "broken");
    // A file that is not there is a new level of that name.
    CEditorMode* fresh = Open("user levels/fresh.bzlevel");
    EXPECT_TRUE(fresh->GetLoadProblems().empty());
    EXPECT_EQ(fresh->GetName(), "fresh");
}
