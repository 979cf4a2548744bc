#pragma once
// Walking the runs of one row, clipped as every copy function clips them.

#include "blitter/renderer.h"

namespace Plimb {

// Calls visit(kind, sourceColumn, destinationColumn, length) for each run that is left
// after clipping.
// Most sprites lie wholly inside the frame: their rows skip the clipping tests (a mask
// never holds a run of length 0, so nothing is left to check).
template <class F>
inline void ForEachRun(const CRenderer::SCopy& c, const CMask::CRun* runs, F&& visit) {
    if (!c.clip) {
        for (const CMask::CRun* run = runs; run->kind != 0; ++run)
            visit(run->kind, run->start, c.x + run->start, run->length);
        return;
    }
    for (const CMask::CRun* run = runs; run->kind != 0; ++run) {
        int start = c.x + run->start;
        int source = run->start;
        int length = run->length;
        if (c.clip) {
            if (start > c.clipRight || start + length <= c.clipLeft) continue;
            if (start < c.clipLeft) {
                const int skip = c.clipLeft - start;
                start += skip;
                source += skip;
                length -= skip;
            }
            if (start + length > c.clipRight) length = c.clipRight - start + 1;
        }
        if (length > 0) visit(run->kind, source, start, length);
    }
}

}  // namespace Plimb
