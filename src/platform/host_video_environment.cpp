#include "platform/host_video_environment.h"

#include <cstdlib>

namespace Bounzel {

void HostKeepScalingSharp() {
    // The compatibility layer's own scaling, and SDL2's renderer beneath it.
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    setenv("SDL_RENDER_SCALE_QUALITY", "nearest", 0);
}

}  // namespace Bounzel
