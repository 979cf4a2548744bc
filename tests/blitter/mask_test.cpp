// Masks: classification into runs, the merge rule, flattening.

#include <gtest/gtest.h>

#include <cstring>

#include "blitter/mask.h"
#include "blitter/renderer.h"

using namespace Norv;
using namespace Plimb;

namespace {

using CRun = CMask::CRun;

// Each int becomes the pixel's top byte with the colour bytes zero; the width comes from rows[0],
// so rows must be nonempty and of equal length.
void SetAlphaRows(CImage& img, const std::vector<std::vector<int>>& rows) {
    img.Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), BGRA_8888);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            img.SetPixel(static_cast<int>(x), static_cast<int>(y), static_cast<uint32_t>(rows[y][x]) << 24);
}

// Collects runs up to the terminator, whose kind is 0; each run reads as {kind, start, length}.
std::vector<CRun> Runs(const CMask& m, int row) {
    std::vector<CRun> out;
    const CRun* r = m.GetRuns(row);
    for (; r->kind; ++r) out.push_back(*r);
    // The list ends with an all-zero run.
    EXPECT_EQ(r->start, 0);
    EXPECT_EQ(r->length, 0);
    return out;
}

}  // namespace

TEST(Mask, TransparentImageHasNoRunsAndDrawsNothing) {
    CImage img;
    SetAlphaRows(img, {{0, 0, 0}, {0, 0, 0}});
    CMask m;
    m.Build(img, &CMask::ClassifyImage);
    EXPECT_EQ(m.GetWidth(), 3);
    EXPECT_EQ(m.GetHeight(), 2);
    EXPECT_EQ(m.GetFirstRow(), 0);
    // With no runs, the first row is 0 and the last row is -1, so a loop from first to last row
    // does nothing.
    EXPECT_EQ(m.GetLastRow(), -1);
    EXPECT_TRUE(Runs(m, 0).empty());
    EXPECT_TRUE(Runs(m, 1).empty());
    CImage dst(4, 4, BGRA_8888);
    // Draw reports false when the mask gives it nothing to draw.
    EXPECT_FALSE(CRenderer::Draw(0, 0, img, dst, dst.GetClipRect(), m, 1, 0, 255, 0));
}

TEST(Mask, RunsOfEachKindAndTheirFlattenedForm) {
    CImage img;
    SetAlphaRows(img, {{0, 0, 0, 0, 0, 0, 0},
                       {255, 255, 100, 1, 255, 0, 0},
                       {50, 0, 60, 0, 0, 0, 0},
                       {0, 0, 0, 0, 0, 0, 0}});
    CMask m;
    m.Build(img, &CMask::ClassifyImage);
    EXPECT_EQ(m.GetFirstRow(), 1);
    EXPECT_EQ(m.GetLastRow(), 2);
    // Alpha 255 gives kind 2 and any other nonzero alpha gives kind 1; the zero-alpha pixels at 5
    // and 6 end the row without a run.
    EXPECT_EQ(Runs(m, 1), (std::vector<CRun>{{2, 0, 2}, {1, 2, 2}, {2, 4, 1}}));
    EXPECT_EQ(Runs(m, 2), (std::vector<CRun>{{1, 0, 1}, {1, 2, 1}}));
    CMask flat;
    // Flattening joins runs that touch into one kind 1 run, here columns 0 to 4.
    flat.Flatten(m, 1);
    EXPECT_EQ(Runs(flat, 1), (std::vector<CRun>{{1, 0, 5}}));
    // One transparent pixel keeps translucent runs apart, flattened or not.
    EXPECT_EQ(Runs(flat, 2), (std::vector<CRun>{{1, 0, 1}, {1, 2, 1}}));
    EXPECT_EQ(flat.GetFirstRow(), 1);
    EXPECT_EQ(flat.GetLastRow(), 2);
    // Rows outside the mask have no runs.
    EXPECT_EQ(m.GetRuns(-1)->kind, 0);
    EXPECT_EQ(m.GetRuns(4)->kind, 0);
}

TEST(Mask, GlyphClassifierNeverMakesOpaqueRuns) {
    CImage glyph(4, 1, A_8);
    const uint8_t cov[4] = {255, 255, 0, 7};
    std::memcpy(glyph.GetRow(0), cov, 4);
    CMask m;
    m.Build(glyph, &CMask::ClassifyGlyph);
    // Full coverage of 255 still gives kind 1; the zero at column 2 splits the row into two runs.
    EXPECT_EQ(Runs(m, 0), (std::vector<CRun>{{1, 0, 2}, {1, 3, 1}}));
}

TEST(Mask, MergeThresholdTurnsShortOpaqueRunsAfterTranslucentOnes) {
    CImage img;
    SetAlphaRows(img, {{128, 255, 0, 128, 255, 255, 0, 9}});
    CMask kept, merged;
    kept.Build(img, &CMask::ClassifyImage, 0);
    EXPECT_EQ(Runs(kept, 0), (std::vector<CRun>{{1, 0, 1}, {2, 1, 1}, {1, 3, 1}, {2, 4, 2}, {1, 7, 1}}));
    merged.Build(img, &CMask::ClassifyImage, 1);
    // With threshold 1, the one-pixel opaque run right after a translucent one joins it as {1, 0,
    // 2}; the two-pixel opaque run at 4 is longer than 1 and stays kind 2.
    EXPECT_EQ(Runs(merged, 0), (std::vector<CRun>{{1, 0, 2}, {1, 3, 1}, {2, 4, 2}, {1, 7, 1}}));
    // Rows of two runs or fewer are left alone.
    SetAlphaRows(img, {{128, 255}});
    merged.Build(img, &CMask::ClassifyImage, 5);
    // The threshold of 5 would cover the opaque pixel, but a row of two runs is left as
    // classified.
    EXPECT_EQ(Runs(merged, 0), (std::vector<CRun>{{1, 0, 1}, {2, 1, 1}}));
}
