#pragma once
// SDL keyboard events made up by the tests, to go in where SDL's own would
// (CGame::HandleEvent): a key going down or coming up, with modifiers.

#include <SDL/SDL.h>

namespace BounzelTest {

inline SDL_Event KeyEvent(bool down, int key, int modifiers = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(key);
    e.key.keysym.mod = static_cast<SDLMod>(modifiers);
    return e;
}

}  // namespace BounzelTest
