/*
 * Runs the end-of-level screen as a mode. The constructor frosts the screen into the backdrop and
 * creates the falling picture in the scene. Start adds the pointer and hands the jingle to the
 * game, once. Tick shows the lines at a set clock tick, then ends the screen on a late enough
 * release or a timeout. Finish then queues the next mode or finishes, and Draw lays the backdrop
 * under the scene's entities.
 */
#include "ui/level_complete_mode.h"

#include "app/game.h"
#include "app/game_clock.h"
#include "blitter/frosted_copy.h"
#include "foundation/output_stream.h"
#include "graphics/sprite.h"
#include "ui/message_lines.h"

namespace Bounzel {

namespace {

// Without an application there is no assets drive to load from, so an empty sprite is returned.
CSpriteRef LoadPicture(std::string_view name) {
    CGame* game = GetGame();
    if (!game) return std::make_shared<CSprite>();
    return LoadSprite(game->GetAssetsDrive(), Norv::CString(name));
}
}  // namespace

CLevelCompleteMode::CLevelCompleteMode(const Norv::CImage& screen, std::string_view spriteName, float fall)
    : m_picture(std::make_unique<CSpriteAdapter>(LoadPicture(spriteName))) {
    if (!Plimb::FrostedCopy(screen, m_backdrop))
        Norv::LogLine("CLevelCompleteMode: no picture of the screen to show behind the message");
    m_falling = new CFallingEntity(m_scene.Entities(), m_picture.get(), fall);
}

CLevelCompleteMode::~CLevelCompleteMode() {
    // Once Finish has queued the next mode, the mode stack deals with it, and the destructor
    // leaves it alone.
    if (!m_nextMode || m_handedOver) return;
    // The stack never got it; unless it is there anyway (a mode that lives for the whole
    // run), it ends the way modes end.
    if (const CGame* game = GetGame())
        for (size_t i = 0; i < game->GetModeCount(); ++i)
            if (game->GetMode(i) == m_nextMode) return;
    m_nextMode->End();
}

void CLevelCompleteMode::AddLine(std::string_view text) { m_lines.emplace_back(text); }

void CLevelCompleteMode::Start() {
    // Start may run again if the mode is shown again; the pointer and the jingle are added only
    // the first time.
    if (m_started) return;
    m_started = true;
    m_scene.AddPointer();
    if (m_jingle) {
        // The jingle is moved out, so it is requested at most once.
        if (CGame* game = GetGame()) game->RequestMusic(std::move(m_jingle), false);
    }
}

bool CLevelCompleteMode::Tick(double time) {
    if (m_done) return false;
    // Counted in the game clock's ticks, not in this mode's time argument.
    if (!m_linesShown && GetGameClock().GetTicks() >= kLinesTick) {
        m_linesShown = true;
        ShowMessageLines(m_scene.Entities(), m_scene.Fonts().Game(), m_lines, 40.9f, 40.5f);
    }
    m_scene.Entities().UpdateAll(time);
    const CGame* game = GetGame();
    // Example: a release at time 0.1 is ignored and one at 0.3 ends the screen; with no click it
    // ends at 30.
    if (time >= kDuration || (time >= kEarliestClick && game && game->IsButtonReleased(1))) {
        // Set before Finish so that every later Tick returns false at once.
        m_done = true;
        Finish();
        return false;
    }
    return true;
}

void CLevelCompleteMode::Finish() {
    CGame* game = GetGame();
    if (!game) {
        SetFinished();
        return;
    }
    if (m_nextMode) {
        // The next screen comes in with the busy sign while it gets ready, blended over.
        game->SetFullRedraw(true);
        game->RequestTransition(false);
        // Set before queuing, so the destructor knows the stack has the next mode.
        m_handedOver = true;
        if (m_setNext)
            game->QueueSet(m_nextMode);
        else
            game->QueueReplace(m_nextMode);
        return;
    }
    // Only when leaving without a next mode.
    if (m_busyOnEnd) game->SetFullRedraw(true);
    game->RequestTransition(false);
    SetFinished();
}

void CLevelCompleteMode::Draw(Norv::CImage& image) {
    if (m_backdrop.HasPixels()) image.CopyToPosition(m_backdrop, 0, 0);
    CFrameCanvas canvas(image);
    m_scene.Entities().DrawAll(canvas);
}

}  // namespace Bounzel
