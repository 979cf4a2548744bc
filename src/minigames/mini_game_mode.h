#pragma once
// CMiniGameMode: what the three bonus mini games share. Each is a screen of its own over
// the mini games' background picture, with the game's pointer, a waving caption, green
// text buttons along the bottom and a result it hands back once. The result goes through
// a callback the maker supplies (the game mode adds points or a life when it arrives), so
// a mini game never names the game mode; the title reaches the same games with the same
// callback.
//
// MakeMiniGame makes a game by its number: 1 the skeet shoot, 2 the slide puzzle, 3 the
// lamp puzzle.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "app/mode.h"
#include "foundation/image.h"
#include "scene/graphics_adapters.h"
#include "ui/button_group.h"
#include "ui/screen_scene.h"
#include "ui/text_button.h"

namespace Bounzel {

// What a mini game sends back: the kind (kMiniGameAddScore with the points, or
// kMiniGameAddLife) and its value.
using FMiniGameResult = std::function<void(int32_t kind, int32_t value)>;
constexpr int32_t kMiniGameAddScore = 4;
constexpr int32_t kMiniGameAddLife = 5;
constexpr int kMiniGameCount = 3;

class CExtraLifeBobsEntity;

class CMiniGameMode : public CMode {
public:
    // The two puzzles' buttons: "Give Up" until won, "Continue..." after.
    static constexpr int kGiveUpId = 0;
    static constexpr int kContinueId = 1;

    // Depths shared by the games: the pointer over everything, the caption under it.
    static constexpr int kCaptionDepth = 12;
    static constexpr int kButtonY = 460;

    explicit CMiniGameMode(FMiniGameResult result);

    CEntityManager& GetEntities() { return m_scene.Entities(); }
    CButtonGroup& GetButtons() { return m_buttons; }
    // Keyboard and gamepad play: from button to button (the lamps are buttons); the games
    // whose play is not on buttons step their own way.
    bool StepPointer(int dx, int dy, int& x, int& y) override { return m_buttons.StepFrom(dx, dy, x, y); }
    // The green button along the bottom, or nullptr when there is none.
    CTextButton* GetBottomButton();
    // The background picture every mini game stands on ("minigames/back.png"), loaded once.
    static const Norv::CImage& GetBackground();
    // The puzzles' reward display (hidden until won), or nullptr.
    CExtraLifeBobsEntity* GetReward() const { return m_reward; }
    bool IsWon() const { return m_won; }

protected:
    const IFont* Font() const { return m_scene.Fonts().Game(); }
    // The pointer and the caption: white over a black copy a pixel right and lower,
    // both waving in and fading out after four seconds.
    void StartScene(std::string_view caption);
    // A green text button centred at the bottom of the screen, replacing any before it.
    CTextButton* SetBottomButton(std::string_view text, int id, std::string_view name = {});
    void RemoveBottomButton();
    // Text centred across the screen with its middle at y.
    void ShowCentredText(std::string_view text, uint32_t colour, int y, float total, float fade, bool wave,
                         int depth);
    // Hover, press and, when the left button came up this tick, the click of the buttons.
    void HandleButtons();
    // The pen row that puts text of the game's font with its middle at y.
    int CentredPenY(int y) const;
    // Sends the result through the callback (once per call; the games guard their own).
    void Report(int32_t kind, int32_t value);
    // Leaves with a fade: the mode finishes and is popped after this frame.
    void Leave();
    // The background, what the game draws under its entities, and every entity.
    void DrawScene(Norv::CImage& image);
    virtual void DrawUnderEntities(ICanvas& canvas) { (void)canvas; }

    int MouseX() const;
    int MouseY() const;

    // The puzzles: the reward display from its picture on the assets drive, hidden; the
    // "Give Up" button.
    void AddReward(ISprite* ball, std::string_view picturePath);
    // Each tick: the reward turns while it shows.
    void TurnReward();
    // The puzzle is solved: the extra life goes back at once, "Continue..." replaces
    // "Give Up", and the reward and "Well done! ;)" show. Only the first call counts.
    void Win();
    // "Give Up", "Continue..." and Escape leave; nothing else is handled.
    uint32_t OnPuzzleMessage(Norv::CMessage& message);

    CScreenScene m_scene;
    CButtonGroup m_buttons;

private:
    CExtraLifeBobsEntity* m_reward = nullptr;
    bool m_won = false;
    FMiniGameResult m_result;
    Norv::CHandle m_bottomButton;
};

// A sprite a mini game uses: the name it goes by and its folder on the assets drive.
struct SMiniGameSprite {
    const char* name;
    const char* path;
};
// Loads the sprites into a collection (a sprite that cannot be read is an empty one, and
// the loader logs it).
std::unique_ptr<CSpriteFolder> LoadMiniGameSprites(std::initializer_list<SMiniGameSprite> sprites);

// The mini game of that number (1 to 3) reporting through result, or nullptr with a log
// line for any other number.
CMode* MakeMiniGame(int number, FMiniGameResult result);

}  // namespace Bounzel
