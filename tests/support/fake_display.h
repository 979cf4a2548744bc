#pragma once
// CFakeDisplay: a display for the application tests. It never fails unless told to,
// records every video mode asked of it and counts locks, presents and transitions. The
// picture it hands out is a real 640x480 32-bit image, so a mode under test may draw
// into it like into the screen, and the test may look at what was drawn.
//
// Header only: it needs the application library, which only some test programs link.

#include <functional>
#include <string>
#include <vector>

#include "app/display_port.h"
#include "foundation/image.h"

namespace BounzelTest {

class CFakeDisplay : public Bounzel::IDisplayPort {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    CFakeDisplay() { m_picture.Clear(Norv::CColour(0, 0, 0, 255)); }

    // Recorded as "<fullscreen> <w>x<h>x<depth> <software back buffer>", 1 or 0 for flags.
    bool SetDisplay(bool fullscreen, int width, int height, int depth, bool softwareBackBuffer) override {
        calls.push_back(std::to_string(fullscreen) + " " + std::to_string(width) + "x" + std::to_string(height) +
                        "x" + std::to_string(depth) + " " + std::to_string(softwareBackBuffer));
        const bool ok = failures == 0;
        if (failures > 0) --failures;
        if (ok) full = fullscreen;
        return ok;
    }
    bool IsFullScreen() const override { return full; }
    Norv::CImage* LockDrawTarget() override {
        ++locks;
        if (lockFailures > 0) {
            --lockFailures;
            return nullptr;
        }
        return &m_picture;
    }
    void UnlockDrawTarget() override { ++unlocks; }
    void Present() override {
        ++presents;
        if (onPresent) onPresent();
    }
    bool HasTransition() const override { return false; }
    void StartTransition() override { ++transitions; }

    // The picture every lock hands out.
    Norv::CImage& GetPicture() { return m_picture; }

    std::vector<std::string> calls;
    int failures = 0;      // SetDisplay calls still to refuse
    int lockFailures = 0;  // locks still to refuse
    int locks = 0, unlocks = 0, presents = 0, transitions = 0;
    bool full = false;
    std::function<void()> onPresent;

private:
    Norv::CImage m_picture{kWidth, kHeight, Norv::BGRA_8888};
};

}  // namespace BounzelTest
