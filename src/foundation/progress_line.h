#pragma once
// A one-line progress display for a terminal: "Building assets.bz:  42%" rewritten in
// place while a long job (building an archive on first start) runs. When the output is
// not a terminal (a log collector, a pipe) it writes a plain line every tenth instead,
// so the record stays readable.

#include <cstdio>
#include <functional>

#include "foundation/string.h"

namespace Norv {

class CProgressLine {
public:
    // interactive: 1 rewrites the line in place, 0 writes a line per tenth, -1 asks the
    // output whether it is a terminal.
    explicit CProgressLine(const CString& label, std::FILE* out = stdout, int interactive = -1);
    ~CProgressLine();
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    // Shows the share done (0..1); writes only when the whole percentage changes.
    void Update(float fraction);
    // Shows 100% (when not shown yet) and ends the line; does nothing when nothing was
    // shown. Called by the destructor too.
    void Finish();

    // A callback for progress reports of the form (item name, share done).
    std::function<void(const CString&, float)> Callback() {
        return [this](const CString&, float fraction) { Update(fraction); };
    }

    int GetShownPercent() const { return m_shown; }

private:
    CString m_label;
    std::FILE* m_out;
    bool m_interactive;
    int m_shown = -1;
    bool m_finished = false;
};

}  // namespace Norv
