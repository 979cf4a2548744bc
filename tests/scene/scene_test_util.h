#pragma once
// Stand-ins for scene tests (and the puzzle tests that draw through the scene layer): an
// entity host whose clock, pointer and full-redraw flag the test sets by hand and which
// records the sounds asked for, and sprites whose every frame is a filled box, enough
// pixels to see where a canvas puts things.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/config.h"
#include "foundation/file.h"
#include "foundation/image.h"
#include "scene/entity_manager.h"
#include "scene/graphics_adapters.h"

namespace BounzelTest {

class CTestEntityHost : public Bounzel::IEntityHost {
public:
    double GetTime() const override { return now; }
    double GetFraction() const override { return frac; }
    uint32_t GetTickCounter() const override { return ticks; }
    void PlaySound(std::string_view name, int x) override { sounds.push_back({std::string(name), x}); }
    int GetPointerX() const override { return pointerX; }
    int GetPointerY() const override { return pointerY; }
    bool IsFullRedraw() const override { return fullRedraw; }
    bool ShowsNothing() const override { return showsNothing; }
    double now = 0.0, frac = 0.0;
    uint32_t ticks = 0;
    int pointerX = 123, pointerY = 45;
    bool fullRedraw = false;
    bool showsNothing = false;
    std::vector<std::pair<std::string, int>> sounds;
};

// A sprite whose every frame is a filled rectangle of one colour, hot spot at its offset.
class CBoxSprite : public Bounzel::CDrawableSprite {
public:
    CBoxSprite(std::string_view cfg, int w, int h, uint32_t colour, int offX = 0, int offY = 0)
        : m_w(w), m_h(h), m_colour(colour), m_offX(offX), m_offY(offY) {
        Norv::CMemFile f("sprite.cfg", cfg.data(), cfg.size());
        m_config.Read(f);
    }
    const Norv::CConfig& GetConfig() const override { return m_config; }
    bool IsOpaque() const override { return m_config.GetBool("opaque", false); }
    int GetFrameCount() const override { return 1; }
    int GetWidth() const override { return m_w; }
    int GetHeight() const override { return m_h; }
    int GetOffsetX() const override { return m_offX; }
    int GetOffsetY() const override { return m_offY; }
    int AlphaAt(int x, int y, double) const override { return x >= 0 && y >= 0 && x < m_w && y < m_h ? 255 : 0; }
    bool DrawView(Norv::CImage& frame, const Bounzel::CSpriteView&, int x, int y, double) const override {
        const Norv::SRect r = Norv::SRect::FromSize(x - m_offX, y - m_offY, m_w, m_h).Intersect(frame.GetClipRect());
        for (int py = r.top; py <= r.bottom; ++py)
            for (int px = r.left; px <= r.right; ++px) frame.SetPixel(px, py, m_colour);
        return !r.IsEmpty();
    }

private:
    Norv::CConfig m_config;
    int m_w, m_h;
    uint32_t m_colour;
    int m_offX, m_offY;
};

class CBoxSprites : public Bounzel::ISpriteCollection {
public:
    Bounzel::ISprite* Find(std::string_view name) const override {
        auto it = m_sprites.find(std::string(name));
        return it == m_sprites.end() ? nullptr : it->second.get();
    }
    void Add(const std::string& name, std::unique_ptr<CBoxSprite> s) { m_sprites[name] = std::move(s); }

private:
    std::map<std::string, std::unique_ptr<CBoxSprite>> m_sprites;
};

}  // namespace BounzelTest
