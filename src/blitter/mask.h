#pragma once
// CMask: which pixels of an image are drawn and how, as runs per row. Translucent runs
// are blended, opaque runs copied as blocks, and fully transparent pixels belong to no
// run, so they cost nothing to draw. Masks are built once when an image is loaded.

#include <cstdint>
#include <vector>

#include "foundation/image.h"

namespace Plimb {

class CMask {
public:
    enum EKind : int32_t { kEnd = 0, kTranslucent = 1, kOpaque = 2 };
    // Classes a classifier answers; kTransparent pixels are not stored.
    static constexpr int kTransparent = 3;

    struct CRun {
        int32_t kind = 0;
        int32_t start = 0;
        int32_t length = 0;
        bool operator==(const CRun& o) const { return kind == o.kind && start == o.start && length == o.length; }
    };

    // Receives one pixel as a packed colour, answers 1, 2 or 3.
    using FClassifier = int (*)(uint32_t colour);
    // Sprites: alpha 255 opaque, 1..254 translucent, 0 transparent.
    static int ClassifyImage(uint32_t colour);
    // Glyphs: any coverage is translucent.
    static int ClassifyGlyph(uint32_t colour);

    CMask() = default;

    // Replaces the contents with the mask of the whole image.
    void Build(const Norv::CImage& image, FClassifier classifier, int mergeThreshold = 0);
    // A copy of the source with every run of the given kind and touching runs joined.
    void Flatten(const CMask& source, int kind);
    void Clear();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetFirstRow() const { return m_firstRow; }
    int GetLastRow() const { return m_lastRow; }
    bool IsEmpty() const { return m_lastRow < m_firstRow; }
    // The runs of a row, ending with a run of kind 0 (an empty list outside the mask).
    inline const CRun* GetRuns(int row) const;
    // The same for a row known to lie in 0..height-1, as every row between the first
    // and the last row with runs does; the blitter's row loop saves the range check.
    const CRun* GetRunsInside(int row) const { return m_rows[static_cast<size_t>(row)].data(); }
    // The runs of a row without the terminator.
    int GetRunCount(int row) const;

private:
    void Finish();

    std::vector<std::vector<CRun>> m_rows;
    int m_width = 0, m_height = 0;
    int m_firstRow = 0, m_lastRow = -1;
};

// The run list of every row outside a mask.
inline constexpr CMask::CRun kEndOfRow{};

const CMask::CRun* CMask::GetRuns(int row) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return &kEndOfRow;
    return m_rows[static_cast<size_t>(row)].data();
}

}  // namespace Plimb
