#pragma once
// CSimulation: a level played without a window or a sound device. It runs the very
// CLevel, controllers, balls and effect entities the game runs, ticking them in the game
// mode's order: the tick's input sample, the timeline, the sample's action, the level,
// the entities; then, as the game draws one frame per tick when it runs headless, that
// frame's end-of-draw work (the judgement of a lost life). Input comes from actions
// scheduled at chosen ticks or from a demo stream, one record per tick, and every tick's
// sample is kept as a demo of the attempt, so a demo made here replays identically in the
// game and the other way round. Tests and tools read the outcome: cells, balls, pills,
// lives lost, score, sounds, and the tick of completion.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/demo.h"
#include "puzzle/level.h"
#include "puzzle/puzzle_host.h"
#include "scene/headless_sprites.h"

namespace Bounzel {

class CSimulation : public IPuzzleHost, public IEntityHost {
public:
    // The input actions of a tick, as the game samples them.
    enum EAction : uint8_t { kNoAction = 0, kRemove = 1, kPlace = 2, kSwitch = 3 };

    struct SSound {
        uint32_t tick;
        std::string name;
        int x;
    };
    struct SBallState {
        float x, y;
        int32_t direction, speed;
        bool suspended;
    };

    // With no collections given, the standard headless tiles and game sprites are used.
    CSimulation();
    CSimulation(const ISpriteCollection& tileSprites, const ISpriteCollection& gameSprites);
    ~CSimulation() override;

    void SetKidMode(bool kid) { m_kidMode = kid; }
    // The seed given to every level loaded after this call (the game uses the time).
    void SetSeed(uint32_t seed) { m_seed = seed; }
    void SetRecordSounds(bool on) { m_recordSounds = on; }

    // Loads a level from its file text, starting a fresh attempt at tick 0. False (with
    // the reason in the log) when the level does not load; the level is then empty.
    bool LoadLevel(std::string_view text);
    bool LoadLevelFile(const Norv::CString& path);
    // Starts the same level again from its kept bytes (a plain restart: the seed stays).
    bool Restart();

    // Queues an input action on cell (x, y) for tick number `tick` (1 is the first tick),
    // the pointer on the cell's centre. A tick takes one action, as the game samples one
    // per tick: actions due together, or for ticks already run, follow in the next
    // ticks in the order queued. A cell off the screen gives a sample without an action.
    void Schedule(uint32_t tick, EAction action, int x, int y);
    // Places a mirror of kind 0 (A) or 1 (B); when the current kind differs, a switch
    // takes the tick first and the mirror goes down in the next.
    void SchedulePlace(uint32_t tick, int x, int y, int kind);

    // Plays a demo from the next tick, one record per tick, and seeds the level with the
    // demo's seed (as the game does after loading; call right after LoadLevel or Restart).
    // After the last record the level goes on without input, then with any scheduled
    // actions still due.
    void PlayDemo(const CDemo& demo);
    bool IsPlayingDemo() const { return m_playing && !m_demo.IsExhausted(); }
    // The attempt's input so far as a demo: its level seed and every tick's sample.
    const CDemo& GetRecording() const { return m_record; }

    // Runs one tick; false once the attempt is over (level complete shown or life lost).
    bool Tick();
    // Runs up to n ticks; returns how many ran.
    uint32_t Run(uint32_t n);
    // Runs until the attempt is over or the limit passes.
    uint32_t RunUntilOver(uint32_t limit);

    // ---- what happened ----
    uint32_t GetTick() const { return m_tick; }
    CLevel& GetLevel() { return *m_level; }
    bool IsLoaded() const { return m_loaded; }
    int GetPillsRemaining() const { return m_level->GetPillsRemaining(); }
    bool IsComplete() const { return m_completeTick != 0; }
    // The tick in which the last pill was collected (0: not yet).
    uint32_t GetCompleteTick() const { return m_completeTick; }
    // The tick at which the level-complete screen would come up (1.5 s later).
    uint32_t GetCompleteShownTick() const { return m_completeShownTick; }
    int GetLivesLost() const { return m_livesLost; }
    uint32_t GetLifeLostTick() const { return m_lifeLostTick; }
    int GetLives() const { return m_lives; }
    int GetScore() const { return m_score; }
    int GetMirrorKind() const { return m_mirrorKind; }
    int GetPointerX() const override { return m_pointerX; }
    int GetPointerY() const override { return m_pointerY; }
    std::vector<SBallState> GetBallStates() const;
    CCell::EController GetCellType(int x, int y) { return m_level->GetCell(x, y).type; }
    const std::vector<SSound>& GetSounds() const { return m_sounds; }
    size_t CountSounds(std::string_view name) const;
    void ClearSounds() { m_sounds.clear(); }
    size_t GetPendingEvents() const { return m_timeLine.GetCount(); }

    // ---- IPuzzleHost ----
    CEntityManager& GetEntities() override { return *m_entities; }
    const ISpriteCollection& GetTileSprites() const override { return *m_tiles; }
    const ISpriteCollection& GetGameSprites() const override { return *m_gameSprites; }
    void PlaySound(std::string_view name, int x) override;
    bool IsKidMode() const override { return m_kidMode; }
    void AddPoints(int points) override;
    void AddLife(CCoord cell) override;
    // Cells whose extra life was taken since the level was loaded; a restart leaves them
    // blank, so each extra life is taken once per level.
    const std::vector<CCoord>& GetCollectedLives() const { return m_collectedLives; }
    void LevelComplete() override;
    double GetTime() const override { return m_now; }
    double GetFraction() const override { return 0.0; }
    Tockle::CTimeLine& GetTimeLine() override { return m_timeLine; }
    const IFont* GetFont() const override { return nullptr; }
    const SCoverageMap& GetExtraLifePicture() const override { return m_noPicture; }

    // ---- IEntityHost ----
    uint32_t GetTickCounter() const override { return m_tick; }

private:
    // The game mode's own delayed messages: 0 the balls ran out, 2 the level is complete.
    class CGameMessage : public Norv::CMessage {
    public:
        explicit CGameMessage(int k) : kind(k) {}
        int kind;
    };
    // Receives them from the timeline, as the game mode does.
    class CReceiver : public Norv::CMessageObject {
    public:
        explicit CReceiver(CSimulation& sim) : m_sim(sim) {}
        uint32_t OnMessage(Norv::CMessage& message) override;

    private:
        CSimulation& m_sim;
    };
    struct SScheduled {
        uint32_t tick;
        EAction action;
        int x, y;
        int kind;  // for kPlace: the mirror kind to place, or -1 for the current kind
    };

    void Post(int gameKind, double delay);
    void StartAttempt();
    void SetAttemptSeed(uint32_t seed);
    // This tick's input: the demo's next record, else the next scheduled action due.
    SDemoRecord SampleInput();
    SDemoRecord TakeScheduled();
    void HandleAction(const SDemoRecord& input);
    void EndOfFrame();

    std::unique_ptr<CHeadlessSprites> m_ownTiles, m_ownGameSprites;
    const ISpriteCollection* m_tiles;
    const ISpriteCollection* m_gameSprites;
    std::unique_ptr<CEntityManager> m_entities;
    std::unique_ptr<CLevel> m_level;
    std::unique_ptr<CDiscardCanvas> m_canvas;
    Tockle::CTimeLine m_timeLine;
    CReceiver m_receiver{*this};
    std::string m_bytes;
    std::vector<SScheduled> m_scheduled;
    CDemo m_demo;
    bool m_playing = false;
    CDemo m_record;
    int m_pointerX = 320, m_pointerY = 240;
    std::vector<SSound> m_sounds;
    std::vector<CCoord> m_collectedLives;
    SCoverageMap m_noPicture;
    bool m_kidMode = false;
    bool m_recordSounds = true;
    bool m_loaded = false;
    uint32_t m_seed = 0;
    uint32_t m_tick = 0;
    double m_now = 0.0;
    int m_mirrorKind = 0;
    int m_lives = 3;
    int m_score = 0;
    int m_livesLost = 0;
    uint32_t m_lifeLostTick = 0;
    uint32_t m_completeTick = 0;
    uint32_t m_completeShownTick = 0;
    bool m_lifeLossPending = false;
    bool m_completePending = false;
    bool m_over = false;
};

}  // namespace Bounzel
