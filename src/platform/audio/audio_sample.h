#pragma once
// A sound effect held whole in memory, already in the mixer's format (signed 16-bit
// stereo at the mixer's rate), so playing it costs nothing but mixing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Bounzel {

class CAudioSample {
public:
    // The largest WAV file taken in; game effects are a few hundred kilobytes.
    static constexpr size_t kMaxFileSize = 64u << 20;

    CAudioSample() = default;
    explicit CAudioSample(std::vector<int16_t> frames) : m_frames(std::move(frames)) {}

    size_t GetFrameCount() const { return m_frames.size() / 2; }
    const int16_t* GetFrames() const { return m_frames.data(); }

    // Reads a WAV file from memory through SDL's loader and converts it once to stereo
    // 16-bit at the given rate (SDL for the sample format and channels, linear
    // interpolation for the rate). The header is checked here first, so a file SDL would
    // trip over is refused with a reason instead. A data chunk cut short by the end of
    // the file plays what is there. Nothing on failure, with the reason in error.
    static std::unique_ptr<CAudioSample> LoadWav(const uint8_t* data, size_t size, int rate,
                                                 std::string* error = nullptr);

private:
    std::vector<int16_t> m_frames;  // interleaved left, right
};

}  // namespace Bounzel
