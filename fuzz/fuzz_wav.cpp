// links: audio
// Sound effects are WAV files from disk (or an archive). Any bytes must load or be
// refused without reading outside the buffer, at the usual rate and at one that needs
// SDL's uneven rate converter.
#include <cstddef>
#include <cstdint>

#include "platform/audio/audio_sample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int rate : {44100, 32000}) {
        auto sample = Bounzel::CAudioSample::LoadWav(data, size, rate);
        if (sample && sample->GetFrameCount()) {
            // Touch the last frame: the converted data must be as long as it says.
            volatile int16_t last = sample->GetFrames()[2 * sample->GetFrameCount() - 1];
            (void)last;
        }
    }
    return 0;
}
