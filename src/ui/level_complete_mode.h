#pragma once
// CLevelCompleteMode: the screen after a level is won or the game is lost. Over the
// frozen, frosted game a picture falls from the top and bounces to rest ("level complete",
// "pack complete", "game over"), a jingle plays, and after a second the message lines wave
// in. A click (from a quarter of a second on) or thirty seconds end it: then the next mode
// the game chose replaces it (or the whole stack), or, without one, it leaves and the game
// below goes on.
//
// The game mode makes it, adds the lines, the jingle and what comes next, and pushes it.

#include <memory>
#include <string_view>
#include <vector>

#include "app/mode.h"
#include "foundation/file.h"
#include "foundation/image.h"
#include "foundation/string.h"
#include "scene/effects.h"
#include "scene/graphics_adapters.h"
#include "ui/screen_scene.h"

namespace Bounzel {

class CLevelCompleteMode : public CMode {
public:
    static constexpr const char* kDefaultSprite = "gamemode/misc/level complete.sprite";
    // Where the picture comes to rest unless told otherwise (the level complete screen's).
    static constexpr float kDefaultFall = 383.0f;
    static constexpr uint32_t kLinesTick = 100;
    static constexpr double kDuration = 30.0;
    static constexpr double kEarliestClick = 0.25;

    // The screen (copied and frosted), the falling picture's sprite on the assets drive,
    // and the height it lands at.
    explicit CLevelCompleteMode(const Norv::CImage& screen, std::string_view spriteName = kDefaultSprite,
                                float fall = kDefaultFall);
    // A next mode never handed over (the run ended first) is ended here.
    ~CLevelCompleteMode() override;

    void AddLine(std::string_view text);
    const std::vector<Norv::CString>& GetLines() const { return m_lines; }
    // Music played once when the screen starts (the soundtrack manager takes it).
    void SetJingle(std::unique_ptr<Norv::CFile> jingle) { m_jingle = std::move(jingle); }
    // The mode that follows this screen: with replaceAll it replaces the whole stack (Set),
    // otherwise only this screen (Replace). This screen owns it until then.
    void SetNextMode(CMode* next, bool replaceAll) {
        m_nextMode = next;
        m_setNext = replaceAll;
    }
    CMode* GetNextMode() const { return m_nextMode; }
    // Leaving without a next mode, show the busy sign on the way (the game below has work
    // to do before it can draw).
    void SetBusyOnEnd(bool busy) { m_busyOnEnd = busy; }
    bool IsDone() const { return m_done; }
    const Norv::CImage& GetBackdrop() const { return m_backdrop; }
    CEntityManager& GetEntities() { return m_scene.Entities(); }
    CFallingEntity* GetFallingPicture() const { return m_falling; }

    void Start() override;
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    // Escape does not skip the screen.
    bool QuitRequest() override { return true; }

private:
    void Finish();

    Norv::CImage m_backdrop;
    // The falling picture is drawn by an entity of the scene, so it outlives the scene.
    std::unique_ptr<CSpriteAdapter> m_picture;
    CScreenScene m_scene;
    CFallingEntity* m_falling = nullptr;
    std::vector<Norv::CString> m_lines;
    std::unique_ptr<Norv::CFile> m_jingle;
    CMode* m_nextMode = nullptr;
    bool m_handedOver = false;
    bool m_busyOnEnd = false;
    bool m_setNext = false;
    bool m_done = false;
    bool m_started = false;
    bool m_linesShown = false;
};

}  // namespace Bounzel
