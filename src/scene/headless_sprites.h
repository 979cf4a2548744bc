#pragma once
// Sprites known by their descriptions only: a name, a sprite.cfg document, a frame count
// and a size, with no pixels. Headless runs (the puzzle's simulation, tests, level
// checking tools) load and play with these; nothing they draw is visible.

#include <memory>
#include <string_view>

#include "foundation/config.h"
#include "foundation/containers.h"
#include "foundation/drive.h"
#include "scene/sprite_view.h"

namespace Bounzel {

class CHeadlessSprite : public ISprite {
public:
    // The description's "opaque" and "blend" are read once: every new sprite view asks.
    CHeadlessSprite(const Norv::CConfig& config, int frames, int width, int height)
        : m_config(config), m_frames(frames < 1 ? 1 : frames), m_width(width), m_height(height),
          m_opaque(config.GetBool("opaque", false)), m_alpha(config.GetInt("blend", 255)) {}
    const Norv::CConfig& GetConfig() const override { return m_config; }
    bool IsOpaque() const override { return m_opaque; }
    int GetFrameCount() const override { return m_frames; }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    int GetAlpha() const override { return m_alpha; }
    // Without pixels a sprite covers its whole rectangle.
    int AlphaAt(int x, int y, double) const override {
        return (x >= 0 && y >= 0 && x < m_width && y < m_height) ? 255 : 0;
    }

private:
    Norv::CConfig m_config;
    int m_frames, m_width, m_height;
    bool m_opaque;
    int m_alpha;
};

class CHeadlessSprites : public ISpriteCollection {
public:
    ISprite* Find(std::string_view name) const override;
    // Adds (or replaces) a sprite described by sprite.cfg text.
    CHeadlessSprite& Add(std::string_view name, std::string_view configText, int frames = 1, int width = 20,
                         int height = 20);
    // A tile sprite whose "game.controller" is the keyword (and "game.points" when given).
    CHeadlessSprite& AddTile(std::string_view name, std::string_view keyword, int points = 0, int frames = 1);
    size_t GetCount() const { return m_sprites.GetSize(); }
    // Adds every sprite folder ("name.sprite" holding "sprite.cfg") found in a folder of
    // the drive, named without ".sprite"; the frame count is the number of files of the
    // first sequence. Returns how many were added; folders without a readable
    // sprite.cfg are skipped with a log line.
    int LoadFolder(Norv::CDrive& drive, const Norv::CString& folder);

private:
    Norv::CAssocArray<std::unique_ptr<CHeadlessSprite>, true> m_sprites;
};

}  // namespace Bounzel
