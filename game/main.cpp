// The game's entry point. The executable links every folder, so this is where the screens
// a lower folder asks for by kind (app/screens.h) are registered. "-verify" runs the
// verifier and "-check" the level check instead of the game.

#include <iostream>

#include "app/screens.h"
#include "app/startup.h"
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
    // The mini games hand their points or extra life to the game mode.
    RegisterScreen(EScreen::kMiniGame,
                   [](const SScreenRequest& request) { return MakeMiniGame(request.number, SendToGameMode); });
}

}  // namespace

int main(int argc, char** argv) {
    if (Bounzel::IsVerifyCommand(argc, argv)) return Bounzel::RunVerifyCommand(argc, argv, std::cout, std::cerr);
    if (Bounzel::IsCheckCommand(argc, argv)) return Bounzel::RunCheckCommand(argc, argv, std::cout, std::cerr);
    RegisterScreens();
    return Bounzel::StartUp(argc, argv);
}
