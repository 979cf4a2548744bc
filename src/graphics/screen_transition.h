#pragma once
// Screen transitions: when the game changes screens, the last picture of the old screen
// is blended into the live frames of the new one. The display owns the installed
// transition and passes every presented frame through Render while it is active.

#include <functional>
#include <memory>

#include "foundation/image.h"

namespace Bounzel {

class CScreenTransition {
public:
    virtual ~CScreenTransition() = default;
    // Marks the transition active; the display starts it once the new screen is ready.
    virtual void Start() = 0;
    // Writes the picture to show into the target, given the new frame in the source.
    // False when the transition has finished and may be destroyed.
    virtual bool Render(const Norv::CImage& source, Norv::CImage& target) = 0;
    virtual bool IsActive() const = 0;
};

// The plainest transition: the new frame shows at once and it ends after one frame.
class CCrossFade : public CScreenTransition {
public:
    CCrossFade(Norv::CImage* snapshot, bool owns);
    ~CCrossFade() override;

    void Start() override { m_active = true; }
    bool Render(const Norv::CImage& source, Norv::CImage& target) override;
    bool IsActive() const override { return m_active; }
    const Norv::CImage* GetSnapshot() const { return m_snapshot; }

protected:
    Norv::CImage* m_snapshot = nullptr;
    bool m_owns = false;
    bool m_active = false;
};

// Blends the old screen out and the new one in over 0.6 seconds of the game clock, row by
// row with the blitter's MixRow.
class CBlendFade : public CCrossFade {
public:
    static constexpr double kLength = 0.6;
    using FClock = std::function<double()>;
    using FStarted = std::function<void()>;

    // clock: the game clock's time in seconds. started: called by Start (the "fade" sound).
    CBlendFade(Norv::CImage* snapshot, bool owns, FClock clock, FStarted started = nullptr);

    void Start() override;
    bool Render(const Norv::CImage& source, Norv::CImage& target) override;
    double GetStartTime() const { return m_startTime; }

private:
    FClock m_clock;
    FStarted m_started;
    double m_startTime = 0.0;
};

}  // namespace Bounzel
