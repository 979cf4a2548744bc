#pragma once
// A piece of music playing from memory: a decoder pulled a little at a time, looped as
// often as asked, and resampled to the mixer's rate.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_decoder.h"

namespace Bounzel {

class CAudioStream {
public:
    // Loop count: -1 repeats for ever, 0 plays once, n plays n more times.
    static constexpr int kLoopForever = -1;

    // The stream keeps the bytes alive for as long as it (or a voice still fading it out)
    // needs them. Nothing when the bytes are no music this layer can decode.
    static std::unique_ptr<CAudioStream> Open(std::shared_ptr<const std::vector<uint8_t>> bytes, int outputRate);

    void SetLoopCount(int count) { m_loops = count; }
    int GetLoopCount() const { return m_loops; }
    // Goes back to the start of the piece.
    void Restart();

    // Writes up to frames stereo frames at the output rate; fewer (possibly 0) once the
    // piece has ended and no loop is left.
    int Render(int16_t* out, int frames);
    bool HasEnded() const { return m_ended; }
    CAudioDecoder::EKind GetKind() const { return m_decoder->GetKind(); }
    int GetSourceRate() const { return m_decoder->GetRate(); }

private:
    CAudioStream() = default;
    // Refills the decoded block, keeping its last frame as the new first so the
    // interpolation runs across the join of two blocks; false at the end of the piece.
    bool Refill();

    static constexpr int kBlockFrames = 2048;

    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
    std::unique_ptr<CAudioDecoder> m_decoder;
    int m_loops = 0;
    bool m_ended = false;
    bool m_decodedSinceStart = false;
    // Decoded stereo frames at the source rate; m_position is a 32.32 fixed-point index.
    std::vector<int16_t> m_block;
    int m_blockFrames = 0;
    uint64_t m_position = 0;
    uint64_t m_step = 0;
};

}  // namespace Bounzel
