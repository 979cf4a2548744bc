/*
 * Pulls stereo frames from a music decoder one block at a time and resamples them to the output
 * rate. Open fixes a 32.32 fixed-point step, the source rate over the output rate. Render walks
 * m_position through m_block by that step, interpolating neighbouring frames. When the next pair
 * of frames is missing, Render calls Refill, which carries the last frame over, decodes more and
 * rewinds for a loop. Restart clears the block and position, so the next Render refills from the
 * top.
 */
#include "platform/audio/audio_stream.h"

#include <cstring>

namespace Bounzel {

std::unique_ptr<CAudioStream> CAudioStream::Open(std::shared_ptr<const std::vector<uint8_t>> bytes, int outputRate) {
    if (!bytes || bytes->empty() || outputRate <= 0) return nullptr;
    std::unique_ptr<CAudioStream> stream(new CAudioStream());
    stream->m_decoder = CAudioDecoder::Open(bytes->data(), bytes->size());
    if (!stream->m_decoder) return nullptr;
    stream->m_bytes = std::move(bytes);
    stream->m_block.resize(2 * static_cast<size_t>(kBlockFrames));
    // For a 22050 Hz piece played at 44100 Hz the step is (22050 << 32) / 44100 = 0x80000000, half
    // a source frame per output frame.
    stream->m_step = (static_cast<uint64_t>(stream->m_decoder->GetRate()) << 32) / static_cast<uint64_t>(outputRate);
    // A step of 0 would never move the position, so the piece would never reach its end.
    if (stream->m_step == 0) stream->m_step = 1;
    return stream;
}

void CAudioStream::Restart() {
    // A failed rewind leaves the stream ended, so Refill returns false and Render writes nothing.
    m_ended = !m_decoder->Rewind();
    m_decodedSinceStart = false;
    // With an empty block the next Render refills at once, and no frame from before the restart is
    // carried over.
    m_blockFrames = 0;
    m_position = 0;
}

bool CAudioStream::Refill() {
    if (m_ended) return false;
    int keep = 0;
    if (m_blockFrames > 0) {
        // With 2048 frames, frame 2047 moves to index 0 and the position drops by 2047 frames:
        // 2047.5 becomes 0.5, still between the same two samples.
        m_block[0] = m_block[2 * (m_blockFrames - 1)];
        m_block[1] = m_block[2 * (m_blockFrames - 1) + 1];
        m_position -= static_cast<uint64_t>(m_blockFrames - 1) << 32;
        keep = 1;
    }
    m_blockFrames = keep;
    int n = m_decoder->Decode(m_block.data() + 2 * keep, kBlockFrames - keep);
    if (n <= 0 && m_loops != 0 && m_decodedSinceStart) {
        // The end of the piece with a loop left: start again from the top. A piece that
        // gives nothing from the top either has ended for good, looping or not.
        if (m_loops > 0) --m_loops;
        m_decodedSinceStart = false;
        if (m_decoder->Rewind()) n = m_decoder->Decode(m_block.data() + 2 * keep, kBlockFrames - keep);
    }
    if (n <= 0) {
        m_ended = true;
        return false;
    }
    m_decodedSinceStart = true;
    m_blockFrames = keep + n;
    return true;
}

int CAudioStream::Render(int16_t* out, int frames) {
    int produced = 0;
    while (produced < frames) {
        uint64_t index = m_position >> 32;
        // Interpolation needs the frame after index too, so the block must hold index + 1 before
        // anything is produced.
        if (index + 1 >= static_cast<uint64_t>(m_blockFrames)) {
            if (!Refill()) break;
            continue;
        }
        // Linear interpolation between the two frames around the position.
        int32_t frac = static_cast<int32_t>((m_position & 0xffffffffu) >> 17);  // 15 bits
        const int16_t* a = &m_block[2 * index];
        // A 16-bit difference times a 15-bit fraction fits in 32 bits; from a0 = 0 to a2 = 1000 at
        // halfway (frac 16384) this gives 500.
        int32_t l = a[0] + (((a[2] - a[0]) * frac) >> 15);
        int32_t r = a[1] + (((a[3] - a[1]) * frac) >> 15);
        out[2 * produced] = static_cast<int16_t>(l);
        out[2 * produced + 1] = static_cast<int16_t>(r);
        ++produced;
        m_position += m_step;
    }
    return produced;
}

}  // namespace Bounzel
