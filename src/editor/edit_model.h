#pragma once
// CEditModel: the level being edited and its history, without a screen. Every change (a
// cell painted, a line or box of cells painted in one drag, a property typed) is one step
// that undo takes back whole and redo puts back, with no limit within a session. A step
// keeps only what it changed, before and after, so a long session costs little.
//
// Each state of the document has an id: a step gives a new one and undo returns to the
// earlier one, so "changed since it was saved" is a comparison of ids, and undoing back to
// the saved state counts as unchanged.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/level_document.h"
#include "puzzle/coord.h"

namespace Bounzel {

class CEditModel {
public:
    enum EShape { kLine, kBox, kFilledBox };

    // Starts a fresh history on the document; the document counts as saved.
    void Load(CLevelDocument document);
    const CLevelDocument& GetDocument() const { return m_document; }

    // Paints the cells (outside ones are skipped) as one step. Balls beyond the number a
    // level can hold are left out. False when nothing changed (no step is made).
    bool Paint(const std::vector<CCoord>& cells, const SEditorCell& value);
    bool SetProperty(std::string_view name, std::string_view value);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    bool Undo();
    bool Redo();
    size_t GetUndoCount() const { return m_undo.size(); }

    // The id of the document's current state.
    uint64_t GetStateId() const { return m_undo.empty() ? m_baseId : m_undo.back().id; }
    void MarkSaved() { m_savedId = GetStateId(); }
    bool IsModified() const { return GetStateId() != m_savedId; }

    // The cells a drag from a to b paints: a straight line of cells, a box's outline or a
    // filled box.
    static std::vector<CCoord> ShapeCells(EShape shape, CCoord a, CCoord b);

private:
    struct SCellChange {
        int index;
        SEditorCell before, after;
    };
    using FProperties = std::vector<std::pair<std::string, std::string>>;
    struct SStep {
        uint64_t id = 0;
        std::vector<SCellChange> cells;
        // The handful of properties is kept whole on both sides of a step that changed one.
        bool changesProperties = false;
        FProperties propertiesBefore, propertiesAfter;
    };

    void Apply(const SStep& step, bool forward);
    void Push(SStep step);

    CLevelDocument m_document;
    std::vector<SStep> m_undo, m_redo;
    uint64_t m_nextId = 1;
    uint64_t m_baseId = 0;
    uint64_t m_savedId = 0;
};

}  // namespace Bounzel
