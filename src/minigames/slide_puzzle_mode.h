#pragma once
// The second bonus mini game, the slide puzzle. A 400x400 picture is cut into a 4x4
// board of 100x100 tiles with the bottom-right one left out; the whole picture shows for
// a second, then two seconds of visible shuffling (600 random slides of the gap) mix it
// up, and the player slides tiles next to the gap into it until the picture is whole
// again. A solved picture wins an extra life (kMiniGameAddLife, sent at once), shown as a
// turning "extra life" of balls; "Give Up" leaves without one.
//
// CSlideBoard is the board's bookkeeping alone; CPuzzleEntity is the board on screen
// with its tiles, the sliding, the highlight under the pointer and the thumbnail of the
// whole picture beside it.

#include <array>
#include <memory>
#include <vector>

#include "blitter/mask.h"
#include "foundation/image.h"
#include "foundation/random.h"
#include "minigames/extra_life_bobs.h"
#include "minigames/mini_game_mode.h"

namespace Bounzel {

class CSlideBoard {
public:
    static constexpr int kColumns = 4;
    static constexpr int kRows = 4;
    static constexpr int kCells = kColumns * kRows;
    static constexpr int kGap = -1;

    // Solved: tile k at column k mod 4, row k div 4, the gap in the bottom-right cell.
    CSlideBoard();

    int At(int cell) const { return m_cells[static_cast<size_t>(cell)]; }
    int FindGap() const;
    // The cell next to a cell by a step of columns and rows, or -1 off the board (a step
    // never wraps round to the next row).
    static int Neighbour(int cell, int dColumn, int dRow);
    // The neighbour of a cell that holds the gap, looked for above, below, left and right
    // in that order; -1 when the gap is not next to it.
    int GapNextTo(int cell) const;
    void Swap(int a, int b);
    // Slides a random neighbour of the gap into it (no neighbour off the board is ever
    // taken); returns the cell the gap moved to.
    int RandomMove(Norv::CRandom& random);
    bool IsInOrder() const;

private:
    std::array<int, kCells> m_cells;
};

class CPuzzleEntity : public CGameEntity {
public:
    static constexpr int kTileSize = 100;
    static constexpr int kBoardSize = kTileSize * CSlideBoard::kColumns;
    static constexpr int kShuffleTicks = 300;
    // The shuffle runs while the counter is below this (the picture shows before it).
    static constexpr int kShuffleBelow = 201;
    static constexpr int kMovesPerTick = 3;
    static constexpr double kMoveSeconds = 0.15;
    static constexpr int kThumbnailSize = 80;
    static constexpr int kThumbnailX = 20, kThumbnailY = 120;

    // The picture is cut at once; one smaller than 400x400 leaves black where it ends, one
    // without pixels gives tiles of plain colours.
    CPuzzleEntity(CEntityManager& manager, const Norv::CImage& picture, int depth);

    void SetOrigin(int x, int y) {
        m_originX = x;
        m_originY = y;
    }
    // The pointer this tick and whether the left button is held: a press on a tile next
    // to the gap slides it, once the shuffle is over and while no slide runs.
    void HandleMouse(int x, int y, bool down);
    // True once the picture is whole, with no slide and no shuffle running.
    bool IsSolved();

    bool IsShuffling() const { return m_shuffleCounter > 0; }
    bool IsMoving() const { return m_moving; }
    const CSlideBoard& GetBoard() const { return m_board; }
    // The cell under a screen point, or -1 off the board.
    int CellAt(int x, int y) const;
    // The cells the gap went to in the shuffle, in order.
    const std::vector<int>& GetShufflePath() const { return m_shufflePath; }
    const Norv::CImage& GetThumbnail() const { return m_thumbnail; }
    const Norv::CImage& GetTileImage(int tile) const { return m_tiles[static_cast<size_t>(tile)]->image; }

    void Update(double time) override;
    void Draw(ICanvas& canvas) override;

private:
    struct CTile {
        Norv::CImage image;
        Plimb::CMask mask;
    };
    void DrawTile(Norv::CImage& frame, int tile, int x, int y, int mode, int alpha) const;

    CSlideBoard m_board;
    std::vector<std::unique_ptr<CTile>> m_tiles;
    Norv::CImage m_thumbnail;
    std::vector<int> m_shufflePath;
    int m_shuffleCounter = kShuffleTicks;
    double m_moveStart = 0.0;
    bool m_moving = false;
    int m_moveFrom = 0, m_moveTo = 0;
    int m_originX = 0, m_originY = 0;
    int m_mouseX = -1, m_mouseY = -1;
    bool m_solved = false;
};

class CMiniGameSlidePuzzleMode : public CMiniGameMode {
public:
    static constexpr int kOriginX = 120, kOriginY = 20;

    // The picture and the ball come from the assets unless given (tests give their own).
    explicit CMiniGameSlidePuzzleMode(FMiniGameResult result, const Norv::CImage* picture = nullptr,
                                      ISprite* ball = nullptr);

    void Start() override;
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    uint32_t OnMessage(Norv::CMessage& message) override;
    bool QuitRequest() override;
    // Keyboard and gamepad play: tile by tile on the board; off it, to the buttons, and
    // back onto the board where no button lies that way.
    bool StepPointer(int dx, int dy, int& x, int& y) override;

    CPuzzleEntity* GetPuzzle() const { return m_puzzle; }

private:
    const Norv::CImage* m_picture;
    // The ball sprite, unless the maker gave one; it goes with the mode.
    std::unique_ptr<CSpriteFolder> m_ownSprites;
    ISprite* m_ball;
    CPuzzleEntity* m_puzzle = nullptr;
};

}  // namespace Bounzel
