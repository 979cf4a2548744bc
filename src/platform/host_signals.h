#pragma once
// Termination requests from outside the game (SIGTERM when the session ends, SIGINT from a
// terminal, SIGHUP when the terminal goes away). SDL turns them into a window close, which
// a screen may answer with "are you sure?", so a kill never ended a game in a level and
// the player's files were not written. The game installs these handlers after SDL starts
// and ends its run normally when one arrives.

namespace Bounzel {

// Replaces the handlers of SIGTERM, SIGINT and SIGHUP with one that only records the
// request. Safe to call more than once.
void HostCatchQuitSignals();

// Whether a termination request has arrived since the handlers were installed.
bool HostQuitSignalled();

}  // namespace Bounzel
