#pragma once
// The game mode under test: the real CGameMode on the real CGame's mode stack, with a
// fake display, the game clock on manual time, headless sprites (the standard tiles the
// puzzle tests use) and levels written into the scratch game folder's "levels/", read
// from there as the game reads them with "disablearchive".
//
// Frames are run like the main loop runs them (the top mode's Frame, then the queued
// stack changes); time moves half a tick per frame, so no frame ever takes two ticks and
// StepTick runs exactly one game tick.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/screens.h"
#include "gamemode/game_mode.h"
#include "gamemode/game_resources.h"
#include "puzzle/puzzle_test_util.h"
#include "puzzle/standard_sprites.h"
#include "ui/level_complete_mode.h"
#include "ui/menu_mode.h"
#include "ui/text_mode.h"

namespace GameModeTest {

namespace fs = std::filesystem;
using Bounzel::CGame;
using Bounzel::CGameMode;
using Bounzel::GetGameClock;

// A level document from a picture (the puzzle tests' legend) with properties.
inline std::string Level(const std::vector<std::string>& rows,
                         const std::map<std::string, std::string>& properties = {}) {
    std::string text = BounzelTest::LevelPicture(rows);
    std::string lines;
    for (const auto& [k, v] : properties) lines += "\t" + BounzelTest::Quote(k) + "= " + BounzelTest::Quote(v) + "\n";
    text.insert(text.find("{\n") + 2, lines);
    return text;
}

// A ball that runs right into a ball killer: the balls run out within a second.
inline std::string DoomedLevel() { return Level({"", ">..K", "", "P"}); }
// A ball that runs right over a pill: won at once, with nothing to do.
inline std::string EasyLevel() { return Level({"", ">.P..#"}); }
// A ball that runs right for ever between blocks, a pill out of its way.
inline std::string EndlessLevel() { return Level({"", "#>....#", "", "P"}); }

// The headless resources every test game mode shares.
inline std::shared_ptr<Bounzel::CGameResources> TestResources() {
    auto game = Bounzel::MakeStandardGameSprites();
    // The HUD's pieces, the sizes the generated art has.
    game->Add("hud pills", "", 1, 118, 44);
    game->Add("hud score", "offset=\n{\n\tx= 100%\n\ty= 0\n}\n", 1, 150, 44);
    game->Add("life", "offset=\n{\n\tx= 50%\n\ty= 0\n}\n", 1, 28, 28);
    return std::make_shared<Bounzel::CGameResources>(Bounzel::MakeStandardTiles(), std::move(game));
}

// A canvas that keeps what was drawn where.
class CRecordingCanvas : public Bounzel::ICanvas {
public:
    struct SDraw {
        const Bounzel::ISprite* sprite;
        int x, y, alpha;
    };
    struct SText {
        std::string text;
        int x, y, alpha;
    };
    uint32_t* GetPixels() override { return nullptr; }
    int GetPitch() const override { return 0; }
    void DrawSprite(const Bounzel::CSpriteView& view, int x, int y, double) override {
        draws.push_back({view.sprite, x, y, view.alpha});
    }
    void DrawText(const Bounzel::IFont&, std::string_view text, int x, int y, uint32_t, int alpha, int) override {
        texts.push_back({std::string(text), x, y, alpha});
    }
    // The highest alpha any text containing the words (or, exactly, being them) was drawn
    // with; -1 when none was.
    int TextAlpha(const std::string& words, bool exactly = false) const {
        int best = -1;
        for (const auto& t : texts)
            if (exactly ? t.text == words : t.text.find(words) != std::string::npos) best = std::max(best, t.alpha);
        return best;
    }
    std::vector<SDraw> draws;
    std::vector<SText> texts;
};

class CGameModeTest : public AppTest::CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        Bounzel::GetStartupConfig().Set("disablearchive", "yes");
        game = std::make_unique<CGame>();
        game->SetDisplayPort(&display);
        game->GetInput().SetMouseSamplePeriod(0.0);
        while (GetGameClock().GetFrameCount() > 1) GetGameClock().PopFrame();
        GetGameClock().SetSpeed(1.0);
        GetGameClock().Reset();
        mode = std::make_unique<CGameMode>(TestResources());
    }
    void TearDown() override {
        if (game) game->ClearModes();
        mode.reset();
        game.reset();
        for (auto screen : {Bounzel::EScreen::kTitleMainMenu, Bounzel::EScreen::kTitleHighScores,
                            Bounzel::EScreen::kLevelSelect, Bounzel::EScreen::kMiniGame})
            Bounzel::RegisterScreen(screen, nullptr);
        CAppTest::TearDown();
    }

    // Writes a level file (and the pack's "pack.cfg" when given) into levels/<pack>/.
    void WriteLevel(const std::string& pack, const std::string& file, const std::string& text) {
        ASSERT_TRUE(BounzelTest::WriteTextFile(root / "levels" / pack / file, text));
    }
    void WritePackConfig(const std::string& pack, const std::string& text) {
        ASSERT_TRUE(BounzelTest::WriteTextFile(root / "levels" / pack / "pack.cfg", text));
    }
    // A pack of n copies of a level, "level1.bzlevel" .. "level<n>.bzlevel".
    void WritePack(const std::string& pack, int n, const std::string& text) {
        for (int i = 1; i <= n; ++i) WriteLevel(pack, "level" + std::to_string(i) + ".bzlevel", text);
    }

    // Plays a pack from a level as the level select would start it.
    void StartPack(const std::string& pack, int index = 0, std::vector<std::string> playList = {}) {
        std::vector<Norv::CString> list;
        for (const auto& p : playList) list.emplace_back(p);
        mode->SetPack(Norv::CString(pack), list, index);
        mode->NewGame();
        game->SetMode(mode.get());
    }
    // Plays a level file on its own.
    void StartUserLevel(const std::string& text) {
        ASSERT_TRUE(BounzelTest::WriteTextFile(root / "user.bzlevel", text));
        mode->SetUserLevel(Norv::CString((root / "user.bzlevel").string()));
        mode->NewGame();
        game->SetMode(mode.get());
    }

    // One pass of the main loop's drawing and stack changes.
    void RunFrame() {
        Bounzel::CMode* top = game->GetTopMode();
        ASSERT_NE(top, nullptr);
        if (!top->Frame(display.GetPicture())) game->QueuePop();
        game->ApplyQueue();
    }
    // Runs frames until the top mode has taken one more game tick.
    void StepTick() {
        const uint32_t before = GetGameClock().GetTickCounter();
        for (int i = 0; i < 8 && GetGameClock().GetTickCounter() == before && game->GetTopMode(); ++i) {
            now += 0.005;
            RunFrame();
        }
    }
    void StepTicks(int n) {
        for (int i = 0; i < n && game->GetTopMode(); ++i) StepTick();
    }
    // Ticks until the condition holds; the number of ticks taken, or -1.
    template <class F>
    int TicksUntil(int limit, F cond) {
        for (int i = 1; i <= limit; ++i) {
            StepTick();
            if (cond()) return i;
        }
        return -1;
    }

    Bounzel::CCell::EController Cell(int x, int y) { return mode->GetLevel().GetCell(x, y).type; }
    Bounzel::CMode* Top() const { return game->GetTopMode(); }
    template <class T>
    T* TopAs() const {
        return dynamic_cast<T*>(game->GetTopMode());
    }
    bool GameOnTop() const { return game->GetTopMode() == mode.get(); }
    // The lines of the text screen on top, or nothing.
    std::vector<std::string> TextLines() const {
        std::vector<std::string> lines;
        if (auto* text = TopAs<Bounzel::CTextMode>())
            for (const auto& l : text->GetLines()) lines.push_back(l.ToStdString());
        return lines;
    }
    std::vector<std::string> MenuTexts() const {
        std::vector<std::string> texts;
        if (auto* menu = TopAs<Bounzel::CMenuMode>())
            for (const auto& e : menu->GetEntries()) texts.push_back(e.text.ToStdString());
        return texts;
    }

    // The pointer to a screen pixel and a click of a button there.
    void Point(int x, int y) { game->GetInput().SampleMouse(now, x, y); }
    void Click(int x, int y, int button = 1) {
        Point(x, y);
        game->GetInput().SetButton(button, true);
        game->GetInput().SetButton(button, false);
    }
    // Chooses a button of the menu on top by its id: the button fires as a click on it
    // would, and the stack changes it asks for happen.
    void ChooseMenu(int id) {
        auto* menu = TopAs<Bounzel::CMenuMode>();
        ASSERT_NE(menu, nullptr);
        Bounzel::CTextButton* button = menu->FindButton(id);
        ASSERT_NE(button, nullptr) << "no button " << id;
        button->Fire();
        game->ApplyQueue();
    }
    // Escape, as the player opens the menu.
    void PressEscape() {
        game->GetInput().KeyDown(27);
        StepTick();
        game->GetInput().KeyUp(27);
    }
    // Ends the screen on top with a click (text and level-complete screens).
    void ClickAway() {
        StepTicks(60);
        Click(320, 240);
        StepTicks(2);
    }

    // The first tick at which a message posted at tick `at` with that delay arrives.
    static uint32_t ArrivalTick(uint32_t at, double delay) {
        const double due = at * 0.01 + delay;
        uint32_t t = at;
        while (t * 0.01 < due) ++t;
        return t;
    }

    BounzelTest::CFakeDisplay display;
    std::unique_ptr<CGame> game;
    std::unique_ptr<CGameMode> mode;
};

}  // namespace GameModeTest
