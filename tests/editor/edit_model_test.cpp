// The edit model: painting in steps, undo and redo without limit, and the shapes a drag
// paints.

#include <gtest/gtest.h>

#include <algorithm>

#include "editor/edit_model.h"
#include "puzzle/level.h"

using namespace Bounzel;

namespace {

bool Has(const std::vector<CCoord>& cells, int x, int y) {
    return std::find(cells.begin(), cells.end(), CCoord(x, y)) != cells.end();
}

}  // namespace

TEST(EditModel, EveryStepUndoesAndRedoesWhole) {
    CEditModel model;
    model.Load(CLevelDocument());
    std::vector<CLevelDocument> states{model.GetDocument()};
    // A drag's line is one step; a cell, a ball and a property are one each.
    EXPECT_TRUE(model.Paint(CEditModel::ShapeCells(CEditModel::kLine, {0, 0}, {9, 0}), SEditorCell::Tile("block")));
    states.push_back(model.GetDocument());
    EXPECT_TRUE(model.Paint({{3, 3}}, SEditorCell::Ball(kDown, 5, true)));
    states.push_back(model.GetDocument());
    EXPECT_TRUE(model.SetProperty(CLevelDocument::kTitle, "First"));
    states.push_back(model.GetDocument());
    EXPECT_TRUE(model.Paint({{4, 0}, {20, 20}}, SEditorCell::Tile("pill")));
    states.push_back(model.GetDocument());
    EXPECT_TRUE(model.SetProperty("new one", "value"));
    states.push_back(model.GetDocument());
    // Painting what is already there is no step.
    EXPECT_FALSE(model.Paint({{3, 3}}, SEditorCell::Ball(kDown, 5, true)));
    EXPECT_FALSE(model.SetProperty(CLevelDocument::kTitle, "First"));
    ASSERT_EQ(model.GetUndoCount(), states.size() - 1);

    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(model.Undo());
        EXPECT_TRUE(model.GetDocument() == states[i - 1]) << "after undoing to state " << i - 1;
    }
    EXPECT_FALSE(model.Undo());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(model.Redo());
        EXPECT_TRUE(model.GetDocument() == states[i]) << "after redoing to state " << i;
    }
    EXPECT_FALSE(model.Redo());
    // The property a step added goes again with the step.
    model.Undo();
    EXPECT_EQ(model.GetDocument().GetProperties().size(), 3u);
    // A new step after an undo drops what could have been redone.
    EXPECT_TRUE(model.Paint({{31, 23}}, SEditorCell::Tile("ice")));
    EXPECT_FALSE(model.CanRedo());
}

TEST(EditModel, NoLimitOnHistory) {
    CEditModel model;
    model.Load(CLevelDocument());
    const int steps = 20000;
    for (int i = 0; i < steps; ++i)
        ASSERT_TRUE(model.Paint({{i % kGridWidth, (i / kGridWidth) % kGridHeight}},
                                (i / kCellCount) % 2 ? SEditorCell::Tile("block") : SEditorCell::Tile("pill")));
    int undone = 0;
    while (model.Undo()) ++undone;
    EXPECT_EQ(undone, steps);
    EXPECT_TRUE(model.GetDocument() == CLevelDocument());
}

TEST(EditModel, SavedStateFollowsUndo) {
    CEditModel model;
    model.Load(CLevelDocument());
    EXPECT_FALSE(model.IsModified());
    model.Paint({{1, 1}}, SEditorCell::Tile("block"));
    EXPECT_TRUE(model.IsModified());
    model.MarkSaved();
    EXPECT_FALSE(model.IsModified());
    model.Paint({{2, 1}}, SEditorCell::Tile("block"));
    EXPECT_TRUE(model.IsModified());
    model.Undo();
    EXPECT_FALSE(model.IsModified());  // back at what was saved
    model.Undo();
    EXPECT_TRUE(model.IsModified());
    model.Redo();
    EXPECT_FALSE(model.IsModified());
    // A different step from the same place is a different state, even painting the same.
    model.Undo();
    model.Paint({{1, 1}}, SEditorCell::Tile("block"));
    EXPECT_TRUE(model.IsModified());
}

TEST(EditModel, BallsStopAtWhatALevelHolds) {
    CEditModel model;
    model.Load(CLevelDocument());
    std::vector<CCoord> all;
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x) all.emplace_back(x, y);
    EXPECT_TRUE(model.Paint(all, SEditorCell::Ball(kUp, 2, false)));
    int balls = 0;
    for (const CCoord& c : all) balls += model.GetDocument().At(c).IsBall();
    EXPECT_EQ(balls, CLevel::kMaxBalls);
    // Changing a ball already there still works at the limit.
    EXPECT_TRUE(model.Paint({{0, 0}}, SEditorCell::Ball(kLeft, 3, true)));
}

TEST(EditModel, DragShapes) {
    // A line is gap-free from end to end whichever way it runs.
    for (const auto& [a, b] : std::vector<std::pair<CCoord, CCoord>>{
             {{0, 0}, {31, 23}}, {{31, 0}, {0, 23}}, {{5, 5}, {5, 5}}, {{10, 2}, {3, 4}}, {{2, 20}, {2, 3}}}) {
        const auto line = CEditModel::ShapeCells(CEditModel::kLine, a, b);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.front(), a);
        EXPECT_EQ(line.back(), b);
        EXPECT_EQ(static_cast<int>(line.size()), std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) + 1);
        for (size_t i = 1; i < line.size(); ++i) {
            EXPECT_LE(std::abs(line[i].x - line[i - 1].x), 1);
            EXPECT_LE(std::abs(line[i].y - line[i - 1].y), 1);
        }
    }
    const auto box = CEditModel::ShapeCells(CEditModel::kBox, {6, 4}, {2, 1});
    EXPECT_EQ(box.size(), 2u * 5 + 2u * 2);
    EXPECT_TRUE(Has(box, 2, 1) && Has(box, 6, 4) && Has(box, 2, 3) && !Has(box, 3, 2));
    const auto filled = CEditModel::ShapeCells(CEditModel::kFilledBox, {2, 1}, {6, 4});
    EXPECT_EQ(filled.size(), 20u);
    EXPECT_TRUE(Has(filled, 3, 2));
}
