#pragma once
// CSplashMode: the brand's still picture at start-up, shown for a while (the start-up key
// "delay") or until a click or Escape, then replaced by the next mode (the title, made
// and started beforehand so it is ready at once). It hands over exactly once: Escape and
// the end of the time in the same frame must not queue the title twice, since the second
// Set would end the title the first one had just put up.

#include <memory>

#include "app/mode.h"
#include "foundation/image.h"
#include "scene/graphics_adapters.h"

namespace Bounzel {

class CSplashMode : public CMode {
public:
    // The picture is copied; the splash owns next until it hands it over (a splash that
    // ends without handing over ends next as well).
    CSplashMode(const Norv::CImage* picture, double duration, CMode* next);
    ~CSplashMode() override;

    void Start() override;
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    bool QuitRequest() override;

    bool HasHandedOver() const { return m_handedOver; }

private:
    void HandOver();

    Norv::CImage m_picture;
    double m_duration;
    CMode* m_next;
    double m_startTime = -1.0;
    bool m_showCursor = true;
    bool m_handedOver = false;
    std::unique_ptr<CSpriteAdapter> m_pointer;
};

}  // namespace Bounzel
