/*
 * Runs the slide puzzle: CSlideBoard holds the order of 15 tiles and a gap in 16 cells,
 * CPuzzleEntity cuts a 400x400 picture into those tiles and draws the board, and the mode wires
 * the board into the shared mini-game scene and reward. The entity's Update first shows the
 * picture, then shuffles it with random gap moves, and completes a player slide once kMoveSeconds
 * have passed. Each tick the mode checks IsSolved before passing on the pointer, so Win is called
 * once, on the tick after the last slide lands. A board marked solved takes no more presses and
 * shows no highlight.
 */
#include "minigames/slide_puzzle_mode.h"

#include <algorithm>

#include "app/game.h"
#include "blitter/renderer.h"
#include "foundation/output_stream.h"
#include "graphics/sprite.h"
#include "scene/graphics_adapters.h"

namespace Bounzel {

namespace {

constexpr const char* kCaption = "Mini Game 2 - Slide Puzzle";
constexpr const char* kPicture = "minigames/slidepuzzle/puzimages/bounzel.png";
constexpr const char* kRewardPicture = "minigames/slidepuzzle/extralife3d.png";
constexpr int kBoardDepth = 5;
// The thumbnail leaves out its bottom-right corner, as the board does.
constexpr int kThumbnailGap = 20;

// The random slides in the order they try the gap's neighbours: up, left, right, down.
constexpr int kShuffleSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
// A press tries the neighbours above, below, left and right.
constexpr int kPressSteps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

void LoadPicture(Norv::CImage& picture) {
    if (CGame* game = GetGame()) {
        auto file = game->GetAssetsDrive().OpenFile(kPicture, Norv::kModeRead);
        if (file && file->IsOpen()) picture.Load(*file);
    }
    // An image with no pixels leaves FullPicture to draw plain coloured tiles.
    if (!picture.HasPixels())
        Norv::LogLine(Norv::CString("Slide puzzle: no picture '") + kPicture + "'; plain tiles stand in");
}

// The picture in the drawing format, 400x400: what it lacks stays black, and every pixel
// is solid, so each tile covers its cell whatever the file held. Without a picture, each
// tile gets a colour of its own so the board can still be put in order.
void FullPicture(const Norv::CImage& picture, Norv::CImage& full) {
    const int size = CPuzzleEntity::kBoardSize;
    full.Create(size, size, Norv::BGRA_8888);
    full.Clear(Norv::CColour(0, 0, 0, 255));
    if (picture.HasPixels()) {
        full.Blit(picture, 0, 0);
    } else {
        for (int k = 0; k < CSlideBoard::kCells; ++k) {
            // Each cell gets its own colour from its column c and row r; for example, k = 5 gives
            // c 1, r 1 and PackColour(120, 120, 160). The loops below leave a 4-pixel black border
            // inside each tile.
            const int c = k % 4, r = k / 4;
            const uint32_t colour = 0xFF000000u | PackColour(60 + 60 * c, 60 + 60 * r, 200 - 40 * c);
            for (int y = 4; y < CPuzzleEntity::kTileSize - 4; ++y)
                for (int x = 4; x < CPuzzleEntity::kTileSize - 4; ++x)
                    full.SetPixel(c * CPuzzleEntity::kTileSize + x, r * CPuzzleEntity::kTileSize + y, colour);
        }
    }
    // Forces alpha to 255 on every pixel, so a picture with transparent areas still gives tiles
    // that cover their whole cell.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) full.SetPixel(x, y, full.GetPixel(x, y) | 0xFF000000u);
}

}  // namespace

// ---------------------------------------------------------------------------- the board

CSlideBoard::CSlideBoard() {
    // Tile k sits in cell k for k 0..14, and the gap is in cell 15: the solved layout.
    for (int k = 0; k < kCells - 1; ++k) m_cells[static_cast<size_t>(k)] = k;
    m_cells[kCells - 1] = kGap;
}

int CSlideBoard::FindGap() const {
    for (int cell = 0; cell < kCells; ++cell)
        if (At(cell) == kGap) return cell;
    // Returns -1 only if no cell holds the gap.
    return -1;
}

int CSlideBoard::Neighbour(int cell, int dColumn, int dRow) {
    if (cell < 0 || cell >= kCells) return -1;
    // Column and row are stepped separately, so cell 3 (column 3, row 0) stepped one column right
    // gives column 4 and returns -1 rather than wrapping to cell 4.
    const int column = cell % kColumns + dColumn, row = cell / kColumns + dRow;
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return -1;
    return row * kColumns + column;
}

int CSlideBoard::GapNextTo(int cell) const {
    for (const auto& step : kPressSteps) {
        const int next = Neighbour(cell, step[0], step[1]);
        // Searched in kPressSteps order, so the result does not depend on the shuffle's step
        // order.
        if (next >= 0 && At(next) == kGap) return next;
    }
    return -1;
}

void CSlideBoard::Swap(int a, int b) { std::swap(m_cells[static_cast<size_t>(a)], m_cells[static_cast<size_t>(b)]); }

int CSlideBoard::RandomMove(Norv::CRandom& random) {
    const int gap = FindGap();
    int d = random.NextInt(0, 3);
    // Every cell has at least two neighbours on the board, so this ends within four.
    int next = Neighbour(gap, kShuffleSteps[d][0], kShuffleSteps[d][1]);
    while (next < 0) {
        d = (d + 1) % 4;
        next = Neighbour(gap, kShuffleSteps[d][0], kShuffleSteps[d][1]);
    }
    // After the swap the gap is in next, which is why next is returned and logged as the shuffle
    // path.
    Swap(gap, next);
    return next;
}

bool CSlideBoard::IsInOrder() const {
    // Only the 15 tile cells are checked; once they hold 0..14, the gap can only be in cell 15.
    for (int k = 0; k < kCells - 1; ++k)
        if (At(k) != k) return false;
    return true;
}

// ---------------------------------------------------------------------------- the board on screen

CPuzzleEntity::CPuzzleEntity(CEntityManager& manager, const Norv::CImage& picture, int depth)
    : CGameEntity(manager, depth) {
    Norv::CImage full;
    FullPicture(picture, full);
    // Tile k is cut from column k % 4 and row k / 4 of the full picture, matching the solved
    // board. Its mask is built from the tile image for the renderer.
    for (int k = 0; k < CSlideBoard::kCells - 1; ++k) {
        auto tile = std::make_unique<CTile>();
        tile->image.Create(kTileSize, kTileSize, Norv::BGRA_8888);
        tile->image.Blit(full, 0, 0,
                         Norv::SRect::FromSize((k % 4) * kTileSize, (k / 4) * kTileSize, kTileSize, kTileSize));
        tile->mask.Build(tile->image, &Plimb::CMask::ClassifyImage);
        m_tiles.push_back(std::move(tile));
    }
    // The thumbnail: each of its pixels the average of the 5x5 it stands for.
    const int step = kBoardSize / kThumbnailSize;
    m_thumbnail.Create(kThumbnailSize, kThumbnailSize, Norv::BGRA_8888);
    for (int ty = 0; ty < kThumbnailSize; ++ty)
        for (int tx = 0; tx < kThumbnailSize; ++tx) {
            uint32_t sum[3] = {0, 0, 0};
            for (int y = 0; y < step; ++y)
                for (int x = 0; x < step; ++x) {
                    const uint32_t p = full.GetPixel(tx * step + x, ty * step + y);
                    sum[0] += (p >> 16) & 255;
                    sum[1] += (p >> 8) & 255;
                    sum[2] += p & 255;
                }
            const uint32_t n = static_cast<uint32_t>(step * step);
            m_thumbnail.SetPixel(tx, ty, 0xFF000000u | PackColour(static_cast<int>(sum[0] / n),
                                                                   static_cast<int>(sum[1] / n),
                                                                   static_cast<int>(sum[2] / n)));
        }
}

int CPuzzleEntity::CellAt(int x, int y) const {
    const int dx = x - m_originX, dy = y - m_originY;
    // Only points on the board count: a division alone would take points up to a tile
    // left of or above it into the first column or row.
    if (dx < 0 || dy < 0 || dx >= kBoardSize || dy >= kBoardSize) return -1;
    // With the origin at (120, 20), the point (345, 140) gives dx 225 and dy 120, which is row 1,
    // column 2, cell 6.
    return (dy / kTileSize) * CSlideBoard::kColumns + dx / kTileSize;
}

void CPuzzleEntity::HandleMouse(int x, int y, bool down) {
    // Stored on every call, even while input is blocked, so Draw can highlight the tile under the
    // pointer.
    m_mouseX = x;
    m_mouseY = y;
    // `down` is the held state, not a new press, so holding the button starts another slide on any
    // tick with no slide running.
    if (m_moving || IsShuffling() || m_solved || !down) return;
    const int cell = CellAt(x, y);
    if (cell < 0 || m_board.At(cell) == CSlideBoard::kGap) return;
    const int gap = m_board.GapNextTo(cell);
    if (gap < 0) return;
    m_moveFrom = cell;
    m_moveTo = gap;
    m_moving = true;
    // The board changes only when Update ends the slide; until then, Draw animates the tile from
    // m_moveFrom.
    m_moveStart = Now();
}

bool CPuzzleEntity::IsSolved() {
    if (m_moving || IsShuffling()) return false;
    if (!m_board.IsInOrder()) return false;
    // Setting m_solved here blocks further presses in HandleMouse and the highlight in Draw.
    m_solved = true;
    return true;
}

void CPuzzleEntity::Update(double) {
    if (m_shuffleCounter > 0) {
        // The counter starts at 300. For the first 100 ticks (300..201) the picture shows whole;
        // from 200 down to 1, three moves are made each tick, 600 slides in all.
        if (m_shuffleCounter < kShuffleBelow)
            for (int i = 0; i < kMovesPerTick; ++i) m_shufflePath.push_back(m_board.RandomMove(Norv::GetRandom()));
        if (--m_shuffleCounter == 0) {
            Norv::CString path("Slide puzzle shuffled; the gap went to");
            for (int cell : m_shufflePath) path = path + Norv::CString::Formatted(" %d", cell).View();
            Norv::VerboseLogLine(path.View());
        }
    }
    // A slide ends on the tick its time is up, so the board's bookkeeping never waits for
    // a frame to be drawn.
    if (m_moving && Now() - m_moveStart >= kMoveSeconds) {
        // The tile in m_moveFrom goes into the gap at m_moveTo.
        m_board.Swap(m_moveFrom, m_moveTo);
        m_moving = false;
    }
}

void CPuzzleEntity::DrawTile(Norv::CImage& frame, int tile, int x, int y, int mode, int alpha) const {
    const CTile& t = *m_tiles[static_cast<size_t>(tile)];
    Plimb::CRenderer::Draw(x, y, t.image, frame, frame.GetClipRect(), t.mask, Plimb::CRenderer::kKindImage, mode,
                           alpha, 0);
}

void CPuzzleEntity::Draw(ICanvas& canvas) {
    auto* frameCanvas = dynamic_cast<CFrameCanvas*>(&canvas);
    // Tiles are drawn straight into the frame image, so other canvases are not drawn on.
    if (!frameCanvas) return;
    Norv::CImage& frame = frameCanvas->GetFrame();
    // The thumbnail without its bottom-right corner.
    const int part = kThumbnailSize - kThumbnailGap;
    // The top 60 rows are blitted at full width, then the left 60 columns of the last 20 rows,
    // which leaves the 20x20 bottom-right corner undrawn.
    frame.Blit(m_thumbnail, kThumbnailX, kThumbnailY, Norv::SRect::FromSize(0, 0, kThumbnailSize, part));
    frame.Blit(m_thumbnail, kThumbnailX, kThumbnailY + part, Norv::SRect::FromSize(0, part, part, kThumbnailGap));

    for (int cell = 0; cell < CSlideBoard::kCells; ++cell) {
        const int tile = m_board.At(cell);
        // The sliding tile is skipped in its old cell and drawn at its animated place below.
        if (tile == CSlideBoard::kGap || (m_moving && cell == m_moveFrom)) continue;
        DrawTile(frame, tile, m_originX + kTileSize * (cell % 4), m_originY + kTileSize * (cell / 4),
                 Plimb::CRenderer::kModeNormal, 255);
    }
    if (m_moving) {
        // p is the slide's progress, clamped to 1: for example, 0.075 seconds into a 0.15-second
        // slide draws the tile halfway between the two cells.
        const double p = std::min(1.0, (Now() + Fraction() * 0.01 - m_moveStart) / kMoveSeconds);
        const int fromX = m_moveFrom % 4, fromY = m_moveFrom / 4, toX = m_moveTo % 4, toY = m_moveTo / 4;
        DrawTile(frame, m_board.At(m_moveFrom), m_originX + static_cast<int>(kTileSize * (fromX + (toX - fromX) * p)),
                 m_originY + static_cast<int>(kTileSize * (fromY + (toY - fromY) * p)), Plimb::CRenderer::kModeNormal,
                 255);
        return;
    }
    // The tile under the pointer lights up while the player can slide.
    if (IsShuffling() || m_solved) return;
    const int cell = CellAt(m_mouseX, m_mouseY);
    if (cell < 0 || m_board.At(cell) == CSlideBoard::kGap) return;
    // Additive alpha of 35 lightens the tile a little. It is skipped during a slide by the return
    // above.
    DrawTile(frame, m_board.At(cell), m_originX + kTileSize * (cell % 4), m_originY + kTileSize * (cell / 4),
             Plimb::CRenderer::kModeAddAlpha, 35);
}

// ---------------------------------------------------------------------------- the mode

CMiniGameSlidePuzzleMode::CMiniGameSlidePuzzleMode(FMiniGameResult result, const Norv::CImage* picture,
                                                   ISprite* ball)
    : CMiniGameMode(std::move(result)), m_picture(picture), m_ball(ball) {}

void CMiniGameSlidePuzzleMode::Start() {
    // A second Start does nothing once the board exists.
    if (m_puzzle) return;
    // The board keeps its own cuts of the picture: the file is read for the start only.
    Norv::CImage loaded;
    if (!m_picture) LoadPicture(loaded);
    m_puzzle = new CPuzzleEntity(GetEntities(), m_picture ? *m_picture : loaded, kBoardDepth);
    m_puzzle->SetName("slide puzzle");
    m_puzzle->SetOrigin(kOriginX, kOriginY);
    StartScene(kCaption);
    if (!m_ball) {
        m_ownSprites = LoadMiniGameSprites({{"ball", "minigames/slidepuzzle/ball.sprite"}});
        // The loaded folder is kept in m_ownSprites, so m_ball stays valid while the mode lives.
        m_ball = m_ownSprites->Find("ball");
    }
    AddReward(m_ball, kRewardPicture);
}

bool CMiniGameSlidePuzzleMode::StepPointer(int dx, int dy, int& x, int& y) {
    constexpr int kSize = CPuzzleEntity::kTileSize, kSide = CSlideBoard::kColumns;
    auto cellMiddle = [&](int column, int row) {
        x = kOriginX + column * kSize + kSize / 2;
        y = kOriginY + row * kSize + kSize / 2;
    };
    const bool onBoard = x >= kOriginX && x < kOriginX + kSide * kSize && y >= kOriginY && y < kOriginY + kSide * kSize;
    if (onBoard) {
        // For a pointer on the board, the step is applied to its cell. A step that leaves the
        // board goes to the buttons, and that result is returned as is.
        const int column = (x - kOriginX) / kSize + dx, row = (y - kOriginY) / kSize + dy;
        if (column >= 0 && column < kSide && row >= 0 && row < kSide) {
            cellMiddle(column, row);
            return true;
        }
        return m_buttons.StepFrom(dx, dy, x, y);
    }
    if (m_buttons.StepFrom(dx, dy, x, y)) return true;
    // The nearest tile of the board.
    cellMiddle(std::clamp((x - kOriginX) / kSize, 0, kSide - 1), std::clamp((y - kOriginY) / kSize, 0, kSide - 1));
    return true;
}

bool CMiniGameSlidePuzzleMode::Tick(double time) {
    if (IsFinished()) return false;
    TurnReward();
    GetEntities().UpdateAll(time);
    HandleButtons();
    if (IsFinished()) return false;
    // Checked before this tick's mouse input, so a slide completed in UpdateAll wins here, and Win
    // happens only once because of IsWon.
    if (!IsWon() && m_puzzle->IsSolved()) Win();
    const CGame* game = GetGame();
    m_puzzle->HandleMouse(MouseX(), MouseY(), game && game->IsButtonDown(1));
    return true;
}

void CMiniGameSlidePuzzleMode::Draw(Norv::CImage& image) { DrawScene(image); }

uint32_t CMiniGameSlidePuzzleMode::OnMessage(Norv::CMessage& message) { return OnPuzzleMessage(message); }

bool CMiniGameSlidePuzzleMode::QuitRequest() {
    // Leaves without calling Win, so giving up earns no extra life.
    Leave();
    return true;
}

}  // namespace Bounzel
