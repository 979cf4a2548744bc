#pragma once
// Shared by the OGG and MP3 harnesses: decode a piece from memory to its end, go back to
// the start and decode again, then play it through a stream that loops once and is
// resampled to the mixer's rate. A cap on the frames keeps long (valid) pieces fast. The
// decoding passes read a piece to its end; playing is capped far lower (0.37 s of
// output): the stream's own branches (refill, loop, end) are reached by the short pieces
// the fuzzer keeps, and longer play only repeats the resampler's per-frame arithmetic,
// which otherwise took most of each input's time without reaching new code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_stream.h"

inline void FuzzMusic(std::unique_ptr<Bounzel::CAudioDecoder> decoder, const uint8_t* data, size_t size) {
    constexpr long kCap = 1 << 20;
    constexpr long kPlayCap = 1 << 14;
    if (decoder) {
        int16_t block[2 * 1500];
        for (int pass = 0; pass < 2; ++pass) {
            long total = 0;
            int n = 0;
            while (total < kCap && (n = decoder->Decode(block, 1500)) > 0) total += n;
            if (!decoder->Rewind()) break;
        }
    }
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    if (auto stream = Bounzel::CAudioStream::Open(bytes, 44100)) {
        stream->SetLoopCount(1);
        int16_t out[2 * 1024];
        long total = 0;
        int n = 0;
        while (total < kPlayCap && (n = stream->Render(out, 1024)) > 0) total += n;
    }
}
