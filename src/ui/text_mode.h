#pragma once
// CTextMode: a few lines of text over the frosted picture of the game ("Life lost :(",
// "Easy huh?"), shown for five seconds or until the player clicks, then gone: the game
// below resumes. The game mode composes the lines and pushes the mode.

#include <string_view>
#include <vector>

#include "app/mode.h"
#include "foundation/image.h"
#include "foundation/string.h"
#include "ui/screen_scene.h"

namespace Bounzel {

class CTextMode : public CMode {
public:
    // How long the lines stay at most, and from when a click may end them.
    static constexpr double kDuration = 5.0;
    static constexpr double kEarliestClick = 0.5;

    // The screen to show frosted behind the lines (copied; any size, any format).
    explicit CTextMode(const Norv::CImage& screen);

    // Appends a line; lines added after Start are not shown.
    void AddLine(std::string_view text);
    const std::vector<Norv::CString>& GetLines() const { return m_lines; }
    const Norv::CImage& GetBackdrop() const { return m_backdrop; }
    CEntityManager& GetEntities() { return m_scene.Entities(); }

    void Start() override;
    // Ends at five seconds, or at a click half a second or more in.
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    // Escape does not cut the message short.
    bool QuitRequest() override { return true; }

private:
    Norv::CImage m_backdrop;
    CScreenScene m_scene;
    std::vector<Norv::CString> m_lines;
    bool m_started = false;
};

}  // namespace Bounzel
