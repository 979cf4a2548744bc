#include "blitter/renderer.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "foundation/output_stream.h"

namespace Plimb {

using Norv::CImage;
using Norv::SRect;

namespace {

CRenderer::STable g_table;
std::atomic<bool> g_initialised{false};
bool g_usesMMX = false;
std::once_flag g_once;

// Whether the images and arguments can be drawn at all: the destination holds 32-bit
// pixels, the source has the pixel size of its kind, and the mask was made from an
// image no larger than the source (so no run can read past a source row).
bool CanDraw(const CImage& source, const CImage& destination, const CMask& mask, int kind, int mode) {
    if (kind != CRenderer::kKindImage && kind != CRenderer::kKindCoverage) return false;
    if (mode < 0 || mode >= CRenderer::kModeCount) return false;
    if (!source.HasPixels() || !destination.HasPixels()) return false;
    if (destination.GetBytesPerPixel() != 4) return false;
    if (source.GetBytesPerPixel() != (kind == CRenderer::kKindImage ? 4 : 1)) return false;
    if (mask.GetWidth() > source.GetWidth() || mask.GetHeight() > source.GetHeight()) return false;
    return !mask.IsEmpty();
}

inline int ClampAlpha(int alpha) { return alpha < 0 ? 0 : alpha > 255 ? 255 : alpha; }

// A whole opaque picture drawn over a destination of its own width (a background)
// copies row after row of one full-width opaque run into contiguous memory; such rows
// are joined into single block copies, which is what the copy functions would do row by
// row. Returns the first row still to draw.
int CopyOpaqueBlocks(int x, int y, const CImage& source, CImage& destination, const CMask& mask, const SRect& area) {
    const int width = source.GetWidth();
    const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(width) * 4;
    if (x != 0 || area.left != 0 || area.Width() != width || destination.GetWidth() != width ||
        source.GetPitch() != rowBytes || destination.GetPitch() != rowBytes)
        return area.top;
    auto full = [&](int r) {
        const CMask::CRun* run = mask.GetRuns(r - y);
        return run[0].kind == CMask::kOpaque && run[0].start == 0 && run[0].length == width && run[1].kind == 0;
    };
    int r = area.top;
    while (r <= area.bottom && full(r)) ++r;
    if (r > area.top)
        std::memcpy(destination.GetRow(area.top), source.GetRow(area.top - y),
                    static_cast<size_t>(rowBytes) * static_cast<size_t>(r - area.top));
    return r;
}

void DrawRows(CRenderer::FCopyRow copy, int x, int y, const CImage& source, CImage& destination,
              const CMask& mask, SRect area, bool clip, int alpha, uint32_t colour, bool copiesOpaque) {
    if (copiesOpaque) {
        area.top = CopyOpaqueBlocks(x, y, source, destination, mask, area);
        if (area.top > area.bottom) return;
    }
    CRenderer::SCopy job;
    job.x = x;
    job.clipLeft = area.left;
    job.clipRight = area.right;
    job.clip = clip;
    job.alpha = alpha;
    job.colour = colour;
    // Small sprites land on rows that are seldom in the cache; asking for the rows a
    // little ahead lets their loads overlap instead of stalling one row at a time.
    constexpr int kAhead = 4;
    const ptrdiff_t destinationPitch = destination.GetPitch();
    const ptrdiff_t sourcePitch = source.GetPitch();
    const ptrdiff_t spanBytes = static_cast<ptrdiff_t>(area.right - area.left) * 4;
    uint8_t* destinationRow = destination.GetRow(area.top);
    const uint8_t* sourceRow = source.GetRow(area.top - y);
    uint8_t* ahead = destinationRow + static_cast<ptrdiff_t>(area.left) * 4;
    uint8_t* const aheadEnd = destination.GetRow(area.bottom) + static_cast<ptrdiff_t>(area.left) * 4;
    for (int i = 0; i < kAhead && ahead <= aheadEnd; ++i, ahead += destinationPitch) {
        __builtin_prefetch(ahead, 1);
        if (spanBytes >= 64) __builtin_prefetch(ahead + spanBytes, 1);
    }
    // Every row of the area lies between the mask's first and last rows.
    for (int r = area.top; r <= area.bottom; ++r) {
        if (ahead <= aheadEnd) {
            __builtin_prefetch(ahead, 1);
            if (spanBytes >= 64) __builtin_prefetch(ahead + spanBytes, 1);
            ahead += destinationPitch;
        }
        copy(job, mask.GetRunsInside(r - y), sourceRow, destinationRow);
        sourceRow += sourcePitch;
        destinationRow += destinationPitch;
    }
}

}  // namespace

const CRenderer::STable& CRenderer::PlainTable() {
    static const STable table = [] {
        STable t;
        FillPlainTable(t);
        return t;
    }();
    return table;
}

const CRenderer::STable& CRenderer::FastTable() {
    static const STable table = [] {
        STable t;
        FillFastTable(t);
        return t;
    }();
    return table;
}

void CRenderer::Initialise(bool useMMX) {
    std::call_once(g_once, [useMMX] {
        g_table = useMMX ? FastTable() : PlainTable();
        g_usesMMX = useMMX;
        g_initialised.store(true, std::memory_order_release);
    });
}

void CRenderer::Startup(bool processorHasMMX, const Norv::CString& disableSetting) {
    Norv::LogLine(processorHasMMX ? "MMX is available" : "MMX is not available");
    bool use = processorHasMMX;
    if (disableSetting.ToBool()) {
        Norv::LogLine("MMX disabled in bounzel.cfg");
        use = false;
    }
    Norv::LogLine(use ? "Using MMX" : "Not using MMX");
    Initialise(use);
}

bool CRenderer::IsInitialised() { return g_initialised.load(std::memory_order_acquire); }
bool CRenderer::UsesMMX() { return IsInitialised() && g_usesMMX; }

bool CRenderer::Draw(int x, int y, const CImage& source, CImage& destination, const SRect& clip, const CMask& mask,
                     int kind, int mode, int alpha, uint32_t colour) {
    // Drawing before start-up still works, with the fast functions.
    if (!IsInitialised()) Initialise(true);
    return DrawWith(g_table, x, y, source, destination, clip, mask, kind, mode, alpha, colour);
}

bool CRenderer::DrawUnclipped(int x, int y, const CImage& source, CImage& destination, const CMask& mask, int kind,
                              int mode, int alpha, uint32_t colour) {
    if (!IsInitialised()) Initialise(true);
    return DrawUnclippedWith(g_table, x, y, source, destination, mask, kind, mode, alpha, colour);
}

bool CRenderer::DrawWith(const STable& table, int x, int y, const CImage& source, CImage& destination,
                         const SRect& clip, const CMask& mask, int kind, int mode, int alpha, uint32_t colour) {
    if (!CanDraw(source, destination, mask, kind, mode)) return false;
    const SRect area = SRect(x, y + mask.GetFirstRow(), x + source.GetWidth() - 1, y + mask.GetLastRow())
                           .Intersect(clip)
                           .Intersect(destination.GetBounds());
    if (area.IsEmpty()) return false;
    alpha = ClampAlpha(alpha);
    // At full alpha, normal-with-alpha is normal, and normal copies opaque runs.
    if (mode == kModeNormalAlpha && alpha == 255) mode = kModeNormal;
    FCopyRow copy = table.functions[kind][mode];
    if (!copy) return false;
    DrawRows(copy, x, y, source, destination, mask, area, area.Width() != source.GetWidth(), alpha, colour,
             kind == kKindImage && mode == kModeNormal);
    return true;
}

bool CRenderer::DrawUnclippedWith(const STable& table, int x, int y, const CImage& source, CImage& destination,
                                  const CMask& mask, int kind, int mode, int alpha, uint32_t colour) {
    if (!CanDraw(source, destination, mask, kind, mode)) return false;
    FCopyRow copy = table.functions[kind][mode];
    if (!copy) return false;
    alpha = ClampAlpha(alpha);
    const SRect wanted(x, y + mask.GetFirstRow(), x + source.GetWidth() - 1, y + mask.GetLastRow());
    const SRect area = wanted.Intersect(destination.GetBounds());
    if (area.IsEmpty()) return false;
    // A caller that was wrong about the mask lying inside still never writes outside
    // the destination: the runs are then clipped to it.
    DrawRows(copy, x, y, source, destination, mask, area, !(area == wanted), alpha, colour,
             kind == kKindImage && mode == kModeNormal);
    return true;
}

}  // namespace Plimb
