/*
 * Builds and rewrites the per-row run lists of CMask. Build classifies every pixel with the given
 * classifier and records each stretch of translucent or opaque pixels as a run. It can also fold
 * short opaque runs into the translucent run before them. Flatten copies a mask with every run
 * given one kind. Both end in Finish, which terminates every row and records the first and last
 * rows holding runs, so row lists always end with a kind-0 run.
 */
#include "blitter/mask.h"

namespace Plimb {

int CMask::ClassifyImage(uint32_t colour) {
    const uint32_t a = colour >> 24;
    return a == 255 ? kOpaque : a == 0 ? kTransparent : kTranslucent;
}

int CMask::ClassifyGlyph(uint32_t colour) { return (colour >> 24) ? kTranslucent : kTransparent; }

void CMask::Clear() {
    m_rows.clear();
    m_width = m_height = 0;
    m_firstRow = 0;
    m_lastRow = -1;
}

void CMask::Build(const Norv::CImage& image, FClassifier classifier, int mergeThreshold) {
    Clear();
    m_width = image.GetWidth();
    m_height = image.GetHeight();
    m_rows.resize(static_cast<size_t>(m_height));
    if (!image.HasPixels()) {
        Finish();
        return;
    }
    const Norv::CPixelFormat& format = image.GetDescriptor();
    const Norv::CColour* palette = image.GetPalette();
    const int bpp = format.GetBytesPerPixel();
    for (int y = 0; y < m_height; ++y) {
        std::vector<CRun>& row = m_rows[static_cast<size_t>(y)];
        const uint8_t* p = image.GetRow(y);
        int segmentClass = 0, segmentStart = 0;
        // The scan goes one step past the row, where class 0 closes the last stretch; stretches of
        // class 0 or kTransparent are never stored. Example: classes 1,1,2,2,3 give runs {1,0,2}
        // and {2,2,2}.
        for (int x = 0; x <= m_width; ++x) {
            const int c = x < m_width ? classifier(format.Read(p + static_cast<ptrdiff_t>(x) * bpp, palette)) : 0;
            if (c == segmentClass) continue;
            if (segmentClass == kTranslucent || segmentClass == kOpaque)
                row.push_back(CRun{segmentClass, segmentStart, x - segmentStart});
            segmentClass = c;
            segmentStart = x;
        }
        if (row.size() > 2) {
            // Short opaque runs right after a translucent one may be blended instead of
            // copied; then touching runs of one kind become one.
            for (size_t i = 1; i < row.size(); ++i) {
                const CRun& prev = row[i - 1];
                CRun& run = row[i];
                // With mergeThreshold 2, translucent {0,3}, opaque {3,2}, translucent {5,4} all
                // become translucent, and the joining below makes them {0,9}. The default
                // threshold 0 converts nothing, since every run is at least one pixel long.
                if (run.kind == kOpaque && prev.kind == kTranslucent && prev.start + prev.length == run.start &&
                    run.length <= mergeThreshold)
                    run.kind = kTranslucent;
            }
            std::vector<CRun> joined;
            joined.reserve(row.size());
            for (const CRun& run : row) {
                if (!joined.empty() && joined.back().kind == run.kind &&
                    joined.back().start + joined.back().length == run.start)
                    joined.back().length += run.length;
                else
                    joined.push_back(run);
            }
            row.swap(joined);
        }
    }
    Finish();
}

void CMask::Flatten(const CMask& source, int kind) {
    // Clear would empty the source before it is read, so flattening into itself works from a copy.
    if (&source == this) {
        CMask copy = source;
        Flatten(copy, kind);
        return;
    }
    Clear();
    m_width = source.m_width;
    m_height = source.m_height;
    m_rows.resize(source.m_rows.size());
    for (size_t y = 0; y < source.m_rows.size(); ++y) {
        std::vector<CRun>& out = m_rows[y];
        for (const CRun& run : source.m_rows[y]) {
            // The source's terminator is not copied; Finish adds a new one.
            if (run.kind == kEnd) break;
            // All output runs share one kind, so touching runs join whatever their source kinds
            // were.
            if (!out.empty() && out.back().start + out.back().length == run.start)
                out.back().length += run.length;
            else
                out.push_back(CRun{kind, run.start, run.length});
        }
    }
    Finish();
}

void CMask::Finish() {
    m_firstRow = 0;
    m_lastRow = -1;
    bool any = false;
    for (size_t y = 0; y < m_rows.size(); ++y) {
        std::vector<CRun>& row = m_rows[y];
        if (!row.empty() && row.back().kind == kEnd) row.pop_back();
        if (!row.empty()) {
            // If no row has runs, first stays 0 and last -1, which IsEmpty reports as empty.
            if (!any) m_firstRow = static_cast<int>(y);
            m_lastRow = static_cast<int>(y);
            any = true;
        }
        // Empty rows get the terminator too, so every row inside the mask can be walked without a
        // size check.
        row.push_back(kEndOfRow);
    }
}

int CMask::GetRunCount(int row) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return 0;
    // After Finish each stored row ends with the terminator, so the count is one less than its
    // size.
    return static_cast<int>(m_rows[static_cast<size_t>(row)].size()) - 1;
}

}  // namespace Plimb
