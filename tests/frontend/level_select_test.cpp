// The level select: packs in natural order without the tutorial, level buttons opened by
// progress, the user levels list with its paging, and which file a row opens.
#include <gtest/gtest.h>

#include "../ui/ui_test_support.h"
#include "app/locations.h"
#include "app/screens.h"
#include "frontend/level_select_mode.h"
#include "puzzle/demo.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"

using namespace Bounzel;
namespace fs = std::filesystem;

namespace {

// The fixture lays files out under root: a pack is a folder under "levels", and user levels are
// files in "user levels".
class LevelSelect : public UiTest::CGameTest {
protected:
    // A folder is listed as a pack only when it holds pack.cfg; the notapack folder below has only
    // a readme and is left out.
    void Pack(const std::string& name, const std::string& cfg = "") {
        AppTest::WriteTextFile(root / "levels" / name / "pack.cfg", cfg);
    }
    void UserLevel(const std::string& file) { AppTest::WriteTextFile(root / "user levels" / file, "x"); }
    // Starts the game, then makes a level select the current mode, optionally opening on the user
    // levels list.
    CLevelSelectMode* Open(bool userLevels = false) {
        StartGame();
        auto* select = new CLevelSelectMode(false);
        select->SetStartOnUserLevels(userLevels);
        game->SetMode(select);
        return select;
    }
    // The buttons with id kUserLevel are the rows of the page that is showing.
    std::vector<CTextButton*> Rows(CLevelSelectMode* select) {
        std::vector<CTextButton*> rows;
        for (CButton* b : select->GetButtons().GetButtons())
            if (b->GetId() == CLevelSelectMode::kUserLevel) rows.push_back(dynamic_cast<CTextButton*>(b));
        return rows;
    }
};

}  // namespace

// Natural order puts pack2 before pack10. The pack whose pack.cfg says "tutorial= YES" is left
// out.
TEST_F(LevelSelect, PacksInNaturalOrderWithoutTutorials) {
    Pack("pack10");
    Pack("pack2");
    Pack("tutorial", "tutorial= YES\n");
    AppTest::WriteTextFile(root / "levels" / "notapack" / "readme.txt", "x");
    CLevelSelectMode* select = Open();
    ASSERT_EQ(select->GetPacks().size(), 2u);
    EXPECT_EQ(select->GetPacks()[0], "pack2");
    EXPECT_EQ(select->GetPacks()[1], "pack10");
    // At the first pack only the right arrow works. After one step to the last pack the arrows
    // swap.
    EXPECT_FALSE(select->FindNamed("left button")->IsEnabled());
    EXPECT_TRUE(select->FindNamed("right button")->IsEnabled());
    select->FindNamed("right button")->Fire();
    EXPECT_EQ(select->GetCurrentPack(), 1);
    EXPECT_TRUE(select->FindNamed("left button")->IsEnabled());
    EXPECT_FALSE(select->FindNamed("right button")->IsEnabled());
}

TEST_F(LevelSelect, LevelButtonsOpenByProgress) {
    Pack("a");
    const struct {
        const char* completed;  // nullptr: no key
        int open;
    } cases[] = {{nullptr, 1}, {"0", 1}, {"3", 4}, {"9", 10}, {"25", 10}};
    StartGame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.completed ? c.completed : "(none)");
        // Clearing the config before each case keeps the previous case's key from leaking into it.
        GetUserConfig().Clear();
        if (c.completed) GetUserConfig().Set("levels.a.completed", c.completed);
        auto* select = new CLevelSelectMode(false);
        game->SetMode(select);
        int open = 0;
        for (int i = 0; i < 10; ++i)
            if (select->FindNamed("lev button " + std::to_string(i))->IsEnabled()) ++open;
        EXPECT_EQ(open, c.open);
    }
    // A level button starts the pack at its level (no game mode here: only recorded).
    auto* select = dynamic_cast<CLevelSelectMode*>(game->GetTopMode());
    select->FindNamed("lev button 7")->Fire();
    EXPECT_EQ(select->GetStartedPack(), "a");
    EXPECT_EQ(select->GetStartedLevel(), 7);
}

TEST_F(LevelSelect, NoPackLeavesNothingToStart) {
    CLevelSelectMode* select = Open();
    EXPECT_TRUE(select->GetPacks().empty());
    // With no packs, every level button stays disabled, and neither the arrow nor kSplash starts
    // anything.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(select->FindNamed("lev button " + std::to_string(i))->IsEnabled());
    select->FindNamed("right button")->Fire();
    select->Action(CLevelSelectMode::kSplash, nullptr);
    EXPECT_TRUE(select->GetStartedPack().IsEmpty());
}

TEST_F(LevelSelect, UserListPagesByTen) {
    // Ten files fill exactly one page; eleven make a second page holding one row. notes.txt is not
    // counted.
    for (int count : {10, 11}) {
        SCOPED_TRACE(count);
        // The folder is emptied between passes so it holds exactly count levels.
        fs::remove_all(root / "user levels");
        for (int i = 1; i <= count; ++i) UserLevel("lev" + std::to_string(i) + ".bzlevel");
        UserLevel("notes.txt");
        // The game is started once and reused by the second pass.
        if (!game) StartGame();
        auto* select = new CLevelSelectMode(false);
        select->SetStartOnUserLevels(true);
        game->SetMode(select);
        ASSERT_EQ(select->GetUserLevels().size(), static_cast<size_t>(count));
        EXPECT_EQ(select->GetUserLevels()[1].name, "lev2");  // natural order
        EXPECT_EQ(Rows(select).size(), 10u);
        EXPECT_FALSE(select->FindNamed("left level button")->IsEnabled());
        EXPECT_EQ(select->FindNamed("right level button")->IsEnabled(), count == 11);
        if (count == 11) {
            auto firstPage = Rows(select);
            select->FindNamed("right level button")->Fire();
            auto rows = Rows(select);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0]->GetText(), "lev11");
            EXPECT_TRUE(select->FindNamed("left level button")->IsEnabled());
            EXPECT_FALSE(select->FindNamed("right level button")->IsEnabled());
            select->FindNamed("left level button")->Fire();
            EXPECT_EQ(Rows(select).size(), 10u);
        }
    }
}

TEST_F(LevelSelect, ARowOpensTheFileItWasListedFrom) {
    // The extensions differ only in case, and all are listed. A row shows the name up to its first
    // dot, so "a.v2.bzlevel" reads "a", yet each row opens its own file, in natural order of the
    // file names.
    for (const char* file : {"a.v2.bzlevel", "d.1.bzlevel", "d.2.BZLEVEL", "b.bzLevel"}) UserLevel(file);
    CLevelSelectMode* select = Open(true);
    const auto rows = Rows(select);
    ASSERT_EQ(rows.size(), 4u);
    std::vector<std::string> opened;
    for (size_t i = 0; i < rows.size(); ++i) {
        select->Action(CLevelSelectMode::kUserLevel, rows[i]);
        opened.push_back(UiTest::Str(select->GetStartedPath()));
    }
    EXPECT_EQ(rows[0]->GetText(), "a");
    EXPECT_EQ(opened, (std::vector<std::string>{"user levels/a.v2.bzlevel", "user levels/b.bzLevel",
                                                "user levels/d.1.bzlevel", "user levels/d.2.BZLEVEL"}));
    // The started paths are relative to root.
    for (const auto& path : opened) EXPECT_TRUE(fs::exists(root / path)) << path;
}

TEST_F(LevelSelect, LongNamesAreCutAndManyFilesListed) {
    // 1001 files make 101 pages of ten, with one row on the last. The 200-letter "w" name sorts
    // after every "m" name, so that last row is the long one.
    UserLevel(std::string(200, 'w') + ".bzlevel");
    for (int i = 0; i < 1000; ++i) UserLevel("m" + std::to_string(i) + ".bzlevel");
    CLevelSelectMode* select = Open(true);
    EXPECT_EQ(select->GetUserLevels().size(), 1001u);
    // Page to the end: 101 pages, the last with one row.
    for (int page = 0; page < 100; ++page) select->FindNamed("right level button")->Fire();
    ASSERT_EQ(Rows(select).size(), 1u);
    const auto* longRow = Rows(select)[0];
    EXPECT_EQ(longRow->GetFullText().GetLength(), 200u);
    // The row is cut to fit 350 pixels (plus 2) and ends in "...", while GetFullText keeps all 200
    // letters.
    EXPECT_LE(longRow->GetRect().right - longRow->GetRect().left, 350 + 2);
    EXPECT_TRUE(longRow->GetText().EndsWith("..."));
}

TEST_F(LevelSelect, EscapeAloneLeadsToANewTitle) {
    CLevelSelectMode* select = Open();
    // Escape queues a new mode, and after the queue is applied the top mode is no longer a level
    // select.
    EXPECT_TRUE(select->QuitRequest());
    EXPECT_FALSE(game->IsQueueEmpty());
    game->ApplyQueue();
    EXPECT_NE(game->GetTopMode(), nullptr);
    EXPECT_EQ(dynamic_cast<CLevelSelectMode*>(game->GetTopMode()), nullptr);
}

// An installed game lists the player's levels from its data folder, and a row opens the
// file there.
TEST_F(LevelSelect, AnInstalledGameListsTheLevelsOfTheDataFolder) {
    // The fourth location given is root/share. Levels then come from the "user levels" folder
    // beneath it, and "beside.bzlevel" in root's own folder is not listed.
    SetWriteLocations(ChooseWriteLocations(true, {"", "", "", (root / "share").string()}));
    const fs::path folder = root / "share" / "Varnhold" / "Bounzel" / "user levels";
    AppTest::WriteTextFile(folder / "mine.bzlevel", "x");
    UserLevel("beside.bzlevel");
    CLevelSelectMode* select = Open(true);
    const auto rows = Rows(select);
    std::string opened;
    // The results are captured before the locations are reset, so a failing ASSERT below cannot
    // leave them set for later tests.
    if (rows.size() == 1) {
        select->Action(CLevelSelectMode::kUserLevel, rows[0]);
        opened = UiTest::Str(select->GetStartedPath());
    }
    SetWriteLocations(SWriteLocations{});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->GetText(), "mine");
    EXPECT_EQ(opened, (folder / "mine.bzlevel").string());
}

// With the editor there: "New Level", "Edit" beside each row, and the proven mark on the
// levels whose proof beside them holds their current bytes.
TEST_F(LevelSelect, UserLevelsOpenInTheEditorAndShowTheirProofs) {
    std::vector<std::string> asked;
    // The stub editor records the file of each request and returns no mode.
    RegisterScreen(EScreen::kEditor, [&asked](const SScreenRequest& request) -> CMode* {
        asked.push_back(UiTest::Str(request.file));
        return nullptr;
    });
    AppTest::WriteTextFile(root / "user levels" / "a.bzlevel", "level a");
    AppTest::WriteTextFile(root / "user levels" / "b.bzlevel", "level b, edited");
    // One proof is built in memory for the text "level a" and saved beside both levels. It matches
    // a.bzlevel, but not b.bzlevel, whose text differs.
    Norv::CMemFile proof("proof", Norv::kModeReadWriteNew);
    ASSERT_TRUE(WriteDemoArchive(proof, "level a", CDemo(3)));
    std::vector<uint8_t> bytes(proof.GetSize());
    proof.Seek(0, Norv::kSeekSet);
    proof.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    for (const char* name : {"a.bzdemo", "b.bzdemo"})
        AppTest::WriteTextFile(root / "user levels" / name, std::string(bytes.begin(), bytes.end()));
    CLevelSelectMode* select = Open(true);
    ASSERT_EQ(Rows(select).size(), 2u);
    EXPECT_TRUE(select->IsRowProven(0));
    EXPECT_FALSE(select->IsRowProven(1));  // its proof was won on another version

    std::vector<CButton*> edits;
    for (CButton* b : select->GetButtons().GetButtons())
        if (b->GetId() == CLevelSelectMode::kEditLevel) edits.push_back(b);
    ASSERT_EQ(edits.size(), 2u);
    // Edit on the second row asks for its file, and New Level asks with an empty file.
    select->Action(CLevelSelectMode::kEditLevel, edits[1]);
    select->Action(CLevelSelectMode::kNewLevel, select->FindButton("New Level"));
    EXPECT_EQ(asked, (std::vector<std::string>{"user levels/b.bzlevel", ""}));
    // Unregistering the editor makes the next select offer neither New Level nor the edit buttons.
    RegisterScreen(EScreen::kEditor, nullptr);

    // Without an editor the page offers neither.
    auto* plain = new CLevelSelectMode(false);
    plain->SetStartOnUserLevels(true);
    game->SetMode(plain);
    EXPECT_EQ(plain->FindButton("New Level"), nullptr);
    for (CButton* b : plain->GetButtons().GetButtons()) EXPECT_NE(b->GetId(), CLevelSelectMode::kEditLevel);
}
