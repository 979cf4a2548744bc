#include "scene/graphics_adapters.h"

#include <algorithm>
#include <cmath>

#include "app/game.h"
#include "foundation/output_stream.h"
#include "graphics/sprite_instance.h"
#include "scene/sprite_folders.h"

namespace Bounzel {

// ---------------------------------------------------------------- sprites

CSpriteAdapter::CSpriteAdapter(CSpriteRef sprite)
    : m_sprite(sprite ? std::move(sprite) : std::make_shared<CSprite>()) {}

int CSpriteAdapter::GetFrameCount() const {
    const CSprite::CSequence* s = m_sprite->GetSequence(0);
    return s && !s->frameList.empty() ? static_cast<int>(s->frameList.size()) : 1;
}

int CSpriteAdapter::AlphaAt(int x, int y, double time) const {
    CSpriteInstance instance(m_sprite);
    return instance.AlphaAt(x, y, time);
}

bool CSpriteAdapter::DrawView(Norv::CImage& frame, const CSpriteView& view, int x, int y, double time) const {
    // One instance serves every draw of this sprite: a screen draws hundreds of views a
    // frame, and a fresh instance each time (a registered object sharing the sprite) cost
    // more than many of the small sprites themselves. Frames are drawn one at a time, on
    // one thread, so the instance is never drawn with twice at once.
    if (!m_instance) m_instance = std::make_unique<CSpriteInstance>(m_sprite);
    CSpriteInstance& instance = *m_instance;
    instance.SetStartTime(view.startTime);
    instance.SetTimeOffset(view.timeOffset);
    // The view's own look: effects fade, tint and switch blend modes after taking the
    // sprite. Global-alpha and additive modes blend every run alike, so they may use the
    // cheaper flat mask; plain drawing needs the full one to copy opaque runs.
    instance.SetAlpha(view.alpha);
    instance.SetColour(view.colour);
    instance.SetMode(view.mode);
    instance.SetUseFlatMask(view.mode != kBlendNormal);
    if (view.frozen) instance.Freeze(0.0f);
    else instance.Unfreeze();
    instance.SetPositionEntry(view.position);
    instance.SetPosition(x, y);
    // Between pixels only when drawn where the view itself stands (a cell, a glow); moved
    // draws (a ball between ticks) are already rounded by their callers.
    if (x == view.x && y == view.y && static_cast<int>(std::floor(view.fineX)) == x &&
        static_cast<int>(std::floor(view.fineY)) == y)
        instance.SetFinePosition(view.fineX, view.fineY);
    return instance.Draw(frame, time);
}

ISprite* CSpriteFolder::Find(std::string_view name) const {
    const auto* s = m_sprites.Find(Norv::CString(name));
    return s ? s->get() : nullptr;
}

CSpriteAdapter& CSpriteFolder::Add(std::string_view name, CSpriteRef sprite) {
    auto& slot = m_sprites[Norv::CString(name)];
    slot = std::make_unique<CSpriteAdapter>(std::move(sprite));
    return *slot;
}

int CSpriteFolder::LoadFolder(Norv::CDrive& drive, const Norv::CString& folder) {
    Norv::CArray<Norv::CString> names;
    if (!ListSpriteFolders(drive, folder, names)) return 0;
    int added = 0;
    for (const auto& name : names) {
        CSpriteRef sprite = LoadSprite(drive, folder + "/" + name);
        if (!sprite->IsLoaded()) continue;
        Add(SpriteNameOf(name).View(), std::move(sprite));
        ++added;
    }
    return added;
}

// ---------------------------------------------------------------- canvas

uint32_t* CFrameCanvas::GetPixels() {
    if (!m_frame.HasPixels() || m_frame.GetBytesPerPixel() != 4 || m_frame.GetPitch() % 4 != 0 ||
        m_frame.GetWidth() < CGame::kScreenWidth || m_frame.GetHeight() < CGame::kScreenHeight)
        return nullptr;
    return reinterpret_cast<uint32_t*>(m_frame.GetPixels());
}

void CFrameCanvas::DrawSprite(const CSpriteView& view, int x, int y, double time) {
    if (const CDrawableSprite* sprite = view.sprite ? view.sprite->AsDrawable() : nullptr)
        sprite->DrawView(m_frame, view, x, y, time);
}

void CFrameCanvas::DrawText(const IFont& font, std::string_view text, int x, int y, uint32_t colour, int alpha,
                            int mode) {
    if (const auto* f = dynamic_cast<const CFontAdapter*>(&font))
        f->GetFont().DrawText(m_frame, x, y, colour, text, mode, std::clamp(alpha, 0, 255));
}

void CFrameCanvas::DrawSpacedText(const IFont& font, std::string_view text, int x, int y, uint32_t colour, int alpha,
                                  int mode, int spacing) {
    if (const auto* f = dynamic_cast<const CFontAdapter*>(&font))
        f->GetFont().DrawText(m_frame, x, y, colour, text, mode, std::clamp(alpha, 0, 255), spacing);
}

}  // namespace Bounzel
