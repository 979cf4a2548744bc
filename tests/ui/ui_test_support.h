#pragma once
// Shared pieces of the interface tests: a font of known metrics without pixels, a canvas
// that records what is drawn, a receiver that records the messages it gets, and a fixture
// that runs a whole application (fonts from a scratch assets folder, the game clock on
// manual time, input fed by hand) for the screens.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "app/game.h"
#include "app/game_clock.h"
#include "app/settings.h"
#include "foundation/message.h"
#include "scene/entity_manager.h"
#include "scene/sprite_view.h"
#include "support/font_fixture.h"
#include "ui/button.h"

namespace UiTest {

namespace fs = std::filesystem;

inline std::string Str(const Norv::CString& s) { return std::string(s.View()); }

// Every character is `advance` wide unless listed otherwise; nothing is drawn.
class CTestFont : public Bounzel::IFont {
public:
    explicit CTestFont(int advance = 10, int height = 20, int smallestYOffset = -15, int lineHeight = 24)
        : m_advance(advance), m_height(height), m_top(smallestYOffset), m_lineHeight(lineHeight) {}
    int GetTextWidth(std::string_view text) const override {
        int width = 0;
        for (char c : text) {
            auto it = widths.find(c);
            width += it == widths.end() ? m_advance : it->second;
        }
        return width;
    }
    int GetLineHeight() const override { return m_lineHeight; }
    int GetHeight() const override { return m_height; }
    int GetSmallestYOffset() const override { return m_top; }
    std::map<char, int> widths;

private:
    int m_advance, m_height, m_top, m_lineHeight;
};

struct SDraw {
    const Bounzel::ISprite* sprite;  // nullptr for text
    std::string text;
    int x, y, alpha, mode;
    uint32_t colour;
    bool frozen;
    int position;
};

class CRecordingCanvas : public Bounzel::ICanvas {
public:
    uint32_t* GetPixels() override { return nullptr; }
    int GetPitch() const override { return 0; }
    void DrawSprite(const Bounzel::CSpriteView& v, int x, int y, double) override {
        draws.push_back({v.sprite, "", x, y, v.alpha, v.mode, v.colour, v.frozen, v.position});
    }
    void DrawText(const Bounzel::IFont&, std::string_view text, int x, int y, uint32_t colour, int alpha,
                  int mode) override {
        draws.push_back({nullptr, std::string(text), x, y, alpha, mode, colour, false, 0});
    }
    std::vector<SDraw> draws;
};

// An object buttons can send to: keeps the ids (and kinds) of the messages it got.
class CReceiver : public Norv::CMessageObject {
public:
    uint32_t OnMessage(Norv::CMessage& message) override {
        auto* m = dynamic_cast<Bounzel::CButtonMessage*>(&message);
        if (!m) return Norv::kMessageNotHandled;
        Bounzel::CButton* button = m->GetButton();
        ids.push_back(button ? button->GetId() : -1000);
        sliders.push_back(dynamic_cast<Bounzel::CSliderMsg*>(&message) != nullptr);
        if (onMessage) onMessage(*m);
        return answer;
    }
    std::vector<int> ids;
    std::vector<bool> sliders;
    uint32_t answer = Norv::kMessageHandled;
    std::function<void(Bounzel::CButtonMessage&)> onMessage;
};

// A whole application for the screens, on the application tests' clean slate (a scratch
// working directory, empty documents, the log captured, the clock on `now`): the four
// fonts are the fixture font (any of them can be left out to see a screen cope without
// it), the assets are a folder of the scratch directory, and the pointer is taken as
// sampled.
class CGameTest : public AppTest::CAppTest {
protected:
    void SetUp() override {
        AppTest::CAppTest::SetUp();
        Bounzel::GetStartupConfig().Set("disablearchive", "yes");
        while (Bounzel::GetGameClock().GetFrameCount() > 1) Bounzel::GetGameClock().PopFrame();
    }
    void TearDown() override {
        game.reset();
        AppTest::CAppTest::TearDown();
    }
    // Makes the application with the fonts written except those left out.
    void StartGame(std::vector<std::string> missingFonts = {}) {
        for (const char* name : {"system", "arial28", "title", "smallarial"}) {
            if (std::find(missingFonts.begin(), missingFonts.end(), name) != missingFonts.end()) continue;
            ASSERT_TRUE(BounzelTest::WriteFontFixture(root / "assets" / "system" / "fonts", name));
        }
        game = std::make_unique<Bounzel::CGame>();
        game->SetDisplayPort(&display);
        game->Init();
        game->GetInput().SetMouseSamplePeriod(0.0);
    }
    void MoveMouse(int x, int y) { game->GetInput().SampleMouse(now, x, y); }
    // Runs the top mode's frames until `seconds` of game time have passed, one tick a
    // frame, drawing into the display's picture; false when the mode finished on the way.
    bool RunFor(double seconds) {
        const int ticks = static_cast<int>(seconds * 100.0 + 0.5);
        for (int i = 0; i < ticks; ++i)
            if (!Frame()) return false;
        return true;
    }
    // One tick of game time and one frame of the top mode; a mode that finishes is
    // popped after the frame, as the main loop does.
    bool Frame() {
        now += 0.01;
        Bounzel::CMode* top = game->GetTopMode();
        const bool running = top && top->Frame(display.GetPicture());
        if (top && !running) game->QueuePop();
        return running;
    }
    // A click of the left button: down, a tick, up; the release is seen in the next tick.
    void Press() { game->GetInput().SetButton(1, true); }
    void Release() { game->GetInput().SetButton(1, false); }

    BounzelTest::CFakeDisplay display;
    std::unique_ptr<Bounzel::CGame> game;
};

}  // namespace UiTest
