// The game's entry point. The executable links every folder, so this is where the screens
// a lower folder asks for by kind (app/screens.h) are registered.

#include "app/screens.h"
#include "app/startup.h"
#include "ui/pause_mode.h"

namespace {

void RegisterScreens() {
    using namespace Bounzel;
    RegisterScreen(EScreen::kPause, [](const SScreenRequest& request) -> CMode* {
        return request.backdrop ? new CPauseMode(*request.backdrop) : nullptr;
    });
}

}  // namespace

int main(int argc, char** argv) {
    RegisterScreens();
    return Bounzel::StartUp(argc, argv);
}
