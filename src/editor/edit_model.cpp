/*
 * Keeps the level being edited together with an undo and a redo stack of steps. Paint and
 * SetProperty each build one step holding only what changes; Push gives the step a fresh id,
 * applies it forward, stores it on the undo stack and empties redo. Undo and Redo apply the top
 * step backward or forward and move it to the other stack. ShapeCells turns a drag's two corners
 * into the cells that Paint receives.
 */
#include "editor/edit_model.h"

#include <algorithm>
#include <cstdlib>

#include "puzzle/level.h"

namespace Bounzel {

void CEditModel::Load(CLevelDocument document) {
    m_document = std::move(document);
    m_undo.clear();
    m_redo.clear();
    // The base state takes a fresh id rather than reusing one, so after a load no step id from an
    // earlier history can match it; on the first Load m_nextId goes 1 → 2 and base and saved are
    // both 1.
    m_baseId = m_nextId++;
    m_savedId = m_baseId;
}

bool CEditModel::Paint(const std::vector<CCoord>& cells, const SEditorCell& value) {
    SStep step;
    int balls = 0;
    // Balls are counted over the whole grid only when the brush is a ball, so the kMaxBalls limit
    // counts those already placed.
    if (value.IsBall())
        for (int y = 0; y < kGridHeight; ++y)
            for (int x = 0; x < kGridWidth; ++x) balls += m_document.At(x, y).IsBall();
    // A shape may list a cell twice; without this, that cell would be stored twice and would count
    // twice toward the ball limit.
    std::vector<bool> seen(kCellCount, false);
    for (const CCoord& c : cells) {
        if (!CLevelDocument::Inside(c.x, c.y)) continue;
        const int index = c.y * kGridWidth + c.x;
        if (seen[static_cast<size_t>(index)]) continue;
        seen[static_cast<size_t>(index)] = true;
        const SEditorCell& before = m_document.At(c.x, c.y);
        if (before == value) continue;
        // A ball over a ball adds none, so it passes even at the limit; over any other cell, once
        // the limit is reached this cell is skipped and the rest of the list still paints.
        if (value.IsBall() && !before.IsBall() && balls >= CLevel::kMaxBalls) continue;
        if (value.IsBall() && !before.IsBall()) ++balls;
        step.cells.push_back({index, before, value});
    }
    // With no step, the redo stack and the state id stay as they were.
    if (step.cells.empty()) return false;
    Push(std::move(step));
    return true;
}

bool CEditModel::SetProperty(std::string_view name, std::string_view value) {
    if (m_document.GetProperty(name) == value) {
        // An empty value may still be a property the level lacks; that is no change either.
        return false;
    }
    SStep step;
    step.changesProperties = true;
    step.propertiesBefore = m_document.GetProperties();
    // The after list comes from CLevelDocument's own SetProperty on a copy, so the step stores
    // whatever that call makes of the list, and m_document is changed only when Push applies the
    // step.
    CLevelDocument probe;
    probe.SetProperties(step.propertiesBefore);
    probe.SetProperty(name, value);
    step.propertiesAfter = probe.GetProperties();
    Push(std::move(step));
    return true;
}

void CEditModel::Push(SStep step) {
    // Ids only rise, and a step keeps its id through undo and redo, so redoing returns the
    // document to the same state id.
    step.id = m_nextId++;
    Apply(step, true);
    m_undo.push_back(std::move(step));
    m_redo.clear();
}

void CEditModel::Apply(const SStep& step, bool forward) {
    for (const SCellChange& change : step.cells)
        m_document.Set(change.index % kGridWidth, change.index / kGridWidth, forward ? change.after : change.before);
    if (step.changesProperties) m_document.SetProperties(forward ? step.propertiesAfter : step.propertiesBefore);
}

bool CEditModel::Undo() {
    if (m_undo.empty()) return false;
    // Undo writes each change's before value; the step moves to redo unchanged, so Redo can write
    // its after values again.
    Apply(m_undo.back(), false);
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    return true;
}

bool CEditModel::Redo() {
    if (m_redo.empty()) return false;
    Apply(m_redo.back(), true);
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    return true;
}

std::vector<CCoord> CEditModel::ShapeCells(EShape shape, CCoord a, CCoord b) {
    std::vector<CCoord> cells;
    if (shape == kLine) {
        // Bresenham's walk: every step moves to a neighbouring cell, so the line has no gaps.
        int x = a.x, y = a.y;
        // dy is kept negative so a single error term covers every direction of the line.
        const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        // Worked example, a (0,0) to b (3,1): dx 3, dy -1, error 2, giving cells (0,0), (1,0),
        // (2,1), (3,1).
        int error = dx + dy;
        for (;;) {
            cells.emplace_back(x, y);
            if (x == b.x && y == b.y) break;
            const int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y += sy;
            }
        }
        return cells;
    }
    // The corners are sorted, so a drag in any direction gives the same box; a == b gives one
    // cell. Cells may lie off the grid; Paint skips them.
    const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (shape == kFilledBox || y == top || y == bottom || x == left || x == right) cells.emplace_back(x, y);
    return cells;
}

}  // namespace Bounzel
