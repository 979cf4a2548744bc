#pragma once
// The screen directory: how code in a lower folder reaches a screen that lives in a higher
// one. CGame (app) shows the pause screen (ui); the game mode hands over to the title, the
// level select and the mini games (front end and mini games); start-up makes the game
// mode. None of them may include those folders, so each asks here for a mode of a kind,
// and the executable, which links every folder, registers a maker for each kind at
// start-up (game/main.cpp). A kind with no maker gives nullptr and the caller falls back.

#include <functional>
#include <vector>

#include "foundation/string.h"

namespace Norv {
class CImage;
}

namespace Bounzel {

class CMode;

enum class EScreen {
    kPause,            // the pause screen over a picture of the paused screen
    kTitleMainMenu,    // the title screen's main menu
    kTitleHighScores,  // the title screen entering a score into a high-score table
    kLevelSelect,      // the level select screen
    kMiniGame,         // a mini game, by number
    kGame,             // the game mode
    kSplash,           // the brand picture (backdrop) for "seconds", then the title
    kTitleDisplayTest, // the title on its display test page (start-up option "testdisplay")
    kCredits,          // the credits
    kEditor,           // the level editor on a level file ("file"; empty for a new level)
};
constexpr int kScreenKindCount = 10;

// What the caller knows about the screen it wants. Only the fields of its kind are read.
struct SScreenRequest {
    EScreen screen = EScreen::kPause;
    // The picture of the screen being covered (pause); borrowed for the call only.
    const Norv::CImage* backdrop = nullptr;
    Norv::CString table;  // high-score table ("bznormal", "bzkid")
    int score = 0;        // score to enter
    int number = 0;       // mini game number (1 to 3)
    double seconds = 0.0; // how long the splash shows
    bool userLevels = false;  // level select: open on the player's own level files
    // The game mode at start-up: the first file argument (a ".bzlevel" to play, a
    // ".bzdemo" archive to show) and the pack to play when there is none. The editor:
    // the level file to open.
    Norv::CString file;
    // Demo archives among the later file arguments: with a first one, shown in turn.
    std::vector<Norv::CString> moreDemos;
    Norv::CString pack;
};

// Makes the mode (new, to be pushed or set by the caller), or nullptr when it cannot.
using FScreenMaker = std::function<CMode*(const SScreenRequest&)>;

// Registers the maker of a kind, replacing any earlier one; an empty maker removes it.
void RegisterScreen(EScreen screen, FScreenMaker maker);
bool HasScreen(EScreen screen);
// A new mode for the request from its kind's maker; nullptr when none is registered or
// the maker declines.
CMode* MakeScreen(const SScreenRequest& request);

}  // namespace Bounzel
