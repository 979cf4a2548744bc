#include "gamemode/game_mode.h"

#include <algorithm>
#include <climits>
#include <ctime>

#include "app/game.h"
#include "app/game_clock.h"
#include "app/settings.h"
#include "foundation/file.h"
#include "foundation/image.h"
#include "foundation/output_stream.h"
#include "foundation/random.h"
#include "gamemode/game_entities.h"
#include "puzzle/level_background.h"
#include "scene/graphics_adapters.h"
#include "ui/button_group.h"
#include "ui/game_fonts.h"
#include "ui/pointer.h"
#include "ui/scrolling_text.h"

namespace Bounzel {

namespace {

CGameMode* g_gameMode = nullptr;

constexpr int kKeyR = 114;
constexpr const char* kUserLevelMusic = "gamemode/music/cyber1.mp3";
constexpr const char* kDefaultBackground = "/gamemode/background1.png";
constexpr const char* kLevelCompleteSprite = "gamemode/misc/level complete.sprite";
constexpr const char* kPackCompleteSprite = "/gamemode/misc/pack complete.sprite";
constexpr const char* kGameOverSprite = "gamemode/misc/game over.sprite";
constexpr int kGameOverFall = 295;
constexpr int kLevelCompleteFall = 383;

const char* const kGameOverMessages[] = {
    "Bounzels all gone...", "Nice effort!", "Have another go!", "Did you have fun?", "Watch out for those mines!",
    "Do you hate slime?", "Chin up! You can allways try again...", "Not a bad run...",
    "Just a little more practice...", "Fun while it lasted...",
};

const char* const kLevelCompleteMessages[] = {
    "Good job! :)", "Wow! You made that look easy...", "You have really got the hang of this!",
    "That deserves a smiley! :D", "I don't think this is hard enough for you!", "You're good!",
    "Could you be any better?", "Nicely done!", "Yippee!", "Beautiful work!", "That was close!",
    "You've been practicing...", "Groovy!", "You rock!", "Excellent", "Woo Hoo!", "That was ace",
    "Jings Crivens!", "Try to make it look difficult next time :)",
};

template <size_t N>
const char* PickMessage(const char* const (&list)[N]) {
    return list[Norv::GetRandom().NextInt(0, static_cast<int>(N) - 1)];
}

bool UseFastCellBlit() { return !GetStartupConfig().GetBool("disablesse"); }

}  // namespace

CGameMode* GetGameModeInstance() { return g_gameMode; }

void SendToGameMode(int32_t kind, int32_t value) {
    CGameMode* mode = GetGameModeInstance();
    if (!mode) {
        Norv::LogLine(Norv::CString::Formatted("No game to take a result of kind %d (%d)", kind, value));
        return;
    }
    CGameMode::CGameMessage message(kind, value);
    mode->OnMessage(message);
}

CMode* MakeGameModeForStartUp(const SScreenRequest& request) {
    auto* mode = new CGameMode();
    if (!request.file.IsEmpty() && mode->TakeFileArgument(request.file) && mode->IsDemoMode()) {
        GetStartupConfig().Set("test", "yes");
        // Further demo archives are shown in turn after the first.
        for (const Norv::CString& more : request.moreDemos) mode->TakeFileArgument(more);
    }
    // Started on a pack from the command line, it is the only pack in play.
    if (!mode->IsUserLevel()) mode->SetPack(request.pack, {}, 0);
    mode->NewGame();
    return mode;
}

CGameMode::CGameMode(std::shared_ptr<CGameResources> resources) : m_resources(std::move(resources)) {
    m_entities = std::make_unique<CEntityManager>(*this);
    m_level = std::make_unique<CLevel>(*this, UseFastCellBlit());
    if (!g_gameMode) g_gameMode = this;
}

CGameMode::~CGameMode() {
    // Entities may show the level's sprites and the resources' sprites: they go first.
    ClearTutorialButtons();
    m_entities->Clear();
    m_entities.reset();
    m_level.reset();
    if (m_pendingMode) m_pendingMode->End();
    if (g_gameMode == this) g_gameMode = nullptr;
}

// ---------------------------------------------------------------------------- preparing

void CGameMode::NewGame() {
    m_lives = m_kidMode ? kKidLives : kLives;
    m_score = CScore();
}

void CGameMode::SetPack(const Norv::CString& pack, const std::vector<Norv::CString>& playList, int levelIndex) {
    m_packName = pack;
    m_playList = playList;
    m_startLevel = std::max(0, levelIndex);
    m_packLoaded = false;
    m_userLevelPath = Norv::CString();
    m_memoryLevel = Norv::CString();
    m_hasMemoryLevel = false;
    m_demoMode = false;
}

void CGameMode::SetUserLevel(const Norv::CString& path) {
    m_packName = Norv::CString();
    m_userLevelPath = path;
    m_memoryLevel = Norv::CString();
    // A level held in memory before (test play, a demo) must not stand in for the file.
    m_hasMemoryLevel = false;
    m_startLevel = 0;
    m_demoMode = false;
}

void CGameMode::SetUserLevelFromMemory(const Norv::CString& name, const Norv::CString& bytes) {
    m_packName = Norv::CString();
    m_userLevelPath = name.IsEmpty() ? Norv::CString("level.bzlevel") : name;
    m_memoryLevel = bytes;
    m_hasMemoryLevel = true;
    m_startLevel = 0;
    m_demoMode = false;
}

void CGameMode::SetDemoMode(const Norv::CString& levelBytes, const CDemo& demo) {
    if (m_demoMode) {
        m_demoShows.push_back({levelBytes, demo});
        return;
    }
    m_demoShows.assign(1, {levelBytes, demo});
    m_demoShow = 0;
    // The level lives in memory under its own name and is played as a user level.
    SetUserLevelFromMemory("demo.bzlevel", levelBytes);
    m_demoMode = true;
    m_demo = demo;
    m_demo.Rewind();
    m_haveDemo = true;
}

bool CGameMode::TakeFileArgument(const Norv::CString& path) {
    if (path.EndsWithNoCase(".bzlevel")) {
        SetUserLevel(path);
        return true;
    }
    if (path.EndsWithNoCase(".bzdemo")) {
        SDemoArchive archive;
        if (!ReadDemoArchive(path, archive)) {
            Norv::LogLine(Norv::CString("Demo '") + path.View() + "' ignored: it is not a demo archive that can be read");
            return false;
        }
        SetDemoMode(archive.level, archive.demo);
        return true;
    }
    Norv::LogLine(Norv::CString("File '") + path.View() + "' ignored: neither a level (.bzlevel) nor a demo (.bzdemo)");
    return false;
}

// ---------------------------------------------------------------------------- resources

CGameResources& CGameMode::GetResources() const {
    if (!m_resources) {
        m_resources = std::make_shared<CGameResources>();
        if (CGame* game = GetGame())
            m_resources->Load(game->GetAssetsDrive(), CGameResources::kWithPixels,
                              GetStartupConfig().GetBool("maketiles"));
    }
    return *m_resources;
}

const ISpriteCollection& CGameMode::GetTileSprites() const { return GetResources().GetTileSprites(); }
const ISpriteCollection& CGameMode::GetGameSprites() const { return GetResources().GetGameSprites(); }
const SCoverageMap& CGameMode::GetExtraLifePicture() const { return GetResources().GetExtraLifePicture(); }

void CGameMode::PlaySound(std::string_view name, int x) {
    if (m_headless) return;
    GetResources().PlaySound(name, PanAt(x));
}

// ---------------------------------------------------------------------------- time

double CGameMode::GetTime() const { return m_drawTime >= 0.0 ? m_drawTime : m_now; }

double CGameMode::GetFraction() const { return m_headless ? 0.0 : GetGameClock().Current().fraction; }

uint32_t CGameMode::GetTickCounter() const { return m_headless ? m_levelTicks : GetGameClock().GetTicks(); }

void CGameMode::ResetClock() {
    // The level's time starts again from nothing, and with it everything timed from now
    // on (the caption, the ticker, effects). A headless run keeps its own count of ticks
    // and leaves the game's clock alone.
    m_now = 0.0;
    if (!m_headless) GetGameClock().Reset();
}

bool CGameMode::IsFullRedraw() const {
    const CGame* game = GetGame();
    return !m_headless && game && game->GetFullRedraw();
}

// ---------------------------------------------------------------------------- entering and leaving

void CGameMode::Start() {
    ClearAttemptFlags();
    m_gameOver = false;
    ClearOutcome();
    m_levelIndex = m_nextLevelIndex = m_startLevel;
    std::fill(m_watched.begin(), m_watched.end(), false);
    if (m_pendingMode) {
        m_pendingMode->End();
        m_pendingMode = nullptr;
    }

    if (!IsUserLevel()) {
        if (!m_packLoaded) LoadPack();
    } else {
        m_pack = CPack();
        m_watched.clear();
    }

    MakeTicker();
    StartLevel();

    const ISpriteCollection& game = GetGameSprites();
    const ISpriteCollection& tiles = GetTileSprites();
    m_reticule = game.Find("reticule");
    m_mirrorSprites[0] = tiles.Find("mirror a");
    m_mirrorSprites[1] = tiles.Find("mirror b");
    m_hudPills = game.Find("hud pills");
    m_hudScore = game.Find("hud score");
    m_lifeSprite = game.Find("life");

    ResetClock();
    m_timeLine.Clear();

    // Demo mode plays its demo from the first tick of the level it brought.
    if (m_demoMode) StartDemoPlayback();

    // A run that shows a demo records nothing: its input is the demo's.
    if (!m_headless && !m_demoMode) {
        const Norv::CString recordPath = GetStartupConfig().GetString("recorddemo");
        if (!recordPath.IsEmpty()) StartRecording(recordPath);
    }
    // Test play keeps its attempt in memory for the screen that asked for it.
    if (m_trial && !m_recording) {
        m_recording = true;
        m_recordWon = false;
        m_recordPath = Norv::CString();
        m_record = CDemo(m_level->GetSeed());
        m_sample.source = kLiveRecorded;
    }

    int speed = GetUserConfig().GetInt("speed", kDefaultSpeed);
    speed = std::clamp(speed, 0, 6);
    if (!m_headless) GetGameClock().SetSpeed(kSpeedTable[speed]);
    ResyncInput();
}

void CGameMode::End() {
    // The game mode outlives the stack: it only lets go of what belongs to this visit.
    m_trial = nullptr;
    if (m_recording) {
        WriteRecording();
        m_recording = false;
    }
    if (m_pendingMode) {
        m_pendingMode->End();
        m_pendingMode = nullptr;
    }
    // Whatever still waited on the timeline (a chain explosion, a life loss, a completion)
    // belonged to the level being left: it must not arrive on a later visit.
    m_timeLine.Clear();
    ClearTutorialButtons();
    m_entities->Clear();
    if (!m_headless) GetGameClock().SetSpeed(1.0);
    // The next visit is prepared afresh (or its pack loaded by whoever prepares it).
    m_packLoaded = false;
}

void CGameMode::Resume() {
    ResyncInput();
    if (m_gameOver) {
        // The game-over screen hands over to the title; without one (a run with no title
        // screen) it comes back here, and the run ends.
        if (CGame* game = GetGame(); game && !HasScreen(EScreen::kTitleHighScores)) game->Quit(0);
        return;
    }
    if (m_lifeLossShown) {
        // The life-lost text has been read: the life goes (pack levels only) and the level
        // starts again. The flag goes at once, so closing a menu later costs nothing.
        m_lifeLossShown = false;
        if (!IsUserLevel()) --m_lives;
        RestartLevel();
    } else if (m_completeShown) {
        FinishLevel();
    }
}

void CGameMode::ClearAttemptFlags() {
    m_lifeLossPending = false;
    m_completePending = false;
    m_completeShown = false;
    m_lifeLossShown = false;
    m_restartRequested = false;
    m_restartLoseLife = false;
    m_replayRequested = false;
    m_debugComplete = false;
}

// ---------------------------------------------------------------------------- levels

int CGameMode::GetPackLevelCount() const {
    return std::min(kLevelsPerPack, m_pack.GetLevelCount());
}

bool CGameMode::IsDemoWatched(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_watched.size() && m_watched[static_cast<size_t>(index)];
}

bool CGameMode::ReadLevelBytes() {
    m_levelBytes.clear();
    if (m_hasMemoryLevel) {
        m_levelBytes.assign(m_memoryLevel.GetText(), m_memoryLevel.GetLength());
        return true;
    }
    std::unique_ptr<Norv::CFile> file;
    Norv::CString name;
    if (IsUserLevel()) {
        name = m_userLevelPath;
        file = std::make_unique<Norv::CDiskFile>(m_userLevelPath, Norv::kModeRead);
    } else {
        if (m_levelIndex < 0 || m_levelIndex >= GetPackLevelCount()) {
            Norv::LogLine(Norv::CString::Formatted("Pack '%s' has no level %d (it has %d); the level is empty",
                                                   m_pack.GetName().c_str(), m_levelIndex + 1, GetPackLevelCount()));
            return false;
        }
        name = m_pack.GetLevelPath(m_levelIndex);
        CGame* game = GetGame();
        if (!game) return false;
        file = game->GetLevelsDrive().OpenFile(name, Norv::kModeRead);
    }
    if (!file->IsOpen()) {
        Norv::LogLine(Norv::CString("Level '") + name.View() + "' could not be opened; the level is empty");
        return false;
    }
    if (file->GetSize() > CLevel::kMaxFileBytes) {
        Norv::LogLine(Norv::CString::Formatted("Level '%s' is %u bytes, more than a level can be; the level is empty",
                                               name.c_str(), file->GetSize()));
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!file->ReadAll(bytes, CLevel::kMaxFileBytes)) {
        Norv::LogLine(Norv::CString("Level '") + name.View() + "' could not be read; the level is empty");
        return false;
    }
    m_levelBytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
}

void CGameMode::MakeLevel(bool seedFromClock) {
    // Entities of the old level may show its sprites; they were cleared before this.
    m_level.reset();
    m_level = std::make_unique<CLevel>(*this, UseFastCellBlit());
    const uint32_t seed = seedFromClock ? static_cast<uint32_t>(std::time(nullptr)) : 0;
    if (seedFromClock) m_level->SetSeed(seed);
    bool loaded = false;
    if (!m_levelBytes.empty()) {
        Norv::CMemFile file(IsUserLevel() ? m_userLevelPath : Norv::CString("level.bzlevel"), m_levelBytes.data(),
                            m_levelBytes.size());
        loaded = m_level->Load(file, GetTileSprites(), GetGameSprites());
    }
    if (!loaded) {
        // A level that does not load is played as the empty level (no balls: the life
        // goes a second later); a half-read one must not be left behind.
        m_level = std::make_unique<CLevel>(*this, UseFastCellBlit());
        if (seedFromClock) m_level->SetSeed(seed);
    }
    m_levelLoaded = loaded;
    m_level->SetBackground(&m_background);
}

void CGameMode::LoadLevelBackground() {
    if (m_headless) return;
    CGame* game = GetGame();
    if (!game) return;
    std::unique_ptr<Norv::CFile> file;
    const Norv::CString packBackground = IsUserLevel() ? Norv::CString() : m_pack.GetBackgroundPath(m_levelIndex);
    if (!packBackground.IsEmpty()) {
        file = game->GetLevelsDrive().OpenFile(packBackground, Norv::kModeRead);
    } else {
        file = game->GetAssetsDrive().OpenFile(kDefaultBackground, Norv::kModeRead);
    }
    Bounzel::LoadLevelBackground(*file, m_background);
}

void CGameMode::StartLevel() {
    if (IsUserLevel()) PlayMusic(kUserLevelMusic, true);

    m_timeLine.Clear();
    ClearTutorialButtons();
    m_entities->Clear();
    m_levelIndex = m_nextLevelIndex;
    m_level.reset();

    // The level, read whole and kept, so restarts read the same bytes.
    ReadLevelBytes();
    MakeLevel(true);
    if (m_levelLoaded && m_ticker)
        SetTickerText(Norv::CString(std::string(50, ' ')) + m_level->GetProperty("scroll text").View());

    if (!IsUserLevel() && !IsTutorial()) RecordProgress();
    LoadLevelBackground();
    const Norv::CString soundtrack = IsUserLevel() ? Norv::CString() : m_pack.GetSoundtrackPath(m_levelIndex);
    if (!soundtrack.IsEmpty()) PlayMusic(soundtrack, true, true);

    // A demo held for the last level must not play on this one.
    m_watching = false;
    m_sample.source = m_recording ? kLiveRecorded : kLive;
    if (!m_demoMode) {
        m_demo = CDemo();
        m_haveDemo = false;
    }

    ResetClock();
    m_timeLine.Clear();
    m_mirrorKind = 0;
    ShowCaption();
    SetupTutorialControls();

    if (IsTutorial() && !m_headless) {
        // The level's demonstration lies beside it, named after its stem.
        const Norv::CString path = m_pack.GetDemoPath(m_levelIndex);
        CGame* game = GetGame();
        if (game && !path.IsEmpty()) {
            auto demo = game->GetLevelsDrive().OpenFile(path, Norv::kModeRead);
            if (demo->IsOpen()) LoadDemo(*demo, !IsDemoWatched(m_levelIndex));
            else Norv::VerboseLogLine(Norv::CString("No demonstration ") + path.View());
        }
    }

    m_collectedLives.clear();
    SetUpLevelEntities();
    ClearAttemptFlags();
    m_levelTicks = 0;
    if (m_recording) RestartRecording();
}

void CGameMode::RestartLevel() {
    m_timeLine.Clear();
    ClearTutorialButtons();
    m_entities->Clear();
    if (m_demoMode && m_demoShows.size() > 1) {
        // The next show takes the stage: its level, from scratch, and its demo.
        m_demoShow = (m_demoShow + 1) % m_demoShows.size();
        const SDemoShow& show = m_demoShows[m_demoShow];
        m_memoryLevel = show.level;
        m_levelBytes.assign(show.level.GetText(), show.level.GetLength());
        m_demo = show.demo;
        m_demo.Rewind();
        m_collectedLives.clear();
        Norv::LogLine(Norv::CString::Formatted("Showing demo %zu of %zu", m_demoShow + 1, m_demoShows.size()));
    }
    MakeLevel(false);

    // Out of a demonstration, the player plays; a replay or demo mode sets playback again.
    m_watching = false;
    m_sample.source = m_recording ? kLiveRecorded : kLive;

    ResetClock();
    m_timeLine.Clear();
    m_mirrorKind = 0;
    ShowCaption();
    SetupTutorialControls();
    SetUpLevelEntities();
    ClearAttemptFlags();
    // Each extra life is taken once per level, however often the level is restarted.
    for (const CCoord& c : m_collectedLives) m_level->GetCell(c).MakeBlank();
    m_levelTicks = 0;
    if (m_demoMode) StartDemoPlayback();
    if (m_recording) RestartRecording();
}

void CGameMode::SetUpLevelEntities() {
    CEntityManager& em = *m_entities;
    if (m_kidMode) {
        auto* kid = new CSpriteEntity(em, GetGameSprites().Find("kid mode"), 320, 55, 3);
        kid->GetView().mode = kBlendAlpha;
        kid->GetView().alpha = 128;
    }
    if (m_ticker) RestartTicker();
    m_pointer = m_watchThis = CEntityHandle();
    // Nothing of the picture is made for a headless run: only the level's own effects
    // come and go there, as they keep their time like on screen.
    if (m_headless) return;
    new CTilesEntity(em, *this);
    new CBallsEntity(em, *this);
    new CAllIceEntity(em, *this);
    new CReticuleEntity(em, *this);
    // The game's pointer follows the input sample, so a demonstration moves it too.
    if (!m_pointerSprite) m_pointerSprite = MakePointerSprite();
    m_pointer = (new CMouseCursorEntity(em, m_pointerSprite.get(), 11))->GetHandle();
    new CHUDTextEntity(em, *this);
    if (IsTutorial() || m_demoMode) {
        auto* watch = new CSpriteEntity(em, GetGameSprites().Find("watch this"), 320, 0, 12);
        watch->GetView().mode = kBlendAlpha;
        watch->GetView().alpha = 160;
        watch->SetBlinking(true, 100, 100);
        watch->SetVisible(m_sample.source == kPlayedBack);
        m_watchThis = watch->GetHandle();
    }
}

// ---------------------------------------------------------------------------- packs and progress

void CGameMode::RecordProgress() {
    if (m_headless || m_packName.IsEmpty()) return;
    // Progress is the player's: it is on disk the moment it changes, not only at a clean exit.
    if (RecordLevelReached(GetUserConfig(), m_packName.View(), m_levelIndex)) WriteUserConfig();
}

void CGameMode::UnlockMiniGame(int number) {
    if (m_headless || number < 1 || number > 3) return;
    if (Bounzel::UnlockMiniGame(GetUserConfig(), number)) WriteUserConfig();
}

void CGameMode::NextPack() {
    const Norv::CString next = NextPackName(m_playList, m_packName.View());
    if (next.IsEmpty()) {
        // Started on a pack alone (from the command line): it is played again.
        Norv::LogLine(Norv::CString("No list of packs to go on to: pack '") + m_packName.View() + "' again");
    } else {
        m_packName = next;
    }
    m_levelIndex = 0;
    LoadPack();
}

// ---------------------------------------------------------------------------- the tick

void CGameMode::Post(int32_t kind, double delay) {
    m_timeLine.AddEvent(m_now + delay, GetHandle(), new CGameMessage(kind));
}

void CGameMode::AddPoints(int points) {
    const long long score = static_cast<long long>(m_score.score) + points;
    m_score.score = static_cast<int32_t>(std::clamp<long long>(score, 0, INT32_MAX));
    if (m_score.shown > m_score.score) m_score.shown = m_score.score;
}

void CGameMode::AddScore(int32_t points) { AddPoints(points); }

void CGameMode::AddLife(CCoord cell) {
    ++m_lives;
    m_collectedLives.push_back(cell);
}

void CGameMode::LevelComplete() {
    m_completePending = true;
    Post(CGameMessage::kLevelComplete, kCompleteDelay);
}

bool CGameMode::Tick(double time) {
    m_now = time;
    ++m_levelTicks;
    CGame* game = GetGame();

    if (game && game->IsDebug() && game->IsKeyPressed(kKeyR)) {
        m_timeLine.Clear();
        RestartLevel();
        return false;
    }
    if (m_restartRequested) {
        m_restartRequested = false;
        RestartLevel();
        return false;
    }
    if (m_restartLoseLife) {
        m_restartLoseLife = false;
        Post(CGameMessage::kRestartLostLife, kLifeLossDelay);
        return false;
    }
    if (m_replayRequested) {
        m_replayRequested = false;
        RestartLevel();
        Replay();
        return false;
    }

    SampleInput();
    if (m_demoMode && !m_watching && !m_completePending) {
        // Demo mode shows its level again and again.
        m_restartRequested = true;
        return true;
    }

    // Delayed messages due by now: chain explosions to the level, outcomes to this mode.
    m_timeLine.Process(time);
    HandleAction();
    m_level->Tick();
    m_entities->UpdateAll(time);
    CountScore();

    if (m_pendingMode) {
        // The stack changes after this frame, never during it.
        if (game) game->QueuePush(m_pendingMode);
        else m_pendingMode->End();
        m_pendingMode = nullptr;
        return false;
    }
    if (m_nextLevelIndex != m_levelIndex) {
        if (m_levelIndex >= 0 && static_cast<size_t>(m_levelIndex) < m_watched.size())
            m_watched[static_cast<size_t>(m_levelIndex)] = true;
        StartLevel();
        return false;
    }
    if (m_debugComplete) {
        m_debugComplete = false;
        m_completePending = true;
        Post(CGameMessage::kLevelComplete, kCompleteDelay);
    }
    return true;
}

// ---------------------------------------------------------------------------- drawing

void CGameMode::Draw(Norv::CImage& image) {
    // The screen about to come up was drawn from this frame already.
    if (m_pendingMode) return;
    CFrameCanvas canvas(image);
    DrawFrame(canvas);
}

void CGameMode::DrawFrame(ICanvas& canvas) {
    DrawScene(canvas);
    // Once per frame: with nothing left that could still collect a pill, the life goes a
    // second later. Suspended balls alone keep no life; a waiting chain explosion or a run
    // of sliding ice puts the judgement off.
    if (m_lifeLossPending || m_completePending) return;
    if (m_level->GetBalls().CountMoving() > 0) return;
    if (m_level->GetSlidingIce().size() >= 2) return;
    if (!m_timeLine.IsEmpty()) return;
    m_lifeLossPending = true;
    Post(CGameMessage::kOutOfBalls, kLifeLossDelay);
}

void CGameMode::DrawScene(ICanvas& canvas) {
    m_drawTime = m_now + GetFraction() * CGameClock::kTickLength;
    if (!m_headless) {
        UpdateTutorialButtons();
        if (CGameEntity* watch = m_entities->Resolve(m_watchThis)) watch->SetVisible(m_sample.source == kPlayedBack);
        if (CGameEntity* pointer = m_entities->Resolve(m_pointer)) pointer->SetVisible(!m_hidePointer);
        for (const CEntityHandle& line : m_caption)
            if (CGameEntity* text = m_entities->Resolve(line)) text->SetVisible(!m_forBackdrop);
    }
    m_entities->DrawAll(canvas);
    m_drawTime = -1.0;
}

void CGameMode::Redraw(Norv::CImage& image) {
    CFrameCanvas canvas(image);
    m_hidePointer = true;
    DrawScene(canvas);
    m_hidePointer = false;
    CGame* game = GetGame();
    if (game && game->GetFullRedraw() && game->GetBusySprite()) {
        CSpriteInstance busy(game->GetBusySprite(), 0.0);
        busy.SetMode(kBlendAlpha);
        busy.SetAlpha(225);
        busy.SetPosition(CGame::kScreenWidth / 2, CGame::kScreenHeight / 2);
        busy.Draw(image, 0.0);
    }
}

std::unique_ptr<Norv::CImage> CGameMode::CaptureScreen() {
    auto image = std::make_unique<Norv::CImage>(CGame::kScreenWidth, CGame::kScreenHeight, Norv::BGRA_8888);
    image->Clear(Norv::CColour(0, 0, 0, 255));
    CFrameCanvas canvas(*image);
    // The messages shown over this picture stand where the level's caption does: the
    // caption, passing anyway, is left out of it.
    m_hidePointer = m_forBackdrop = true;
    DrawScene(canvas);
    m_hidePointer = m_forBackdrop = false;
    return image;
}

// ---------------------------------------------------------------------------- messages

uint32_t CGameMode::OnMessage(Norv::CMessage& message) {
    if (auto* game = dynamic_cast<CGameMessage*>(&message)) {
        OnGameMessage(*game);
        return Norv::kMessageHandled;
    }
    return OnButtonMessage(message);
}

void CGameMode::OnGameMessage(const CGameMessage& message) {
    switch (message.kind) {
    case CGameMessage::kOutOfBalls:
    case CGameMessage::kRestartLostLife:
    case CGameMessage::kLevelComplete:
        if (m_headless) {
            // A headless run notes how the attempt ended and leaves the screens out.
            if (!m_outcomeTick) {
                m_outcomeTick = m_levelTicks;
                m_outcomeKind = message.kind;
            }
            return;
        }
        if (message.kind == CGameMessage::kLevelComplete) LevelCompleteArrived();
        else LifeLost(message.kind == CGameMessage::kRestartLostLife);
        return;
    case CGameMessage::kAddScore:
        AddPoints(message.value);
        return;
    case CGameMessage::kAddLife:
        ++m_lives;
        return;
    default:
        return;
    }
}

void CGameMode::LifeLost(bool restart) {
    CGame* game = GetGame();
    if (m_trial) {
        EndTrial(kTrialLost);
        return;
    }
    if (m_recording) {
        // A recording is of one attempt: losing it ends the run.
        if (game) game->Quit(kRecordLostExitCode);
        return;
    }
    if (IsTutorial()) {
        ShowText({"Out of Bounzels! :(", "Don't worry - its only a tutorial", "Have another go..."});
        m_restartRequested = true;
        return;
    }
    if (IsUserLevel()) {
        // A user level costs no life, so its screen does not count one down.
        ShowText({restart ? "Restarting level" : "Out of Bounzels!", "Have another go..."});
        m_lifeLossShown = true;
        return;
    }
    if (m_lives > 1) {
        const int left = m_lives - 1;
        ShowText({restart ? "Restarting level" : "Out of Bounzels!", "Life lost :(",
                  left >= 2 ? Norv::CString::Formatted("You have %d lives left!", left)
                            : Norv::CString("You have one life left!")});
        m_lifeLossShown = true;
        return;
    }
    // The last life: game over, and on to the high scores.
    ShowLevelComplete(kGameOverSprite, kGameOverFall, PickMessage(kGameOverMessages), MakeTitleHighScores(), true,
                      false);
    StopMusic();
    m_gameOver = true;
}

void CGameMode::LevelCompleteArrived() {
    CGame* game = GetGame();
    if (m_trial) {
        EndTrial(kTrialWon);
        return;
    }
    if (m_recording) {
        // The recording is of a won attempt: it is written as the mode leaves, and the exit
        // code says it was won.
        m_recordWon = true;
        if (game) {
            game->RequestTransition(false);
            game->Quit(kRecordWonExitCode);
        } else {
            SetFinished();
        }
        return;
    }
    if (IsTutorial() && m_watching) {
        // The demonstration is over: the player's turn.
        WarpPointer(CGame::kScreenWidth / 2, CGame::kScreenHeight / 2);
        ShowText({"Easy huh?", "Now you try..."});
        m_watching = false;
        m_sample.source = kLive;
        if (m_levelIndex >= 0 && static_cast<size_t>(m_levelIndex) < m_watched.size())
            m_watched[static_cast<size_t>(m_levelIndex)] = true;
        m_restartRequested = true;
        return;
    }

    const bool packLevel = !IsUserLevel();
    const bool lastOfPack = packLevel && m_levelIndex >= GetPackLevelCount() - 1;
    Norv::CString line;
    if (IsTutorial()) line = lastOfPack ? "Tutorial complete! Well done!" : "Tutorial level complete!";
    else line = PickMessage(kLevelCompleteMessages);

    CMode* next = nullptr;
    bool setNext = false;
    if (lastOfPack) {
        if (IsTutorial()) {
            next = MakeTitleMainMenu();
            setNext = true;
        } else {
            const int number = m_packOrdinal + 1;
            UnlockMiniGame(number);
            next = MakeMiniGame(number);
        }
    } else if (IsUserLevel() && !m_demoMode) {
        // A level of the player's own goes back to where it was chosen.
        next = MakeLevelSelect();
        setNext = true;
    }
    m_completeShown = true;
    ShowLevelComplete(lastOfPack ? kPackCompleteSprite : kLevelCompleteSprite, kLevelCompleteFall, line, next,
                      setNext, true);
}

void CGameMode::EndTrial(ETrialEnd how) {
    // The callback goes first, so nothing of this visit can reach the screen below again.
    FTrialEnd onEnd = std::move(m_trial);
    m_trial = nullptr;
    m_recording = false;
    StopMusic();
    if (onEnd) onEnd(how, m_record);
    if (CGame* game = GetGame()) {
        game->SetFullRedraw(true);
        game->QueuePop();
    }
}

void CGameMode::FinishLevel() {
    ClearAttemptFlags();
    if (IsTutorial() && m_levelIndex >= 0 && static_cast<size_t>(m_levelIndex) < m_watched.size())
        m_watched[static_cast<size_t>(m_levelIndex)] = true;
    if (IsUserLevel()) {
        // Demo mode shows its level again; a user level that nothing took over is replayed.
        RestartLevel();
        return;
    }
    int next = m_levelIndex + 1;
    if (next >= GetPackLevelCount()) {
        NextPack();
        next = 0;
    }
    m_nextLevelIndex = next;
    StartLevel();
}

}  // namespace Bounzel
