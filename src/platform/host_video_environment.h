#pragma once
// What the SDL in use reads from the environment, set before SDL starts. Newer
// distributions ship SDL 1.2 as a compatibility layer over SDL2, which scales a picture
// whose size differs from its window with a smoothing filter unless told otherwise. The
// game scales its picture itself by whole pixels, so the layer and SDL2 underneath are
// told to keep to whole pixels too. A value the player set already is left alone.

namespace Bounzel {

void HostKeepScalingSharp();

}  // namespace Bounzel
