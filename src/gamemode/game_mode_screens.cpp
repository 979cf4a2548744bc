// The game mode and the screens around it: the in-game menu and its questions, the
// text and level-complete screens it shows over the game, the tutorial's buttons and the
// ticker, the screens it hands over to (title, level select, mini games, reached through
// the screen directory), the pack it plays, and what it asks of the music and the
// pointer (requests the main thread carries out after the frame).

#include <algorithm>

#include "app/game.h"
#include "app/game_clock.h"
#include "app/screens.h"
#include "app/settings.h"
#include "blitter/frosted_copy.h"
#include "foundation/output_stream.h"
#include "gamemode/game_mode.h"
#include "ui/button_group.h"
#include "ui/game_fonts.h"
#include "ui/level_complete_mode.h"
#include "ui/menu_mode.h"
#include "ui/scrolling_text.h"
#include "ui/text_button.h"
#include "ui/text_mode.h"

namespace Bounzel {

namespace {

constexpr const char* kJingle = "/gamemode/music/complete.mp3";
// The ticker scrolls this many pixels a second.
constexpr double kTickerSpeed = 60.0;
constexpr int kTickerY = 470;

// The tutorial's controls along the top of the screen.
constexpr int kTutorialButtonY = 25;
constexpr const char* kPrevious = "Previous";
constexpr const char* kNext = "Next";
constexpr const char* kReplay = "Replay";
constexpr const char* kReset = "Reset";

// The title and the level select come from the screen directory. A run without them (a
// tool, a test that registers no screens) has nowhere to go back to: where play would
// hand over to them, the run ends instead.
CMode* OrEndRun(CMode* mode, const char* what) {
    if (!mode) Norv::LogLine(Norv::CString("No ") + what + " to go back to: the run ends there");
    return mode;
}

}  // namespace

// ---------------------------------------------------------------------------- fonts

const IFont* CGameMode::GetFont() const {
    if (m_headless) return nullptr;
    if (!m_fonts) m_fonts = std::make_unique<CGameFonts>();
    return m_fonts->Game();
}

// ---------------------------------------------------------------------------- screens over the game

void CGameMode::ShowText(const std::vector<Norv::CString>& lines) {
    auto screen = CaptureScreen();
    auto* text = new CTextMode(*screen);
    for (const auto& line : lines) text->AddLine(line.View());
    if (m_pendingMode) m_pendingMode->End();
    m_pendingMode = text;
}

void CGameMode::ShowLevelComplete(const char* sprite, int fall, const Norv::CString& line, CMode* next,
                                  bool setNext, bool jingle) {
    auto screen = CaptureScreen();
    auto* complete = new CLevelCompleteMode(*screen, sprite, static_cast<float>(fall));
    complete->AddLine(line.View());
    if (jingle) {
        if (CGame* game = GetGame()) complete->SetJingle(game->GetAssetsDrive().OpenFile(kJingle, Norv::kModeRead));
    }
    complete->SetNextMode(next, setNext);
    if (m_pendingMode) m_pendingMode->End();
    m_pendingMode = complete;
}

// ---------------------------------------------------------------------------- the menu

bool CGameMode::QuitRequest() {
    CGame* game = GetGame();
    // One menu at a time; nothing while another screen is about to come up.
    if (m_headless || !game || m_pendingMode || !game->IsQueueEmpty()) return true;
    // Test play ends on Escape, back to the screen that started it.
    if (m_trial) {
        EndTrial(kTrialLeft);
        return true;
    }
    OpenMenu();
    return true;
}

void CGameMode::OpenMenu() {
    CGame* game = GetGame();
    auto* menu = new CMenuMode();
    auto screen = CaptureScreen();
    if (!Plimb::FrostedCopy(*screen, menu->GetBackdrop())) menu->GetBackdrop().CopyToPosition(*screen, 0, 0);
    menu->SetCallbackTarget(GetHandle());
    const bool debug = game && game->IsDebug();
    if (IsTutorial()) {
        menu->SetTitle("Tutorial Menu");
        menu->AddButton("End Tutorial", kMenuEndTutorial);
        menu->AddButton("Return to Game", kMenuReturn);
        if (debug) menu->AddButton("DBG: Complete Level", kMenuDebugComplete);
    } else if (m_demoMode) {
        menu->SetTitle("Bounzel Demo Menu");
        menu->AddButton("Exit Demo", kMenuQuit);
        menu->AddButton("Return to Demo", kMenuReturn);
    } else {
        menu->SetTitle("Bounzel Menu");
        menu->AddButton("Restart Level", kMenuRestart);
        menu->AddButton("Quit Game", kMenuQuit);
        menu->AddButton("Return to Game", kMenuReturn);
        if (debug) menu->AddButton("DBG: Complete Level", kMenuDebugComplete);
    }
    game->QueuePush(menu);
}

void CGameMode::Ask(const char* question, int32_t firstId) {
    if (CGame* game = GetGame()) game->QueuePush(AskYesNo(*this, question, firstId));
}

void CGameMode::CloseMenus() {
    // Whatever menus and questions are open, the player is back in the game.
    if (CGame* game = GetGame()) game->QueuePopTo(this);
}

uint32_t CGameMode::OnButtonMessage(Norv::CMessage& message) {
    auto* click = dynamic_cast<CButtonMsg*>(&message);
    if (!click || click->GetFlag() != 0) return Norv::kMessageNotHandled;
    CButton* button = click->GetButton();
    if (!button) return Norv::kMessageNotHandled;
    if (m_tutorialButtons) {
        for (CButton* own : m_tutorialButtons->GetButtons())
            if (own == button) {
                OnTutorialButton(button->GetCaption());
                return Norv::kMessageHandled;
            }
    }
    OnMenuButton(button->GetId());
    return Norv::kMessageHandled;
}

void CGameMode::OnMenuButton(int32_t id) {
    switch (id) {
    case kMenuRestart:
        if (IsUserLevel()) Ask("Restart level?", kMenuRestartYes);
        else if (m_lives <= 1) Ask("No more lives! End the game?", kMenuRestartYes);
        else Ask("Restart level and lose a life?", kMenuRestartYes);
        return;
    case kMenuRestartYes:
        CloseMenus();
        if (IsUserLevel()) m_restartRequested = true;
        else m_restartLoseLife = true;
        return;
    case kMenuRestartNo:
    case kMenuQuitNo:
    case kMenuReturn:
        CloseMenus();
        return;
    case kMenuQuit:
        Ask("Quit the Game?", kMenuQuitYes);
        return;
    case kMenuQuitYes:
        QuitToTitle();
        return;
    case kMenuEndTutorial:
        Ask("End the Tutorial?", kMenuQuitYes);
        return;
    case kMenuDebugComplete:
        CloseMenus();
        m_debugComplete = true;
        return;
    default:
        return;
    }
}

void CGameMode::QuitToTitle() {
    CGame* game = GetGame();
    if (!game) return;
    if (m_demoMode || game->IsTest()) {
        game->Quit(1);
        return;
    }
    game->SetFullRedraw(true);
    game->RequestTransition(false);
    CMode* next = IsTutorial() ? MakeTitleMainMenu() : IsUserLevel() ? MakeLevelSelect() : MakeTitleHighScores();
    if (next) game->QueueSet(next);
    else game->Quit(0);
}

// ---------------------------------------------------------------------------- handing over

CMode* CGameMode::MakeTitleHighScores() {
    SScreenRequest request;
    request.screen = EScreen::kTitleHighScores;
    request.table = m_kidMode ? "bzkid" : "bznormal";
    request.score = m_score.score;
    return OrEndRun(MakeScreen(request), "title screen");
}

CMode* CGameMode::MakeTitleMainMenu() {
    SScreenRequest request;
    request.screen = EScreen::kTitleMainMenu;
    return OrEndRun(MakeScreen(request), "title screen");
}

CMode* CGameMode::MakeLevelSelect() {
    SScreenRequest request;
    request.screen = EScreen::kLevelSelect;
    request.userLevels = true;
    return OrEndRun(MakeScreen(request), "level select");
}

CMode* CGameMode::MakeMiniGame(int number) {
    if (number < 1 || number > 3) return nullptr;
    SScreenRequest request;
    request.screen = EScreen::kMiniGame;
    request.number = number;
    // The level-complete screen hands over to it by replacing itself, so when it is done
    // the game resumes and goes on with the next pack. Without one, play goes straight on.
    return MakeScreen(request);
}

// ---------------------------------------------------------------------------- the ticker

void CGameMode::MakeTicker() {
    if (!m_ticker) m_ticker = std::make_unique<CScrollingText>();
    m_ticker->SetFont(GetFont());
    m_ticker->speed = kTickerSpeed;
    m_ticker->SetText("");
    m_ticker->startTime = GetTime();
}

void CGameMode::SetTickerText(const Norv::CString& text) {
    if (!m_ticker) return;
    m_ticker->SetText(text.View());
    m_ticker->startTime = GetTime();
}

void CGameMode::RestartTicker() {
    if (m_ticker) m_ticker->startTime = GetTime();
}

void CGameMode::DrawTicker(ICanvas& canvas, double now) { m_ticker->Draw(canvas, kTickerY, kWhite, now, 0); }

// ---------------------------------------------------------------------------- the tutorial

void CGameMode::ClearTutorialButtons() { m_tutorialButtons.reset(); }

void CGameMode::SetupTutorialControls() {
    ClearTutorialButtons();
    if (!IsTutorial() || m_headless) return;
    const IFont* font = GetFont();
    m_tutorialButtons = std::make_unique<CButtonGroup>();
    auto add = [&](const char* caption, int x, bool rightAligned, bool enabled) {
        const int width = font ? font->GetTextWidth(caption) : 0;
        auto* button =
            new CTextButton(*m_entities, GetHandle(), font, rightAligned ? x - width : x, kTutorialButtonY, caption, kGreen);
        button->SetEnabled(enabled);
        m_tutorialButtons->Add(button);
    };
    const int last = GetPackLevelCount() - 1;
    add(kPrevious, 6, false, m_levelIndex > 0);
    add(kNext, 634, true, m_levelIndex < last);
    add(kReplay, 340, false, true);
    add(kReset, 300, true, true);
}

void CGameMode::UpdateTutorialButtons() {
    if (!m_tutorialButtons) return;
    // The controls vanish while a demonstration plays.
    const bool active = m_sample.source != kPlayedBack;
    for (CButton* button : m_tutorialButtons->GetButtons()) button->SetActive(active);
    m_tutorialButtons->UpdateHover(m_sample.x, m_sample.y);
}

bool CGameMode::IsOverTutorialButton() const {
    return m_tutorialButtons && m_tutorialButtons->IsOverAny(m_sample.x, m_sample.y);
}

bool CGameMode::TutorialButtonsTakeClick() {
    if (!m_tutorialButtons) return false;
    CGame* game = GetGame();
    const bool down = game && m_sample.source != kPlayedBack && game->IsButtonDown(1);
    m_tutorialButtons->SetPressed(m_sample.x, m_sample.y, down);
    return m_releasedThisTick && m_tutorialButtons->Click(m_sample.x, m_sample.y);
}

void CGameMode::OnTutorialButton(const Norv::CString& name) {
    if (name.EqualsNoCase(kPrevious)) m_nextLevelIndex = std::max(0, m_levelIndex - 1);
    else if (name.EqualsNoCase(kNext)) m_nextLevelIndex = std::min(m_levelIndex + 1, GetPackLevelCount() - 1);
    else if (name.EqualsNoCase(kReset)) m_restartRequested = true;
    else if (name.EqualsNoCase(kReplay)) m_replayRequested = true;
}

// ---------------------------------------------------------------------------- packs

bool CGameMode::LoadPack() { return LoadPack(m_packName); }

bool CGameMode::LoadPack(const Norv::CString& name) {
    m_packOrdinal = FindPackOrdinal(m_playList, name.View());
    m_pack = CPack();
    // Even a pack that fails to load counts as loaded: it has no levels, and entering the
    // mode does not try again.
    m_packLoaded = true;
    m_watched.clear();
    CGame* game = GetGame();
    if (!game) return false;
    // A level that does not load with the game's tiles is left out of the pack.
    const CPack::FLevelCheck loads = [this](Norv::CFile& file) {
        CLevel probe(*this, false);
        return probe.Load(file, GetTileSprites(), GetGameSprites());
    };
    const bool loaded = m_pack.Load(game->GetLevelsDrive(), name.View(), loads);
    m_watched.assign(static_cast<size_t>(GetPackLevelCount()), false);
    return loaded;
}

// ---------------------------------------------------------------------------- music and pointer

void CGameMode::PlayMusic(const Norv::CString& path, bool loop, bool fromLevels) {
    CGame* game = GetGame();
    if (m_headless || !game) return;
    Norv::CDrive& drive = fromLevels ? game->GetLevelsDrive() : game->GetAssetsDrive();
    game->RequestMusic(drive.OpenFile(path, Norv::kModeRead), loop);
}

void CGameMode::StopMusic() {
    if (CGame* game = GetGame(); game && !m_headless) game->RequestMusicStop(true);
}

void CGameMode::WarpPointer(int x, int y) {
    CGame* game = GetGame();
    if (m_headless || !game) return;
    // The game's own pointer follows the sample at once; the system's follows when the
    // main thread gets to it.
    m_sample.x = x;
    m_sample.y = y;
    game->RequestPointerWarp(x, y);
}

}  // namespace Bounzel
