/*
 * Shared machinery for the mini games. It holds a scene with entities and a button group, a
 * background loaded once, and caption and centred text entities. It also tracks a single bottom
 * text button by handle, drives buttons from the mouse, and runs the puzzles' reward and win flow.
 * Games call StartScene and, for the puzzles, AddReward, then TurnReward, HandleButtons and Win
 * each tick. DrawScene paints the background, the DrawUnderEntities hook and every entity. Results
 * reach the maker only through Report, and MakeMiniGame builds a game by number.
 */
#include "minigames/mini_game_mode.h"

#include "app/game.h"
#include "foundation/output_stream.h"
#include "graphics/sprite.h"
#include "minigames/dureza_mode.h"
#include "minigames/extra_life_bobs.h"
#include "minigames/skeet_shoot_mode.h"
#include "minigames/slide_puzzle_mode.h"
#include "scene/effects.h"

namespace Bounzel {

namespace {
constexpr const char* kBackground = "minigames/back.png";
// The caption's row, and how long it waves before it has faded.
constexpr int kCaptionY = 220;
constexpr float kCaptionTime = 4.0f;
constexpr float kCaptionFade = 3.0f;
constexpr int kRewardDepth = 6;
constexpr int kWellDoneY = 240;
constexpr int kWellDoneDepth = 9;
// The reward's first tilt in the picture's plane, and how far it turns each tick about
// the other two axes.
constexpr float kRewardTilt = -45.0f * 3.14159265f / 180.0f;
constexpr float kRewardTurnX = 0.007f;
constexpr float kRewardTurnY = 0.01f;
}  // namespace

CMiniGameMode::CMiniGameMode(FMiniGameResult result) : m_result(std::move(result)) {}

// The tried flag means the load is attempted once; if it fails, or no game exists on the first
// call, the dark fallback stays for the whole run.
const Norv::CImage& CMiniGameMode::GetBackground() {
    static Norv::CImage background;
    static bool tried = false;
    if (tried) return background;
    tried = true;
    CGame* game = GetGame();
    if (game) {
        std::unique_ptr<Norv::CFile> file = game->GetAssetsDrive().OpenFile(kBackground, Norv::kModeRead);
        if (file && file->IsOpen()) background.Load(*file);
    }
    if (!background.HasPixels()) {
        // A plain dark picture keeps the games playable without their backdrop.
        Norv::LogLine(Norv::CString("Mini games: no background '") + kBackground + "'; a plain one stands in");
        // The fallback covers the full screen so DrawScene's copy at 0, 0 fills every frame.
        background.Create(CGame::kScreenWidth, CGame::kScreenHeight, Norv::BGRA_8888);
        background.Clear(Norv::CColour(16, 12, 40, 255));
    }
    return background;
}

void CMiniGameMode::StartScene(std::string_view caption) {
    m_scene.AddPointer();
    const IFont* font = Font();
    // Without a font the width is 0, so the caption starts at the screen's middle.
    const int width = font ? font->GetTextWidth(caption) : 0;
    const int x = (CGame::kScreenWidth - width) / 2;
    const Norv::CString text(caption);
    // A black copy one pixel right and down, under the white one, forms a shadow.
    new CFloatingTextEntity(GetEntities(), font, text, kBlack, x + 1, CentredPenY(kCaptionY) + 1, kCaptionTime,
                            kCaptionFade, true, kCaptionDepth);
    new CFloatingTextEntity(GetEntities(), font, text, kWhite, x, CentredPenY(kCaptionY), kCaptionTime, kCaptionFade,
                            true, kCaptionDepth);
}

int CMiniGameMode::CentredPenY(int y) const {
    const IFont* font = Font();
    // Glyphs reach from the pen row up by the font's smallest offset.
    return font ? y - font->GetSmallestYOffset() / 2 : y;
}

CTextButton* CMiniGameMode::GetBottomButton() {
    // The button is looked up by handle on every call rather than held as a pointer; the
    // dynamic_cast gives nullptr if the handle resolves to something other than a text button.
    return dynamic_cast<CTextButton*>(GetEntities().Resolve(m_bottomButton));
}

CTextButton* CMiniGameMode::SetBottomButton(std::string_view text, int id, std::string_view name) {
    // The old button goes first, so at most one bottom button exists.
    RemoveBottomButton();
    auto* button = new CTextButton(GetEntities(), GetHandle(), Font(), 0, CentredPenY(kButtonY), text, kGreen);
    // Made at x 0, then centred once its width is known.
    button->CentreOn(CGame::kScreenWidth / 2);
    button->SetId(id);
    if (!name.empty()) button->SetName(Norv::CString(name));
    m_buttons.Add(button);
    m_bottomButton = button->GetHandle();
    return button;
}

void CMiniGameMode::RemoveBottomButton() {
    if (CTextButton* old = GetBottomButton()) old->RemoveSelf();
    m_bottomButton = Norv::CHandle();
}

void CMiniGameMode::ShowCentredText(std::string_view text, uint32_t colour, int y, float total, float fade, bool wave,
                                    int depth) {
    const IFont* font = Font();
    const int width = font ? font->GetTextWidth(text) : 0;
    new CFloatingTextEntity(GetEntities(), font, Norv::CString(text), colour, (CGame::kScreenWidth - width) / 2, y,
                            total, fade, wave, depth);
}

void CMiniGameMode::HandleButtons() {
    CGame* game = GetGame();
    if (!game) return;
    // Pressed state follows the left button while it is down; a click is sent only on release, at
    // the current pointer position.
    const int x = MouseX(), y = MouseY();
    m_buttons.UpdateHover(x, y);
    m_buttons.SetPressed(x, y, game->IsButtonDown(1));
    if (game->IsButtonReleased(1)) m_buttons.Click(x, y);
}

void CMiniGameMode::Report(int32_t kind, int32_t value) {
    // An empty callback drops the result.
    if (m_result) m_result(kind, value);
}

void CMiniGameMode::Leave() {
    // Without a game no transition is requested, but the mode still finishes.
    if (CGame* game = GetGame()) game->RequestTransition(false);
    SetFinished();
}

void CMiniGameMode::DrawScene(Norv::CImage& image) {
    // Hover is refreshed at draw time too, so it follows the pointer between ticks.
    m_buttons.UpdateHover(MouseX(), MouseY());
    // The background covers the whole frame first, so everything else draws over it.
    image.CopyToPosition(GetBackground(), 0, 0);
    CFrameCanvas canvas(image);
    DrawUnderEntities(canvas);
    GetEntities().DrawAll(canvas);
}

int CMiniGameMode::MouseX() const {
    const CGame* game = GetGame();
    return game ? game->GetMouseX() : 0;
}

int CMiniGameMode::MouseY() const {
    const CGame* game = GetGame();
    return game ? game->GetMouseY() : 0;
}

void CMiniGameMode::AddReward(ISprite* ball, std::string_view picturePath) {
    Norv::CImage picture;
    if (CGame* game = GetGame()) {
        auto file = game->GetAssetsDrive().OpenFile(Norv::CString(picturePath), Norv::kModeRead);
        if (file && file->IsOpen()) picture.Load(*file);
    }
    // A failed load still makes the entity, with no balls, so the win flow works unchanged.
    if (!picture.HasPixels())
        Norv::LogLine(Norv::CString("Mini games: no reward picture '") + picturePath + "'; the reward shows nothing");
    m_reward = new CExtraLifeBobsEntity(GetEntities(), ball, picture, kRewardDepth);
    // The z angle tilts the picture in its own plane; TurnReward changes only the other two.
    m_reward->angles[2] = kRewardTilt;
    m_reward->SetName("extra life bobs");
    m_reward->SetVisible(false);
    SetBottomButton("Give Up", kGiveUpId, "give up button");
}

void CMiniGameMode::TurnReward() {
    // Turns only while shown, 0.007 and 0.01 radians each tick.
    if (!m_reward || !m_reward->IsVisible()) return;
    m_reward->angles[0] -= kRewardTurnX;
    m_reward->angles[1] -= kRewardTurnY;
}

void CMiniGameMode::Win() {
    // The guard makes Report run at most once per mode.
    if (m_won) return;
    m_won = true;
    Report(kMiniGameAddLife, 1);
    SetBottomButton("Continue...", kContinueId, "continue button");
    if (m_reward) m_reward->SetVisible(true);
    ShowCentredText("Well done! ;)", kYellow, CentredPenY(kWellDoneY), 0.0f, 0.0f, false, kWellDoneDepth);
}

uint32_t CMiniGameMode::OnPuzzleMessage(Norv::CMessage& message) {
    auto* click = dynamic_cast<CButtonMsg*>(&message);
    // Any message that is not a button click is reported handled; clicks with a nonzero flag, no
    // button or another id are not.
    if (!click) return Norv::kMessageHandled;
    CButton* button = click->GetButton();
    if (click->GetFlag() != 0 || !button) return Norv::kMessageNotHandled;
    if (button->GetId() != kGiveUpId && button->GetId() != kContinueId) return Norv::kMessageNotHandled;
    Leave();
    return Norv::kMessageHandled;
}

std::unique_ptr<CSpriteFolder> LoadMiniGameSprites(std::initializer_list<SMiniGameSprite> sprites) {
    auto folder = std::make_unique<CSpriteFolder>();
    CGame* game = GetGame();
    for (const SMiniGameSprite& sprite : sprites)
        folder->Add(sprite.name, game ? LoadSprite(game->GetAssetsDrive(), Norv::CString(sprite.path))
                                      : std::make_shared<CSprite>());
    return folder;
}

// Returns a newly allocated mode as a raw pointer to the caller.
CMode* MakeMiniGame(int number, FMiniGameResult result) {
    switch (number) {
    case 1:
        return new CMiniGameSkeetShootMode(std::move(result));
    case 2:
        return new CMiniGameSlidePuzzleMode(std::move(result));
    case 3:
        return new CMiniGameDurezaMode(std::move(result));
    default:
        // Any other number, 0 included, only logs.
        Norv::LogLine(Norv::CString::Formatted("There is no mini game %d", number));
        return nullptr;
    }
}

}  // namespace Bounzel
