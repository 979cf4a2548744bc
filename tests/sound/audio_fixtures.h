#pragma once
// Sound files made on the spot for the tests: a tone as 16-bit samples, written as a WAV,
// encoded as OGG Vorbis (libvorbisenc) or as MP3 (LAME).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace BounzelTest {

// A sine tone of the given frequency and peak, interleaved over channels (all alike).
std::vector<int16_t> Tone(double frequency, double seconds, int rate, int channels, int peak = 12000);

// A RIFF WAVE file around PCM samples (16-bit, or 8-bit when bits is 8).
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int rate, int channels, int bits = 16);
std::vector<uint8_t> MakeOgg(const std::vector<int16_t>& samples, int rate, int channels);
std::vector<uint8_t> MakeMp3(const std::vector<int16_t>& samples, int rate, int channels);

// Counts sign changes of one channel of interleaved stereo, a cheap frequency check.
int ZeroCrossings(const std::vector<int16_t>& stereo, int channel);
// Root mean square of one channel of interleaved stereo.
double Rms(const std::vector<int16_t>& stereo, int channel, size_t from = 0, size_t to = SIZE_MAX);

}  // namespace BounzelTest
