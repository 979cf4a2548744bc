#pragma once
// CGameMode: the screen in which levels are played. One object lives for the whole run
// (start-up makes it, GetGameModeInstance reaches it); the title and the level select
// prepare it and make it current, and it keeps the lives and the score across the levels
// of a game.
//
// Each game tick it takes one input sample (the mouse, or a demo being played back,
// possibly written to a demo being recorded), delivers the delayed messages of its own
// timeline, applies the player's mirror action, ticks the level and its entities, and
// counts the shown score up. Once per frame, after drawing, it judges whether the balls
// have run out. Losing and winning are delayed messages to itself; they open the
// life-lost text, the game-over screen or the level-complete screen, and when those
// hand back (Resume) the level restarts or play moves on, through the pack and on into
// the next one.
//
// The same object runs headless: the verifier plays a level with it one frame per tick
// without a window, resources known by their descriptions and no sound, so what the
// verifier proves is exactly what the game plays.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/mode.h"
#include "app/screens.h"
#include "foundation/containers.h"
#include "foundation/string.h"
#include "gamemode/game_resources.h"
#include "puzzle/demo.h"
#include "puzzle/level.h"
#include "puzzle/pack.h"
#include "puzzle/puzzle_host.h"
#include "scene/entity_manager.h"
#include "timing/time_line.h"

namespace Norv {
class CImage;
}

namespace Bounzel {

class CButtonGroup;
class CScrollingText;
class CGameFonts;
class CSpriteAdapter;
class CSpriteEntity;

class CGameMode : public CMode, public IPuzzleHost, public IEntityHost {
public:
    // Delayed and outside messages to the game mode.
    class CGameMessage : public Norv::CMessage {
    public:
        enum EKind : int32_t {
            kOutOfBalls = 0,      // the life-lost sequence, the balls having run out
            kRestartLostLife = 1, // the life-lost sequence, the player having restarted
            kLevelComplete = 2,   // the level-complete sequence
            kUnused = 3,
            kAddScore = 4,        // value points (the skeet shoot's result)
            kAddLife = 5,         // one more life (the slide puzzle's and Duvuze'r Udoroza's prize)
        };
        CGameMessage(int32_t k, int32_t v = 0) : kind(k), value(v) {}
        int32_t kind;
        int32_t value;
    };

    // The score and the score the HUD shows, which counts up to it; neither below 0.
    struct CScore {
        int32_t score = 0;
        int32_t shown = 0;
    };

    // Where a tick's input comes from.
    enum ESource : uint8_t { kLive = 0, kLiveRecorded = 1, kPlayedBack = 2 };
    // One tick's input: the pointer in screen pixels and what the player did.
    struct SInputSample {
        int32_t x = 0, y = 0;
        uint8_t action = SDemoRecord::kNone;
        ESource source = kLive;
        uint32_t seed = 0;  // the seed of the demo in use
    };

    // Button ids of the in-game menu and its questions.
    enum EMenuId : int32_t {
        kMenuRestart = 0,
        kMenuRestartYes = 1,
        kMenuRestartNo = 2,
        kMenuNothing = 3,
        kMenuQuit = 4,
        kMenuQuitYes = 5,
        kMenuQuitNo = 6,
        kMenuEndTutorial = 7,
        kMenuReturn = 8,
        kMenuDebugComplete = 9,
    };

    // A pack is played as at most this many levels; after its last, play moves on.
    static constexpr int kLevelsPerPack = 10;
    static constexpr double kLifeLossDelay = 1.0;
    static constexpr double kCompleteDelay = 1.5;
    // Lives at the start of a game.
    static constexpr int kLives = 3;
    static constexpr int kKidLives = 5;
    // Game seconds per real second for the "speed" setting 0..6.
    static constexpr double kSpeedTable[7] = {0.2, 0.5, 0.75, 1.0, 1.5, 2.0, 4.0};
    static constexpr int kDefaultSpeed = 3;
    // How a "recorddemo" run ends: the attempt won, or lost.
    static constexpr int kRecordWonExitCode = 0;
    static constexpr int kRecordLostExitCode = 1;

    // With no resources given the mode loads its own from the assets drive on first use.
    explicit CGameMode(std::shared_ptr<CGameResources> resources = nullptr);
    ~CGameMode() override;
    CGameMode(const CGameMode&) = delete;
    CGameMode& operator=(const CGameMode&) = delete;

    // ------------------------------------------------------------------ preparing a game
    // Lives 3 (5 in kid mode), score 0.
    void NewGame();
    void SetKidMode(bool kid) { m_kidMode = kid; }
    // A pack level: the pack, the play list it belongs to (packs in the order play runs
    // on through them) and the level to start at. Clears the user level.
    void SetPack(const Norv::CString& pack, const std::vector<Norv::CString>& playList, int levelIndex);
    // A level file from the host file system, played on its own.
    void SetUserLevel(const Norv::CString& path);
    // A level held in memory, played as a user level under the given name (the verifier,
    // demo mode).
    void SetUserLevelFromMemory(const Norv::CString& name, const Norv::CString& bytes);
    // Demo mode: the level and the demo stream from a demo archive, played back and
    // looped (the menu offers only to leave). Set before the mode is made current. Called
    // again in demo mode, it adds a show: each restart then shows the next in turn.
    void SetDemoMode(const Norv::CString& levelBytes, const CDemo& demo);
    // The start-up file argument: a ".bzlevel" becomes the user level, a ".bzdemo" archive
    // puts the mode into demo mode (or, in demo mode, adds its show). False (with a log
    // line) when it is neither or the archive cannot be read; the mode is then unchanged.
    bool TakeFileArgument(const Norv::CString& path);

    // Test play: the level (set with SetUserLevelFromMemory) is played for the screen
    // below, which pushed this mode over itself. Every attempt is recorded; a lost life
    // (or a restart), the level won or Escape ends the visit: the callback gets how it
    // ended and the attempt's demo, and the mode pops back to the screen below. The
    // callback is forgotten when the mode leaves the stack.
    enum ETrialEnd { kTrialWon, kTrialLost, kTrialLeft };
    using FTrialEnd = std::function<void(ETrialEnd how, const CDemo& attempt)>;
    void SetTrial(FTrialEnd onEnd) { m_trial = std::move(onEnd); }
    bool IsTrial() const { return static_cast<bool>(m_trial); }

    // ------------------------------------------------------------------ the mode
    void Start() override;
    void End() override;
    void Resume() override;
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    void Redraw(Norv::CImage& image) override;
    bool QuitRequest() override;
    uint32_t OnMessage(Norv::CMessage& message) override;
    // Keyboard and gamepad play: the pointer goes cell by cell, to the middle of the next
    // cell of the grid (held at its edges).
    bool StepPointer(int dx, int dy, int& x, int& y) override;

    // The frame's drawing and the once-per-frame judgement of a lost life, on any canvas
    // (a headless run draws on one that discards).
    void DrawFrame(ICanvas& canvas);
    // The picture other screens are shown over: the frame without the pointer.
    std::unique_ptr<Norv::CImage> CaptureScreen();

    // ------------------------------------------------------------------ rules
    void StartLevel();
    void RestartLevel();
    // Adds the score and the lives of outside messages (kinds 4 and 5) without a message.
    void AddScore(int32_t points);
    // Loads the pack named by the pack name; false when its folder cannot be entered (the
    // pack then has no levels).
    bool LoadPack();
    // Loads the named pack for the next visit (the title loads the tutorial this way while
    // the pack name stays empty); entering the mode then plays it without loading again.
    bool LoadPack(const Norv::CString& name);
    void NextPack();

    // ------------------------------------------------------------------ input and demos
    void SampleInput();
    void HandleAction();
    void StartRecording(const Norv::CString& path);
    // Writes the recording to its path; false when nothing was written.
    bool WriteRecording();
    // Reads a demo stream for the current level; with watch it is played back at once.
    bool LoadDemo(Norv::CFile& file, bool watch);
    // Holds the demo and plays it back from the next tick, seeding the level with its seed.
    void PlayDemo(const CDemo& demo);
    void Replay();
    // Plays the demo of demo mode from its start.
    void StartDemoPlayback();
    void SetupTutorialControls();
    void ShowCaption();
    void CountScore();

    // ------------------------------------------------------------------ drawing parts
    void DrawReticule(ICanvas& canvas);
    void DrawHUD(ICanvas& canvas);
    // How many life icons fit between the HUD's two panels.
    int GetLifeIconRoom() const;

    // ------------------------------------------------------------------ IPuzzleHost
    CEntityManager& GetEntities() override { return *m_entities; }
    const ISpriteCollection& GetTileSprites() const override;
    const ISpriteCollection& GetGameSprites() const override;
    void PlaySound(std::string_view name, int x) override;
    bool IsKidMode() const override { return m_kidMode; }
    void AddPoints(int points) override;
    void AddLife(CCoord cell) override;
    void LevelComplete() override;
    double GetTime() const override;
    double GetFraction() const override;
    Tockle::CTimeLine& GetTimeLine() override { return m_timeLine; }
    const IFont* GetFont() const override;
    const SCoverageMap& GetExtraLifePicture() const override;
    // ------------------------------------------------------------------ IEntityHost
    uint32_t GetTickCounter() const override;
    int GetPointerX() const override { return m_sample.x; }
    int GetPointerY() const override { return m_sample.y; }
    bool IsFullRedraw() const override;
    bool ShowsNothing() const override { return m_headless; }

    // ------------------------------------------------------------------ state
    CGameResources& GetResources() const;
    CLevel& GetLevel() { return *m_level; }
    int32_t GetLives() const { return m_lives; }
    void SetLives(int32_t lives) { m_lives = lives; }
    int32_t GetScore() const { return m_score.score; }
    int32_t GetShownScore() const { return m_score.shown; }
    const Norv::CString& GetPackName() const { return m_packName; }
    int GetPackOrdinal() const { return m_packOrdinal; }
    int GetLevelIndex() const { return m_levelIndex; }
    int GetNextLevelIndex() const { return m_nextLevelIndex; }
    void SetNextLevelIndex(int index) { m_nextLevelIndex = index; }
    // Levels of the loaded pack that are played: at most ten.
    int GetPackLevelCount() const;
    const CPack& GetPack() const { return m_pack; }
    const Norv::CString& GetUserLevelPath() const { return m_userLevelPath; }
    bool IsUserLevel() const { return !m_userLevelPath.IsEmpty(); }
    bool IsTutorial() const { return m_pack.IsTutorial(); }
    bool IsDemoMode() const { return m_demoMode; }
    bool IsWatching() const { return m_watching; }
    bool IsRecording() const { return m_recording; }
    bool IsGameOver() const { return m_gameOver; }
    bool IsLifeLossPending() const { return m_lifeLossPending; }
    bool IsLevelCompletePending() const { return m_completePending; }
    int GetMirrorKind() const { return m_mirrorKind; }
    const SInputSample& GetSample() const { return m_sample; }
    const CDemo& GetDemo() const { return m_demo; }
    const CDemo& GetRecording() const { return m_record; }
    const std::vector<CCoord>& GetCollectedLives() const { return m_collectedLives; }
    bool IsDemoWatched(int index) const;
    // The mode made by the rules and pushed at the end of the tick, if any.
    CMode* GetPendingMode() const { return m_pendingMode; }
    CScrollingText* GetTicker() const { return m_ticker.get(); }
    CButtonGroup* GetTutorialButtons() const { return m_tutorialButtons.get(); }

    // ------------------------------------------------------------------ headless play
    // Headless: no window, no sound, no music, no other screens. The outcome messages
    // (kinds 0, 1 and 2) are noted instead of opening their screens.
    void SetHeadless(bool headless) { m_headless = headless; }
    bool IsHeadless() const { return m_headless; }
    // The tick (of the level's clock) at which kind 0, 1 or 2 arrived, and which; 0 when
    // none has.
    uint32_t GetOutcomeTick() const { return m_outcomeTick; }
    int32_t GetOutcomeKind() const { return m_outcomeKind; }
    // Forgets a noted outcome.
    void ClearOutcome() {
        m_outcomeTick = 0;
        m_outcomeKind = -1;
    }

private:
    friend class CGameModeTestAccess;

    void ClearAttemptFlags();
    void ResetClock();
    void SetUpLevelEntities();
    void LoadLevelBackground();
    void DrawScene(ICanvas& canvas);
    uint32_t OnButtonMessage(Norv::CMessage& message);
    void SetTickerText(const Norv::CString& text);
    // Recording starts again with the attempt that starts now (its seed, no records).
    void RestartRecording();
    // Builds a level from the kept bytes (seeded or not) and keeps it.
    void MakeLevel(bool seedFromClock);
    bool ReadLevelBytes();
    void PlayLevelMusic();
    void Post(int32_t kind, double delay);
    void OnGameMessage(const CGameMessage& message);
    void LifeLost(bool restart);
    void EndTrial(ETrialEnd how);
    void LevelCompleteArrived();
    void FinishLevel();
    void OnMenuButton(int32_t id);
    void OnTutorialButton(const Norv::CString& name);
    void RecordProgress();
    void UnlockMiniGame(int number);
    void ResyncInput();
    // The live input of this tick: action from the clicks and keys since the last sample.
    uint8_t LiveAction();
    // Who gets the title, the level select and the screens after a level.
    CMode* MakeTitleHighScores();
    CMode* MakeTitleMainMenu();
    CMode* MakeLevelSelect();
    CMode* MakeMiniGame(int number);
    void QuitToTitle();
    // Screens shown over the game (the ui's small modes).
    void ShowText(const std::vector<Norv::CString>& lines);
    void ShowLevelComplete(const char* sprite, int fall, const Norv::CString& line, CMode* next, bool setNext,
                           bool jingle);
    void OpenMenu();
    void Ask(const char* question, int32_t firstId);
    void CloseMenus();
    void RestartTicker();
    void MakeTicker();
    void UpdateTutorialButtons();
    void ClearTutorialButtons();
    bool IsOverTutorialButton() const;
    // The left button came up over an active tutorial button this tick, and it fired.
    bool TutorialButtonsTakeClick();
    void DrawTicker(ICanvas& canvas, double now);
    void PlayDemo();
    // Music and the system's pointer: requests to the application, carried out on the main
    // thread after the frame.
    // From the assets drive, or with fromLevels the levels drive (a pack's soundtracks).
    void PlayMusic(const Norv::CString& path, bool loop, bool fromLevels = false);
    void StopMusic();
    void WarpPointer(int x, int y);

    // The player's game.
    int32_t m_lives = kLives;
    CScore m_score;
    bool m_kidMode = false;

    // Packs.
    Norv::CString m_packName;
    std::vector<Norv::CString> m_playList;
    int m_packOrdinal = 0;
    CPack m_pack;  // the pack loaded (empty for a level played on its own)
    std::vector<bool> m_watched;
    bool m_packLoaded = false;

    // The level.
    int m_startLevel = 0;
    int m_levelIndex = 0;
    int m_nextLevelIndex = 0;
    uint32_t m_levelTicks = 0;  // ticks since the level (re)started
    Norv::CString m_userLevelPath;
    Norv::CString m_memoryLevel;  // a user level held in memory (demo mode, the verifier)
    bool m_hasMemoryLevel = false;
    bool m_levelLoaded = false;
    bool m_demoMode = false;
    // Demo mode's shows (level and demo), shown in turn from the first; one is looped.
    struct SDemoShow {
        Norv::CString level;
        CDemo demo;
    };
    std::vector<SDemoShow> m_demoShows;
    size_t m_demoShow = 0;
    std::string m_levelBytes;   // the level file as read, for restarts
    std::unique_ptr<CLevel> m_level;
    SLevelBackground m_background;
    std::vector<CCoord> m_collectedLives;

    // Resources, entities and the timeline.
    mutable std::shared_ptr<CGameResources> m_resources;
    std::unique_ptr<CEntityManager> m_entities;
    Tockle::CTimeLine m_timeLine;
    CMode* m_pendingMode = nullptr;

    // Per-attempt flags.
    bool m_lifeLossPending = false;
    bool m_completePending = false;
    bool m_completeShown = false;
    bool m_lifeLossShown = false;
    bool m_restartRequested = false;
    bool m_restartLoseLife = false;
    bool m_replayRequested = false;
    bool m_gameOver = false;
    bool m_debugComplete = false;

    // Input and demos.
    SInputSample m_sample;
    int m_mirrorKind = 0;
    uint32_t m_pressCount[4] = {};    // mouse presses seen at the last sample (buttons 1..3)
    uint32_t m_releaseCount = 0;      // left-button releases seen at the last sample
    uint32_t m_spaceCount = 0;        // space-bar presses seen at the last sample
    bool m_releasedThisTick = false;  // the left button came up since the last sample
    CDemo m_demo;                     // the demo held for playback and replay
    bool m_haveDemo = false;
    bool m_watching = false;
    CDemo m_record;                   // the demo being recorded
    bool m_recording = false;
    bool m_recordWon = false;
    Norv::CString m_recordPath;
    FTrialEnd m_trial;

    // The HUD, the ticker and the tutorial.
    std::unique_ptr<CScrollingText> m_ticker;
    mutable std::unique_ptr<CGameFonts> m_fonts;
    std::unique_ptr<CSpriteAdapter> m_pointerSprite;
    CEntityHandle m_pointer;
    std::unique_ptr<CButtonGroup> m_tutorialButtons;
    CEntityHandle m_watchThis;
    ISprite* m_reticule = nullptr;
    ISprite* m_mirrorSprites[2] = {nullptr, nullptr};
    ISprite* m_hudPills = nullptr;
    ISprite* m_hudScore = nullptr;
    ISprite* m_lifeSprite = nullptr;
    bool m_hidePointer = false;
    bool m_forBackdrop = false;          // drawing the picture other screens are shown over
    std::vector<CEntityHandle> m_caption;  // the level caption's texts

    // Time.
    double m_now = 0.0;           // the time of the current tick
    double m_drawTime = -1.0;     // while drawing: the time between ticks
    bool m_headless = false;
    uint32_t m_outcomeTick = 0;
    int32_t m_outcomeKind = -1;
};

// The one game mode of the run, or nullptr outside its lifetime.
CGameMode* GetGameModeInstance();

// Hands a result to the game mode of the run as a game message of that kind and value
// (a mini game's points or extra life); nothing when there is none.
void SendToGameMode(int32_t kind, int32_t value);

// The game mode start-up makes (the screen directory's maker of EScreen::kGame): a level
// file argument becomes the level played, a demo archive puts it into demo mode (and the
// start-up key "test" on, so the run starts with it); otherwise it is ready to play the
// request's pack from its first level. The caller owns it.
CMode* MakeGameModeForStartUp(const SScreenRequest& request);

}  // namespace Bounzel
