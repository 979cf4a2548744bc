#pragma once
// The application's mouse pointer picture as a sprite a screen's pointer entity draws.
// Without an application it is an empty sprite, which draws nothing.

#include <memory>

#include "scene/graphics_adapters.h"

namespace Bounzel {

std::unique_ptr<CSpriteAdapter> MakePointerSprite();

}  // namespace Bounzel
