// The game mode's input, demos, caption and HUD: what the player does each tick, how it
// is recorded and played back, and what the screen shows about the game.

#include <algorithm>
#include <cmath>

#include "app/game.h"
#include "app/game_clock.h"
#include "foundation/file.h"
#include "foundation/output_stream.h"
#include "gamemode/game_mode.h"
#include "platform/host_folders.h"

namespace Bounzel {

namespace {

constexpr int kKeySpace = 32;
// "blip" sounds from far right of the screen; the sound layer holds it at the edge.
constexpr int kBlipX = 4 * 640;

// Whether the counter moved on since it was last seen; remembers it either way. A counter
// that went back (the input was reset) only resynchronises.
bool Moved(uint32_t count, uint32_t& seen) {
    const bool moved = count > seen;
    seen = count;
    return moved;
}

}  // namespace

// ---------------------------------------------------------------------------- input

void CGameMode::ResyncInput() {
    CGame* game = GetGame();
    if (!game) return;
    const CInputState& in = game->GetInput();
    for (int b = 1; b <= 3; ++b) m_pressCount[b] = in.GetButtonDownCount(b);
    m_releaseCount = in.GetButtonUpCount(1);
    m_spaceCount = in.GetKeyDownCount(kKeySpace);
    m_releasedThisTick = false;
}

uint8_t CGameMode::LiveAction() {
    m_releasedThisTick = false;
    CGame* game = GetGame();
    // A headless run has no player: once its demo is played, nothing more happens.
    if (!game || m_headless) return SDemoRecord::kNone;
    const CInputState& in = game->GetInput();
    // Every click since the last sample counts, even one pressed and let go between two
    // ticks (a low frame rate, a slow game speed).
    const bool left = Moved(in.GetButtonDownCount(1), m_pressCount[1]);
    const bool middle = Moved(in.GetButtonDownCount(2), m_pressCount[2]);
    const bool right = Moved(in.GetButtonDownCount(3), m_pressCount[3]);
    const bool space = Moved(in.GetKeyDownCount(kKeySpace), m_spaceCount);
    m_releasedThisTick = Moved(in.GetButtonUpCount(1), m_releaseCount);
    if (left) return SDemoRecord::kPlace;
    if (middle || space) return SDemoRecord::kRemove;
    if (right) return SDemoRecord::kSwitch;
    return SDemoRecord::kNone;
}

void CGameMode::SampleInput() {
    m_sample.action = SDemoRecord::kNone;
    if (m_sample.source == kPlayedBack) {
        SDemoRecord record;
        if (m_demo.Next(record)) {
            m_sample.action = record.action;
            m_sample.x = record.x;
            m_sample.y = record.y;
            // The player's clicks during a demonstration do nothing.
            ResyncInput();
            return;
        }
        // The demonstration ran out before the level was won: the player takes over.
        m_watching = false;
        m_sample.source = m_recording ? kLiveRecorded : kLive;
        ResyncInput();
    }
    m_sample.action = LiveAction();
    if (CGame* game = GetGame(); game && !m_headless) {
        m_sample.x = std::clamp(game->GetMouseX(), 0, CGame::kScreenWidth - 1);
        m_sample.y = std::clamp(game->GetMouseY(), 0, CGame::kScreenHeight - 1);
    }
    if (m_sample.source == kLiveRecorded && m_recording)
        m_record.Add(SDemoRecord{m_sample.action, static_cast<uint16_t>(m_sample.x), static_cast<uint16_t>(m_sample.y)});
}

bool CGameMode::StepPointer(int dx, int dy, int& x, int& y) {
    const int column = std::clamp(std::clamp(x, 0, CGame::kScreenWidth - 1) / kCellSize + dx, 0, kGridWidth - 1);
    const int row = std::clamp(std::clamp(y, 0, CGame::kScreenHeight - 1) / kCellSize + dy, 0, kGridHeight - 1);
    x = column * kCellSize + kCellSize / 2;
    y = row * kCellSize + kCellSize / 2;
    return true;
}

void CGameMode::HandleAction() {
    const int cx = m_sample.x / kCellSize, cy = m_sample.y / kCellSize;
    const bool overButton = IsOverTutorialButton();
    if (overButton && TutorialButtonsTakeClick()) return;

    switch (m_sample.action) {
    case SDemoRecord::kRemove:
        if (!overButton) m_level->RemoveMirror(cx, cy);
        break;
    case SDemoRecord::kPlace:
        if (!overButton) m_level->PlaceMirror(cx, cy, m_mirrorKind);
        break;
    case SDemoRecord::kSwitch:
        m_mirrorKind = (m_mirrorKind + 1) % 2;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------- recording

void CGameMode::StartRecording(const Norv::CString& path) {
    m_recordPath = path;
    m_recording = true;
    m_recordWon = false;
    m_record = CDemo(m_level->GetSeed());
    m_sample.source = kLiveRecorded;
    Norv::LogLine(Norv::CString("Recording a demo to '") + path.View() + "'");
}

void CGameMode::RestartRecording() { m_record = CDemo(m_level->GetSeed()); }

bool CGameMode::WriteRecording() {
    const std::string path = m_recordPath.ToStdString();
    if (path.empty()) return false;
    if (!m_recordWon && HostPathInfo(path).kind != EHostPathKind::kMissing) {
        Norv::LogLine(Norv::CString("The recorded attempt was lost: '") + m_recordPath.View() +
                      "' is left as it was");
        return false;
    }
    // Through a temporary file, so the demo at the path is whole or untouched.
    const std::string temp = path + ".tmp";
    bool ok = false;
    {
        Norv::CDiskFile file(Norv::CString(temp), Norv::kModeWriteNew);
        ok = file.IsOpen() && m_record.Write(file);
        file.Flush();
    }
    ok = ok && HostRenameFile(temp, path);
    if (!ok) HostRemoveFile(temp);
    Norv::LogLine(ok ? Norv::CString::Formatted("Demo written: '%s', %u ticks, %s", path.c_str(),
                                                static_cast<unsigned>(m_record.GetCount()),
                                                m_recordWon ? "won" : "lost")
                     : Norv::CString::Formatted("Demo '%s' could not be written", path.c_str()));
    return ok;
}

// ---------------------------------------------------------------------------- playback

bool CGameMode::LoadDemo(Norv::CFile& file, bool watch) {
    CDemo demo;
    if (!demo.Read(file)) {
        // No demo for this level: nothing held from before may play on it.
        m_demo = CDemo();
        m_haveDemo = false;
        return false;
    }
    m_demo = demo;
    m_haveDemo = true;
    if (watch) {
        PlayDemo();
    } else {
        m_level->SetSeed(m_demo.GetSeed());
        m_sample.seed = m_demo.GetSeed();
    }
    return true;
}

void CGameMode::PlayDemo(const CDemo& demo) {
    m_demo = demo;
    m_haveDemo = true;
    PlayDemo();
}

void CGameMode::PlayDemo() {
    m_demo.Rewind();
    m_sample.source = kPlayedBack;
    m_sample.seed = m_demo.GetSeed();
    m_level->SetSeed(m_demo.GetSeed());
    m_watching = true;
}

void CGameMode::Replay() {
    if (!m_haveDemo) return;
    PlayDemo();
    if (m_ticker) RestartTicker();
    if (m_demoMode) m_score = CScore();
}

void CGameMode::StartDemoPlayback() {
    if (!m_haveDemo) return;
    PlayDemo();
    if (m_demoMode) m_score = CScore();
}

// ---------------------------------------------------------------------------- score

void CGameMode::CountScore() {
    if (m_score.shown >= m_score.score) return;
    ++m_score.shown;
    if ((m_score.score - m_score.shown) % 10 == 0) PlaySound("blip", kBlipX);
}

// ---------------------------------------------------------------------------- caption

void CGameMode::ShowCaption() {
    m_caption.clear();
    const IFont* font = GetFont();
    if (!font) return;
    Norv::CString line;
    if (IsUserLevel()) line = "User Level";
    else if (m_packName.IsEmpty()) line = Norv::CString::Formatted("Level %d", m_levelIndex + 1);
    else line = Norv::CString::Formatted("%s - Level %d", m_packName.c_str(), m_levelIndex + 1);

    const int y = (font->GetLineHeight() + 380) / 2;
    auto show = [&](const Norv::CString& text, int lineY) {
        const int x = (CGame::kScreenWidth - font->GetTextWidth(text.View())) / 2;
        m_caption.push_back(
            (new CFloatingTextEntity(*m_entities, font, text, kBlack, x + 1, lineY + 1, 4.0f, 3.5f, true, 12))
                ->GetHandle());
        m_caption.push_back(
            (new CFloatingTextEntity(*m_entities, font, text, kWhite, x, lineY, 4.0f, 3.5f, true, 12))->GetHandle());
    };
    show(line, y);
    const Norv::CString author = m_level->GetProperty("author");
    if (!author.IsEmpty()) {
        show(m_level->GetProperty("title"), y + 50);
        show(Norv::CString("By ") + author.View(), y + 100);
    }
}

// ---------------------------------------------------------------------------- drawing

void CGameMode::DrawReticule(ICanvas& canvas) {
    if (canvas.Discards()) return;
    const int cx = m_sample.x / kCellSize, cy = m_sample.y / kCellSize;
    const CCell& cell = m_level->GetCell(cx, cy);
    const bool overButton = IsOverTutorialButton();
    const int x = cx * kCellSize, y = cy * kCellSize;
    if (m_reticule && ((!overButton && cell.IsBlank()) || cell.IsFlippableMirror())) {
        CSpriteView view(m_reticule);
        view.mode = kBlendAlpha;
        view.alpha = 200;
        canvas.DrawSprite(view, x, y, GetTime());
    }
    if (!overButton && m_mirrorSprites[m_mirrorKind]) {
        CSpriteView view(m_mirrorSprites[m_mirrorKind]);
        view.mode = kBlendAlpha;
        view.alpha = static_cast<int>(std::sin(10.0 * GetTime()) * 40.0 + 100.0);
        canvas.DrawSprite(view, x, y, GetTime());
    }
}

namespace {

// The left edge of a sprite drawn with its hot spot at x: the hot spot is "offset.x" of
// its description, in pixels or as a share of its width ("50%").
int LeftEdge(const ISprite* sprite, int x) {
    const Norv::CString offset = sprite->GetConfig().GetString("offset.x");
    if (offset.EndsWithNoCase("%")) return x - sprite->GetWidth() * offset.Left(offset.GetLength() - 1).ToInt() / 100;
    return x - offset.ToInt();
}

}  // namespace

int CGameMode::GetLifeIconRoom() const {
    int room = kLevelsPerPack;  // ten icons when nothing says otherwise
    if (!m_lifeSprite || !m_hudPills || !m_hudScore) return room;
    // The icons are centred on the screen, 40 pixels apart, and must stay clear of the
    // pills panel on the left and the score panel on the right.
    const int half = (m_lifeSprite->GetWidth() + 1) / 2;
    const int left = LeftEdge(m_hudPills, 0) + m_hudPills->GetWidth();
    const int right = LeftEdge(m_hudScore, CGame::kScreenWidth);
    const int centre = CGame::kScreenWidth / 2;
    const int byLeft = (centre - half - left) / 20 + 1;
    const int byRight = (right - centre - half) / 20 + 1;
    room = std::min({room, byLeft, byRight});
    return std::max(room, 0);
}

void CGameMode::DrawHUD(ICanvas& canvas) {
    if (canvas.Discards()) return;
    const double now = GetTime();
    const IFont* font = GetFont();
    if (!IsTutorial()) {
        auto panel = [&](ISprite* sprite, int x) {
            if (!sprite) return;
            CSpriteView view(sprite);
            view.mode = kBlendAlpha;
            view.alpha = 160;
            canvas.DrawSprite(view, x, 0, now);
        };
        panel(m_hudPills, 0);
        panel(m_hudScore, CGame::kScreenWidth);

        if (!IsUserLevel() && m_lifeSprite) {
            // As many icons as lives, centred, while they fit between the panels.
            const int count = std::min(std::max(m_lives, 0), GetLifeIconRoom());
            CSpriteView view(m_lifeSprite);
            view.mode = kBlendAlpha;
            view.alpha = 160;
            for (int i = 0; i < count; ++i) canvas.DrawSprite(view, (17 - count) * 20 + i * 40, 3, now);
        }

        if (font) {
            const uint32_t colour = m_score.shown < m_score.score ? PackColour(90, 90, 90) : PackColour(64, 64, 64);
            const Norv::CString score = Norv::CString::FromInt(m_score.shown);
            canvas.DrawText(*font, score.View(), 638 - font->GetTextWidth(score.View()), 36, colour, 160, kBlendAdd);
            const int total = m_level->GetPillsTotal(), left = m_level->GetPillsRemaining();
            // Every pill taken: the counter blinks until the level-complete screen comes.
            if (left > 0 || GetTickCounter() % 20 >= 10) {
                const Norv::CString pills = Norv::CString::Formatted("%d/%d", total - left, total);
                canvas.DrawText(*font, pills.View(), 2, 36, PackColour(64, 64, 64), 160, kBlendAdd);
            }
        }
    }
    if (m_ticker && !(IsTutorial() && m_sample.source == kPlayedBack)) DrawTicker(canvas, now);
}

}  // namespace Bounzel
