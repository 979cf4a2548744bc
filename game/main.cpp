// The game's entry point. The executable links every folder, so this is where the screens
// a lower folder asks for by kind (app/screens.h) are registered. "-verify" runs the
// verifier and "-check" the level check instead of the game; "-help" and "-version" print
// and end.

#include <iostream>

#include "app/screens.h"
#include "app/startup.h"
#include "app/usage.h"
#include "editor/editor_mode.h"
#include "frontend/credits_mode.h"
#include "frontend/level_select_mode.h"
#include "frontend/splash_mode.h"
#include "frontend/title_mode.h"
#include "gamemode/game_mode.h"
#include "gamemode/level_check.h"
#include "gamemode/verifier.h"
#include "minigames/mini_game_mode.h"
#include "ui/pause_mode.h"

namespace {

void RegisterScreens() {
    using namespace Bounzel;
    RegisterScreen(EScreen::kPause, [](const SScreenRequest& request) -> CMode* {
        return request.backdrop ? new CPauseMode(*request.backdrop) : nullptr;
    });
    RegisterScreen(EScreen::kGame, MakeGameModeForStartUp);
    RegisterScreen(EScreen::kTitleMainMenu, [](const SScreenRequest&) -> CMode* { return new CTitleMode(kPageMain); });
    RegisterScreen(EScreen::kTitleHighScores, [](const SScreenRequest& request) -> CMode* {
        auto* title = new CTitleMode(kPageNameEntry);
        title->SetHighScoreEntry(request.table, request.score);
        return title;
    });
    RegisterScreen(EScreen::kTitleDisplayTest,
                   [](const SScreenRequest&) -> CMode* { return new CTitleMode(kPageDisplayTest); });
    RegisterScreen(EScreen::kLevelSelect, [](const SScreenRequest& request) -> CMode* {
        auto* select = new CLevelSelectMode(GetGameModeInstance() && GetGameModeInstance()->IsKidMode());
        select->SetStartOnUserLevels(request.userLevels);
        return select;
    });
    RegisterScreen(EScreen::kSplash, [](const SScreenRequest& request) -> CMode* {
        // The title is made and started first, so it is ready the moment the splash goes.
        auto* title = new CTitleMode(kPageMain);
        title->Start();
        return new CSplashMode(request.backdrop, request.seconds, title);
    });
    RegisterScreen(EScreen::kCredits, [](const SScreenRequest&) -> CMode* { return new CCreditsMode(); });
    RegisterScreen(EScreen::kEditor, [](const SScreenRequest& request) -> CMode* { return new CEditorMode(request.file); });
    // The mini games hand their points or extra life to the game mode.
    RegisterScreen(EScreen::kMiniGame,
                   [](const SScreenRequest& request) { return MakeMiniGame(request.number, SendToGameMode); });
}

}  // namespace

int main(int argc, char** argv) {
    // Help and the version need no game folder, log or window.
    switch (Bounzel::FindInfoRequest(argc, argv)) {
    case Bounzel::EInfoRequest::kHelp: Bounzel::WriteUsage(std::cout); return 0;
    case Bounzel::EInfoRequest::kVersion: Bounzel::WriteVersion(std::cout); return 0;
    case Bounzel::EInfoRequest::kNone: break;
    }
    if (Bounzel::IsVerifyCommand(argc, argv)) return Bounzel::RunVerifyCommand(argc, argv, std::cout, std::cerr);
    if (Bounzel::IsCheckCommand(argc, argv)) return Bounzel::RunCheckCommand(argc, argv, std::cout, std::cerr);
    RegisterScreens();
    return Bounzel::StartUp(argc, argv);
}
