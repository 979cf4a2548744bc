#pragma once
// CLevel: one loaded puzzle. A 32x24 grid of 20-pixel cells covering the 640x480 screen,
// the balls on it, the ice blocks sliding over it, the slime that spreads, the pills
// left to collect, the level's own random generator and its free-form properties. The
// cell behaviours that change the grid are member operations the controllers call.
//
// Play decisions (random cells, transporter targets, slime) draw only from the level's
// own generator and in the order events happen within a tick, so a level loaded from
// the same bytes with the same seed and the same input plays the same way every time.

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "blitter/kernels.h"
#include "foundation/containers.h"
#include "foundation/file.h"
#include "foundation/random.h"
#include "foundation/string.h"
#include "puzzle/ball.h"
#include "puzzle/cell.h"
#include "puzzle/cell_controller.h"
#include "puzzle/coord.h"
#include "puzzle/puzzle_host.h"

namespace Bounzel {

// The 8-bit background behind the tiles, with its palette as ready 32-bit pixels.
struct SLevelBackground {
    static constexpr int kWidth = 640, kHeight = 480;
    std::vector<uint8_t> pixels;  // kWidth * kHeight indices, row-major
    std::array<uint32_t, 256> palette{};
    bool IsValid() const { return pixels.size() == static_cast<size_t>(kWidth * kHeight); }
};

class CLevel : public Norv::CMessageObject {
public:
    struct CIce {
        int32_t direction = 0;
        int32_t x = 0, y = 0;  // top-left pixel of the block
        CSpriteView sprite;
    };

    // Limits on what a level file may ask for. Real levels are a few kilobytes with a
    // handful of balls; these only keep hostile files from eating the machine.
    static constexpr uint32_t kMaxFileBytes = 4u * 1024u * 1024u;
    static constexpr int kMaxBalls = 256;
    static constexpr int kMaxPlacedMirrors = 25;
    // Ball speeds beyond this (either way) are capped when a level is read.
    static constexpr int kMaxBallSpeed = 100;

    // useSSE: false forces the plain background lookup under the cells (start-up key
    // "disablesse").
    explicit CLevel(IPuzzleHost& host, bool useSSE = true);
    ~CLevel() override;
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;

    // Reads a level file (open, at its start). False when the document cannot be read,
    // is too large or names a tile sprite that does not exist; the reason is logged.
    bool Load(Norv::CFile& file, const ISpriteCollection& tileSprites, const ISpriteCollection& gameSprites);

    // Splits a row's text into its cell tokens at the commas ("^" takes the next character
    // literally; a trailing empty token is dropped) and hands the first kGridWidth to take
    // with their column. False as soon as take refuses one; tooLong tells whether tokens
    // past the grid were left out.
    static bool SplitRow(std::string_view row, const std::function<bool(int x, const Norv::CString& token)>& take,
                         bool& tooLong);

    // The cell at (x, y); outside the grid the shared edge cell, with the asked
    // coordinates written into it, so callers see a ring of edge cells.
    CCell& GetCell(int x, int y);
    CCell& GetCell(CCoord c) { return GetCell(c.x, c.y); }
    CCellController& GetController(CCoord c);
    CCell& GetNullCell() { return m_nullCell; }

    void SetSeed(uint32_t seed);
    uint32_t GetSeed() const { return m_seed; }
    Norv::CRandom& GetRandom() { return m_random; }

    // One game tick: balls, then sliding ice, then (outside kid mode) slime.
    void Tick();
    // Delayed instructions from the timeline: a CLevelMessage of kind kExplode blows up
    // its cell if that is still an explosive. Anything else is not the level's.
    uint32_t OnMessage(Norv::CMessage& message) override;

    void SetBackground(const SLevelBackground* background) { m_background = background; }
    Plimb::FLookupBlock GetCellBlit() const { return m_cellBlit; }
    void DrawTiles(ICanvas& canvas);
    void DrawIce(ICanvas& canvas);

    // ---- behaviours the controllers call ----
    void Flash(CCell& cell);
    CGlowEntity* Vanish(CCell& cell, float duration, int depth);
    void SpeedUp(CBall& ball);
    void SlowDown(CBall& ball);
    void SlimeParticles(CCell& cell);
    void MirrorHit(CBall& ball, CCell& cell);
    void Glass(CBall& ball, CCell& cell);
    void KillBall(CBall& ball);
    void CollectPill(CCell& cell);
    void Transport(CBall& ball, CCell& cell);
    void ExplodeCell(int x, int y);
    void Explode(CCell& cell);
    void PushIce(int32_t direction, CCell& cell);
    void ExtraLife(CCell& cell);
    void RemoveSlime(CCoord c);
    void SpreadSlime();

    // ---- the player's mirrors ----
    // Places a mirror of kind 0 (A) or 1 (B) on a blank cell or over a flippable mirror.
    // False (with "nomirror") anywhere else. Costs a point through the host.
    bool PlaceMirror(int x, int y, int kind);
    // Takes a flippable mirror away; false when the cell holds none.
    bool RemoveMirror(int x, int y);
    const std::list<CCoord>& GetPlacedMirrors() const { return m_placedMirrors; }

    // ---- state ----
    int GetMaxSpeed() const;
    IPuzzleHost& GetHost() const { return m_host; }
    CBallManager& GetBalls() { return *m_balls; }
    const CBallManager& GetBalls() const { return *m_balls; }
    int GetPillsRemaining() const { return m_pillsRemaining; }
    int GetPillsTotal() const { return m_pillsTotal; }
    const std::vector<CCoord>& GetTransporters() const { return m_transporters; }
    const std::vector<CCoord>& GetSlime() const { return m_slime; }
    const std::vector<CCoord>& GetSlimeGrowList() const { return m_slimeGrow; }
    const std::list<CIce>& GetSlidingIce() const { return m_ice; }
    const Norv::CAssocArray<Norv::CString, true>& GetProperties() const { return m_properties; }
    Norv::CString GetProperty(const char* name) const;
    // The sprite a mirror of kind 0 or 1 shows ("mirror a", "mirror b").
    ISprite* GetMirrorSprite(int kind) const;

private:
    ISprite* GameSprite(const char* name) const;
    ISprite* TileSprite(const char* name) const;
    void Sound(const char* name, int x) { m_host.PlaySound(name, x); }
    // One pixel of a sliding block's travel; true when the block stopped.
    bool StepIce(CIce& ice);
    void TickIce();
    bool LoadRows(Norv::CConfig& doc);
    bool LoadToken(int x, int y, const Norv::CString& token);

    IPuzzleHost& m_host;
    const ISpriteCollection* m_tileSprites = nullptr;
    const ISpriteCollection* m_gameSprites = nullptr;
    Plimb::FLookupBlock m_cellBlit;  // restores the background under a cell
    std::vector<CCell> m_cells;
    CCell m_nullCell;
    Norv::CRandom m_random;
    int32_t m_pillsRemaining = 0;
    int32_t m_pillsTotal = 0;
    std::vector<CCoord> m_transporters;
    std::vector<CCoord> m_slime;
    std::vector<CCoord> m_slimeGrow;
    std::unique_ptr<CBallManager> m_balls;
    Norv::CAssocArray<Norv::CString, true> m_properties;
    uint32_t m_seed = 0;
    std::list<CIce> m_ice;
    std::list<CCoord> m_placedMirrors;
    CCell m_edgeCell;
    const SLevelBackground* m_background = nullptr;
};

}  // namespace Bounzel
