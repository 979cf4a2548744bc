#pragma once
// CLevelDocument: a level as the editor holds it. The same 32x24 grid the game plays, but
// kept as what the file says rather than as live cells: each cell names its tile sprite,
// or holds a ball with its direction, speed and "suspended" flag, or is blank; beside the
// grid the level's properties in their order (title, author, scroll text and whatever
// else the file carried, kept so an edit never drops them).
//
// Read is forgiving where CLevel::Load is strict: a level that does not load in the game
// still opens here as far as it could be read, with every problem listed by row and
// column, so its author can mend it. Write gives the game's own level document, which
// the game's reader reads back to the same grid, balls and properties.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "puzzle/coord.h"

namespace Bounzel {

class ISpriteCollection;

struct SEditorCell {
    enum EKind : uint8_t { kBlank, kTile, kBall };
    EKind kind = kBlank;
    std::string tile;  // the tile sprite's name (kTile)
    int32_t direction = kRight;  // the ball's (kBall)
    int32_t speed = 2;
    bool suspended = false;

    static SEditorCell Blank() { return {}; }
    static SEditorCell Tile(std::string_view name) { return {kTile, std::string(name)}; }
    static SEditorCell Ball(int32_t direction, int32_t speed, bool suspended) {
        return {kBall, std::string(), direction, speed, suspended};
    }
    bool IsBlank() const { return kind == kBlank; }
    bool IsBall() const { return kind == kBall; }
    bool operator==(const SEditorCell& o) const {
        if (kind != o.kind) return false;
        if (kind == kTile) return tile == o.tile;
        if (kind == kBall) return direction == o.direction && speed == o.speed && suspended == o.suspended;
        return true;
    }
};

class CLevelDocument {
public:
    // The properties every level offers to fill in, in the order they are written.
    static constexpr const char* kTitle = "title";
    static constexpr const char* kAuthor = "author";
    static constexpr const char* kScrollText = "scroll text";
    // Ball speeds the editor offers; files may hold others, which are kept as read.
    static constexpr int kMinSpeed = 1, kMaxSpeed = 7;

    struct SProblem {
        int x = -1, y = -1;  // the cell, or -1 for the document as a whole
        std::string text;
    };

    CLevelDocument();

    const SEditorCell& At(int x, int y) const;
    const SEditorCell& At(CCoord c) const { return At(c.x, c.y); }
    // Outside the grid nothing happens.
    void Set(int x, int y, SEditorCell cell);
    static bool Inside(int x, int y) { return x >= 0 && x < kGridWidth && y >= 0 && y < kGridHeight; }

    // A property's value; empty when the level has none.
    std::string GetProperty(std::string_view name) const;
    // Sets (or adds, after the others) a property; the names compare without regard to case.
    void SetProperty(std::string_view name, std::string_view value);
    const std::vector<std::pair<std::string, std::string>>& GetProperties() const { return m_properties; }
    void SetProperties(std::vector<std::pair<std::string, std::string>> properties) {
        m_properties = std::move(properties);
    }

    // The level document's text, as the game reads it.
    std::string Write() const;
    // Reads a level document's text as far as it goes. Tiles the collection does not
    // know (when one is given), tokens past the 32nd, unknown ball directions, speeds no
    // level means and an unreadable document are listed in problems; what they stood for
    // is left blank (or at the game's default). True when nothing was wrong.
    bool Read(std::string_view text, const ISpriteCollection* tiles, std::vector<SProblem>& problems);

    bool operator==(const CLevelDocument& o) const {
        return m_cells == o.m_cells && m_properties == o.m_properties;
    }

private:
    std::vector<SEditorCell> m_cells;
    std::vector<std::pair<std::string, std::string>> m_properties;
};

// The token a cell is written as inside a row ("_" for a blank, "ball:..." for a ball),
// with "^" before every "," and "^" of a tile name, as the reader expects.
std::string CellToken(const SEditorCell& cell);

}  // namespace Bounzel
