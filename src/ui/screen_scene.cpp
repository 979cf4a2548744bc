/*
 * Makes the pointer sprite once; every AddPointer call creates another pointer entity drawing it.
 */
#include "ui/screen_scene.h"

#include "scene/effects.h"
#include "ui/pointer.h"

namespace Bounzel {

CScreenScene::CScreenScene() : m_pointer(MakePointerSprite()) {}

void CScreenScene::AddPointer() { new CMouseCursorEntity(m_entities, m_pointer.get(), kPointerDepth); }

}  // namespace Bounzel
