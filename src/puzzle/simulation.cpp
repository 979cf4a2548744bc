#include "puzzle/simulation.h"

#include <algorithm>

#include "foundation/file.h"
#include "foundation/output_stream.h"
#include "puzzle/standard_sprites.h"

namespace Bounzel {

CSimulation::CSimulation()
    : m_ownTiles(MakeStandardTiles()), m_ownGameSprites(MakeStandardGameSprites()),
      m_tiles(m_ownTiles.get()), m_gameSprites(m_ownGameSprites.get()) {
    m_entities = std::make_unique<CEntityManager>(*this);
    m_canvas = std::make_unique<CDiscardCanvas>();
    m_level = std::make_unique<CLevel>(*this);
}

CSimulation::CSimulation(const ISpriteCollection& tileSprites, const ISpriteCollection& gameSprites)
    : m_tiles(&tileSprites), m_gameSprites(&gameSprites) {
    m_entities = std::make_unique<CEntityManager>(*this);
    m_canvas = std::make_unique<CDiscardCanvas>();
    m_level = std::make_unique<CLevel>(*this);
}

CSimulation::~CSimulation() {
    // Entities may refer to the level's sprites; the level goes first, then the effects.
    m_level.reset();
    m_entities.reset();
}

void CSimulation::StartAttempt() {
    m_timeLine.Clear();
    m_entities->Clear();
    m_entities->DrawAll(*m_canvas);  // destroys anything a previous walk left waiting
    m_level.reset();
    m_level = std::make_unique<CLevel>(*this);
    m_tick = 0;
    m_now = 0.0;
    m_mirrorKind = 0;
    m_lifeLossPending = m_completePending = m_over = false;
    m_completeTick = m_completeShownTick = 0;
    m_lifeLostTick = 0;
    m_scheduled.clear();
    m_playing = false;
    m_demo = CDemo();
    m_record.Clear();
    m_pointerX = CDemo::kScreenWidth / 2;
    m_pointerY = CDemo::kScreenHeight / 2;
}

void CSimulation::SetAttemptSeed(uint32_t seed) {
    m_level->SetSeed(seed);
    m_record.SetSeed(seed);
}

bool CSimulation::LoadLevel(std::string_view text) {
    m_bytes.assign(text);
    m_lives = m_kidMode ? 5 : 3;
    m_score = 0;
    m_livesLost = 0;
    m_sounds.clear();
    m_collectedLives.clear();
    StartAttempt();
    m_level->SetSeed(m_seed);
    Norv::CMemFile file("level.bzlevel", m_bytes.data(), m_bytes.size());
    m_loaded = m_level->Load(file, *m_tiles, *m_gameSprites);
    // A level that does not load leaves an empty one, as in the game.
    if (!m_loaded) m_level = std::make_unique<CLevel>(*this);
    SetAttemptSeed(m_seed);
    return m_loaded;
}

bool CSimulation::LoadLevelFile(const Norv::CString& path) {
    Norv::CDiskFile file(path, Norv::kModeRead);
    std::vector<uint8_t> bytes;
    if (!file.IsOpen() || file.GetSize() > CLevel::kMaxFileBytes || !file.ReadAll(bytes)) {
        Norv::LogLine(Norv::CString::Formatted("Simulation: cannot read level \"%s\"", path.c_str()).View());
        return false;
    }
    return LoadLevel(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool CSimulation::Restart() {
    StartAttempt();
    Norv::CMemFile file("level.bzlevel", m_bytes.data(), m_bytes.size());
    m_loaded = m_level->Load(file, *m_tiles, *m_gameSprites);
    if (!m_loaded) m_level = std::make_unique<CLevel>(*this);
    SetAttemptSeed(0);  // a plain restart is never seeded: every one makes the same choices
    for (const CCoord& c : m_collectedLives) m_level->GetCell(c).MakeBlank();
    return m_loaded;
}

void CSimulation::Schedule(uint32_t tick, EAction action, int x, int y) {
    m_scheduled.push_back({tick, action, x, y, -1});
}

void CSimulation::SchedulePlace(uint32_t tick, int x, int y, int kind) {
    m_scheduled.push_back({tick, kPlace, x, y, kind ? 1 : 0});
}

void CSimulation::PlayDemo(const CDemo& demo) {
    m_demo = demo;
    m_demo.Rewind();
    m_playing = true;
    SetAttemptSeed(demo.GetSeed());
}

SDemoRecord CSimulation::SampleInput() {
    SDemoRecord input;
    if (m_playing && m_demo.Next(input)) {
        m_pointerX = input.x;
        m_pointerY = input.y;
        return input;
    }
    return TakeScheduled();
}

SDemoRecord CSimulation::TakeScheduled() {
    // Between actions the pointer rests where the last one left it.
    SDemoRecord input;
    input.x = static_cast<uint16_t>(m_pointerX);
    input.y = static_cast<uint16_t>(m_pointerY);
    size_t chosen = m_scheduled.size();
    for (size_t i = 0; i < m_scheduled.size(); ++i)
        if (m_scheduled[i].tick <= m_tick &&
            (chosen == m_scheduled.size() || m_scheduled[i].tick < m_scheduled[chosen].tick))
            chosen = i;
    if (chosen == m_scheduled.size()) return input;
    SScheduled& s = m_scheduled[chosen];
    const int px = CellCentre(s.x), py = CellCentre(s.y);
    const bool onScreen = px >= 0 && px < CDemo::kScreenWidth && py >= 0 && py < CDemo::kScreenHeight;
    if (onScreen) {
        m_pointerX = px;
        m_pointerY = py;
        input.x = static_cast<uint16_t>(px);
        input.y = static_cast<uint16_t>(py);
    }
    if (s.action == kPlace && s.kind >= 0 && s.kind != m_mirrorKind) {
        // The kind changes first, in a tick of its own; the placing stays queued.
        input.action = kSwitch;
        return input;
    }
    // A pointer never leaves the screen in the game: off it, nothing is done.
    input.action = onScreen ? s.action : kNoAction;
    m_scheduled.erase(m_scheduled.begin() + static_cast<std::ptrdiff_t>(chosen));
    return input;
}

void CSimulation::HandleAction(const SDemoRecord& input) {
    const int cx = input.x / kCellSize, cy = input.y / kCellSize;
    switch (input.action) {
    case kRemove:
        m_level->RemoveMirror(cx, cy);
        break;
    case kPlace:
        m_level->PlaceMirror(cx, cy, m_mirrorKind);
        break;
    case kSwitch:
        m_mirrorKind = (m_mirrorKind + 1) % 2;
        break;
    default:
        break;
    }
}

void CSimulation::Post(int gameKind, double delay) {
    m_timeLine.AddEvent(m_now + delay, m_receiver.GetHandle(), new CGameMessage(gameKind));
}

uint32_t CSimulation::CReceiver::OnMessage(Norv::CMessage& message) {
    auto* m = dynamic_cast<CGameMessage*>(&message);
    if (!m) return Norv::kMessageNotHandled;
    if (m->kind == 0) {
        ++m_sim.m_livesLost;
        --m_sim.m_lives;
        m_sim.m_lifeLostTick = m_sim.m_tick;
        m_sim.m_over = true;
    } else if (m->kind == 2) {
        m_sim.m_completeShownTick = m_sim.m_tick;
        m_sim.m_over = true;
    }
    return Norv::kMessageHandled;
}

void CSimulation::PlaySound(std::string_view name, int x) {
    if (m_recordSounds) m_sounds.push_back({m_tick, std::string(name), x});
}

size_t CSimulation::CountSounds(std::string_view name) const {
    return static_cast<size_t>(
        std::count_if(m_sounds.begin(), m_sounds.end(), [&](const SSound& s) { return s.name == name; }));
}

void CSimulation::AddPoints(int points) {
    // A level's pills may claim any points; the score stays within 0..INT_MAX.
    long long score = static_cast<long long>(m_score) + points;
    m_score = static_cast<int>(std::clamp<long long>(score, 0, 2147483647LL));
}

void CSimulation::AddLife(CCoord cell) {
    ++m_lives;
    m_collectedLives.push_back(cell);
}

void CSimulation::LevelComplete() {
    m_completePending = true;
    if (!m_completeTick) m_completeTick = m_tick;
    Post(2, 1.5);
}

bool CSimulation::Tick() {
    if (m_over) return false;
    ++m_tick;
    m_now = m_tick * 0.01;

    // The game mode's order: sample the input, deliver the timeline's messages due by
    // now (chain explosions to the level, the game's own to us), act on the sample,
    // tick the level and the entities.
    const SDemoRecord input = SampleInput();
    m_record.Add(input);
    m_timeLine.Process(m_now);
    HandleAction(input);
    m_level->Tick();
    m_entities->UpdateAll(m_now);
    // The tick that ends the attempt hands over to the next screen: no frame is drawn.
    if (m_over) return false;
    EndOfFrame();
    return true;
}

void CSimulation::EndOfFrame() {
    m_entities->DrawAll(*m_canvas);
    // The game judges a lost life once per frame: nothing moving, no ice run of two or
    // more blocks, nothing waiting on the timeline.
    if (m_lifeLossPending || m_completePending) return;
    if (m_level->GetBalls().CountMoving() > 0) return;
    if (m_level->GetSlidingIce().size() >= 2) return;
    if (!m_timeLine.IsEmpty()) return;
    m_lifeLossPending = true;
    Post(0, 1.0);
}

uint32_t CSimulation::Run(uint32_t n) {
    uint32_t ran = 0;
    while (ran < n && Tick()) ++ran;
    return ran;
}

uint32_t CSimulation::RunUntilOver(uint32_t limit) { return Run(limit); }

std::vector<CSimulation::SBallState> CSimulation::GetBallStates() const {
    std::vector<SBallState> out;
    for (const CBall* b : m_level->GetBalls().GetBalls())
        out.push_back({b->GetX(), b->GetY(), b->GetDirection(), b->GetSpeed(), b->IsSuspended()});
    return out;
}

}  // namespace Bounzel
