/*
 * Loads the credits once in Start and lays them out with ReadCredits. The measures it passes load
 * each named picture and sprite into m_images and m_sprites the first time the reader asks for its
 * height, so Draw only ever looks names up. Each frame Draw turns the mode's clock into a scroll
 * in whole pixels through ScrollAt and draws the entries that overlap the screen. Once IsOverAt
 * finds the layout gone past the top, Draw calls Finish. Finish is guarded by m_done, so the
 * transition request and SetFinished happen once, whether the end came from a click in Tick, a
 * quit request or the scroll.
 */
#include "frontend/credits_mode.h"

#include <cmath>

#include "app/game.h"
#include "app/game_clock.h"
#include "foundation/output_stream.h"
#include "frontend/front_end_assets.h"
#include "ui/pointer.h"

namespace Bounzel {

namespace {
constexpr const char* kFolder = "/credits/";
}

CCreditsMode::CCreditsMode() : m_pointer(MakePointerSprite()) {}
CCreditsMode::~CCreditsMode() = default;

// Any font number other than title or system falls to the game font, the same default the reader
// uses; callers still check the result for null.
const IFont* CCreditsMode::FontOf(int font) const {
    switch (font) {
    case kCreditFontTitle: return m_fonts.Title();
    case kCreditFontSystem: return m_fonts.Get(CGame::kFontSystem);
    default: return m_fonts.Game();
    }
}

// m_started is set before the game check, so a second call does nothing even if the first found no
// game; without a game m_credits stays empty, with length 0.
void CCreditsMode::Start() {
    if (m_started) return;
    m_started = true;
    CGame* game = GetGame();
    if (!game) return;
    Norv::CDrive& drive = game->GetAssetsDrive();
    LoadBackground(drive, m_background);

    Norv::CString text;
    {
        // A missing file leaves the text empty, which ReadCredits turns into no entries.
        auto file = drive.OpenFile(Norv::CString(kFolder) + "credits.txt", Norv::kModeRead);
        if (file->IsOpen()) text = ReadWholeFile(*file);
        else Norv::LogLine("Credits: 'credits/credits.txt' could not be opened; nothing to show");
    }
    SCreditMeasures measures;
    measures.fontHeight = [this](int font) {
        const IFont* f = FontOf(font);
        return f ? f->GetHeight() : 0;
    };
    // Only called during ReadCredits inside Start, while the captured drive reference is still
    // valid. A picture that fails to load is still stored, emptied, so it is measured once and
    // Draw skips it through HasPixels.
    measures.imageHeight = [this, &drive](const Norv::CString& name) {
        if (auto known = m_images.find(name.ToStdString()); known != m_images.end()) return known->second->GetHeight();
        auto image = std::make_unique<Norv::CImage>();
        auto file = drive.OpenFile(Norv::CString(kFolder) + name.View(), Norv::kModeRead);
        if (!file->IsOpen() || !image->Load(*file, Norv::BGRA_8888)) {
            Norv::LogLine(Norv::CString("Credits: picture '") + name.View() + "' could not be loaded");
            image->Destroy();
        }
        const int height = image->GetHeight();
        m_images[name.ToStdString()] = std::move(image);
        return height;
    };
    // Cached by name like pictures, so a sprite named by several lines is loaded once and every
    // entry of that name shares it.
    measures.spriteHeight = [this, &drive](const Norv::CString& name) {
        if (auto known = m_sprites.find(name.ToStdString()); known != m_sprites.end()) return known->second->GetHeight();
        auto sprite = std::make_unique<CSpriteAdapter>(LoadSprite(drive, Norv::CString(kFolder) + name.View() + ".sprite"));
        const int height = sprite->GetHeight();
        m_sprites[name.ToStdString()] = std::move(sprite);
        return height;
    };
    m_credits = ReadCredits(text.View(), measures);
}

// Nothing moves during the first kWait seconds, then the scroll grows with the speed; at speed 50
// and time 3.5 the scroll is floor(50 × 1.5) = 75 pixels.
int CCreditsMode::ScrollAt(double time) const {
    const double scroll = std::max(0.0, time - kWait);
    return static_cast<int>(std::floor(m_credits.speed * scroll));
}

// Over only once the scroll passes the length: with a length of 1000 and speed 50, a scroll of
// 1000 still counts as showing, and the end comes at a scroll of 1001, about 22.02 seconds. With
// no entries it ends one pixel of scroll after the wait.
bool CCreditsMode::IsOverAt(double time) const { return m_credits.GetLength() - ScrollAt(time) < 0; }

// m_done makes every later call do nothing, since Draw may keep calling it each frame after the
// end.
void CCreditsMode::Finish() {
    if (m_done) return;
    m_done = true;
    if (CGame* game = GetGame()) game->RequestTransition(false);
    SetFinished();
}

// The time is not needed: release of any of the three mouse buttons ends the credits, and false is
// returned from then on for that frame.
bool CCreditsMode::Tick(double time) {
    (void)time;
    const CGame* game = GetGame();
    if (game && (game->IsButtonReleased(1) || game->IsButtonReleased(2) || game->IsButtonReleased(3))) {
        Finish();
        return false;
    }
    return true;
}

bool CCreditsMode::QuitRequest() {
    Finish();
    return true;
}

// The background is drawn before the end check, so the frame on which Finish is called still shows
// the background rather than an old picture.
void CCreditsMode::Draw(Norv::CImage& image) {
    const double now = GetGameClock().GetVirtualTime();
    if (m_background.HasPixels()) image.CopyToPosition(m_background, 0, 0);
    else image.Clear(Norv::CColour(0, 0, 0));
    if (IsOverAt(now)) {
        Finish();
        return;
    }
    CFrameCanvas canvas(image);
    const int offset = -ScrollAt(now);
    const double scrollTime = std::max(0.0, now - kWait);
    for (const SCreditEntry& entry : m_credits.entries) {
        const int top = entry.y + offset;
        // Entries whose bottom is at or above the top row are skipped; because the reader only
        // ever places each entry below the one before, the first entry starting under row 480
        // means no later one can show.
        if (top + entry.height < 1) continue;
        if (top > 480) break;
        switch (entry.kind) {
        case SCreditEntry::kText: {
            const IFont* font = FontOf(entry.font);
            if (!font) break;
            const int x = 320 - font->GetTextWidth(entry.text.View()) / 2;
            // Unpacks the script's 0xRRGGBB into channels, so 0xFF8000 gives 255, 128, 0.
            const uint32_t colour = PackColour((entry.colour >> 16) & 255, (entry.colour >> 8) & 255, entry.colour & 255);
            // The line is drawn one font height below the entry's top, since the text's y is the
            // line it stands on.
            canvas.DrawText(*font, entry.text.View(), x, top + font->GetHeight(), colour, 255, kBlendAlpha);
            break;
        }
        case SCreditEntry::kImage:
            if (auto found = m_images.find(entry.text.ToStdString());
                found != m_images.end() && found->second->HasPixels())
                image.Blit(*found->second, 320 - found->second->GetWidth() / 2, top);
            break;
        case SCreditEntry::kSprite:
            if (auto found = m_sprites.find(entry.text.ToStdString()); found != m_sprites.end()) {
                const CSpriteAdapter& sprite = *found->second;
                // The sprite's animation runs on scrollTime, so it starts from its first frame
                // when the credits start to move.
                CSpriteView view(found->second.get());
                canvas.DrawSprite(view, 320 - sprite.GetWidth() / 2 + sprite.GetOffsetX(), top + sprite.GetOffsetY(),
                                  scrollTime);
            }
            break;
        default: break;
        }
    }
    if (const CGame* game = GetGame()) {
        CSpriteView pointer(m_pointer.get());
        // Drawn last so the pointer stays above every entry.
        canvas.DrawSprite(pointer, game->GetMouseX(), game->GetMouseY(), now);
    }
}

}  // namespace Bounzel
