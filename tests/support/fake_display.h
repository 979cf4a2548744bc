#pragma once
// CFakeDisplay: a display for the application tests. It never fails unless told to,
// records every video mode and window change asked of it and counts locks, presents and
// transitions. The picture it hands out is a real 640x480 32-bit image, so a mode under
// test may draw into it like into the screen, and the test may look at what was drawn.
//
// Told to, it reports double-buffered software back buffers, so the main loop takes the
// render-thread path: two pictures, the one Present does not read handed out by
// LockFrontBuffer, swapped by every Present. An installed transition is kept, started
// and rendered by Present until it says it has finished, as the real display does. The
// display belongs to the main thread: a call from any other thread is counted.
//
// Header only: it needs the application library, which only some test programs link.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/display_port.h"
#include "graphics/display_layout.h"
#include "foundation/image.h"

namespace BounzelTest {

class CFakeDisplay : public Bounzel::IDisplayPort {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    CFakeDisplay() {
        m_pictures[0].Clear(Norv::CColour(0, 0, 0, 255));
        m_pictures[1].Clear(Norv::CColour(0, 0, 0, 255));
    }

    // Recorded as "<fullscreen> <w>x<h>x<depth> <software back buffer>", 1 or 0 for flags.
    bool SetDisplay(bool fullscreen, int width, int height, int depth, bool softwareBackBuffer) override {
        NoteThread();
        calls.push_back(std::to_string(fullscreen) + " " + std::to_string(width) + "x" + std::to_string(height) +
                        "x" + std::to_string(depth) + " " + std::to_string(softwareBackBuffer));
        const bool ok = failures == 0;
        if (failures > 0) --failures;
        if (ok) full = fullscreen;
        return ok;
    }
    bool IsFullScreen() const override { return full; }
    Norv::CImage* LockDrawTarget() override { return LockPicture(DrawIndex()); }
    void UnlockDrawTarget() override {
        NoteThread();
        ++unlocks;
    }
    void Present() override {
        NoteThread();
        ++presents;
        if (m_transition && m_transition->IsActive()) {
            ++transitionFrames;
            if (!m_transition->Render(m_pictures[DrawIndex()], m_shown)) {
                m_transition.reset();
                ++transitionsEnded;
            }
        }
        if (doubleBuffered) m_backIndex ^= 1;
        if (onPresent) onPresent();
    }
    bool HasTransition() const override {
        NoteThread();
        return m_transition != nullptr;
    }
    void StartTransition() override {
        NoteThread();
        ++transitions;
        if (m_transition && !m_transition->IsActive()) m_transition->Start();
    }
    void SetTransition(std::unique_ptr<Bounzel::CScreenTransition> transition) override {
        NoteThread();
        ++transitionsInstalled;
        m_transition = std::move(transition);
    }

    // Recorded in order as "caption <text>", "cursor 1|0", "grab 1|0", "warp <x>,<y>".
    void SetCaption(const char* caption) override {
        NoteThread();
        window.push_back(std::string("caption ") + caption);
    }
    void ShowSystemCursor(bool show) override {
        NoteThread();
        window.push_back(std::string("cursor ") + (show ? "1" : "0"));
    }
    void GrabInput(bool grab) override {
        NoteThread();
        window.push_back(std::string("grab ") + (grab ? "1" : "0"));
    }
    void WarpPointer(int x, int y) override {
        NoteThread();
        window.push_back("warp " + std::to_string(x) + "," + std::to_string(y));
    }

    // The factor asked for is kept; the pointer is mapped through the layout the test sets.
    void SetScaleKey(int key) override {
        NoteThread();
        scaleKey = key;
    }
    void WindowToPicture(int& x, int& y) const override {
        NoteThread();
        ++mappings;
        layout.WindowToPicture(x, y);
    }

    bool IsDoubleBuffered() const override { return doubleBuffered; }
    bool IsSoftwareBackBuffer() const override { return doubleBuffered; }
    Norv::CImage* LockFrontBuffer() override { return LockPicture(DrawIndex() ^ 1); }
    void UnlockFrontBuffer() override {
        NoteThread();
        ++unlocks;
    }

    // The picture the next frame is drawn into on the main thread (the only one unless
    // double buffered).
    Norv::CImage& GetPicture() { return m_pictures[DrawIndex()]; }
    Bounzel::CScreenTransition* GetTransition() const { return m_transition.get(); }
    // The picture the transition rendered last.
    const Norv::CImage& GetShown() const { return m_shown; }

    std::vector<std::string> calls;
    std::vector<std::string> window;
    int failures = 0;      // SetDisplay calls still to refuse
    int lockFailures = 0;  // locks still to refuse
    int locks = 0, unlocks = 0, presents = 0, transitions = 0;
    int transitionsInstalled = 0, transitionFrames = 0, transitionsEnded = 0;
    bool full = false;
    bool doubleBuffered = false;
    int scaleKey = -1;
    Bounzel::SDisplayLayout layout;
    mutable int mappings = 0;
    std::function<void()> onPresent;
    // Calls that came from a thread other than the one that made the display.
    mutable std::atomic<int> callsOffMainThread{0};

private:
    Norv::CImage* LockPicture(int index) {
        NoteThread();
        ++locks;
        if (lockFailures > 0) {
            --lockFailures;
            return nullptr;
        }
        return &m_pictures[index];
    }
    int DrawIndex() const { return doubleBuffered && m_backIndex == 0 ? 1 : 0; }
    void NoteThread() const {
        if (std::this_thread::get_id() != m_mainThread) ++callsOffMainThread;
    }

    const std::thread::id m_mainThread = std::this_thread::get_id();
    Norv::CImage m_pictures[2] = {{kWidth, kHeight, Norv::BGRA_8888}, {kWidth, kHeight, Norv::BGRA_8888}};
    Norv::CImage m_shown{kWidth, kHeight, Norv::BGRA_8888};
    std::unique_ptr<Bounzel::CScreenTransition> m_transition;
    int m_backIndex = 0;
};

}  // namespace BounzelTest
