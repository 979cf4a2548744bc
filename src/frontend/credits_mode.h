#pragma once
// CCreditsMode: the credits, read from "credits/credits.txt" on the assets drive and
// scrolled up over the title background after a two-second wait. The title pushes it
// after the player has left the mouse alone for a while, start-up can open with it; a
// click or Escape ends it, and it ends by itself once the last entry has left the top.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/mode.h"
#include "foundation/image.h"
#include "frontend/credits_reader.h"
#include "scene/graphics_adapters.h"
#include "ui/game_fonts.h"

namespace Bounzel {

class CCreditsMode : public CMode {
public:
    // The credits stand still this long before they start to move.
    static constexpr double kWait = 2.0;

    CCreditsMode();
    ~CCreditsMode() override;

    void Start() override;
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    bool QuitRequest() override;

    const SCredits& GetCredits() const { return m_credits; }
    // How far the credits have moved up at a time of the mode's clock (whole pixels).
    int ScrollAt(double time) const;
    // Whether everything has scrolled off the top at that time.
    bool IsOverAt(double time) const;

private:
    void Finish();
    const IFont* FontOf(int font) const;

    SCredits m_credits;
    CGameFonts m_fonts;
    Norv::CImage m_background;
    // Pictures and sprites by name, loaded once each while reading the script.
    std::map<std::string, std::unique_ptr<Norv::CImage>> m_images;
    std::map<std::string, std::unique_ptr<CSpriteAdapter>> m_sprites;
    std::unique_ptr<CSpriteAdapter> m_pointer;
    bool m_started = false;
    bool m_done = false;
};

}  // namespace Bounzel
