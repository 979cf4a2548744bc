// links: sound sound_fixtures
// Mixing and decoding speed of the audio layer. Items are audio frames; "x_realtime" is
// how many seconds of audio one second of processor time makes, and "core_percent" the
// share of one core that playing in real time costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio_fixtures.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_mixer.h"

using namespace BounzelTest;
using Bounzel::CAudioDecoder;
using Bounzel::CAudioMixer;

namespace {

constexpr int kRate = 44100;

// Ten seconds of something closer to music than a pure tone, which the encoders would
// squeeze to almost nothing: a chord that changes every half second, different on each
// side, over quiet noise.
std::vector<int16_t> Music() {
    std::vector<int16_t> out(2 * 10 * kRate);
    uint32_t noise = 12345;
    for (size_t i = 0; i < out.size() / 2; ++i) {
        double t = static_cast<double>(i) / kRate;
        double root = 110.0 * (1 + (i / (kRate / 2)) % 5);
        double l = std::sin(2 * M_PI * root * t) + 0.5 * std::sin(2 * M_PI * root * 1.5 * t);
        double r = std::sin(2 * M_PI * root * 1.25 * t) + 0.5 * std::sin(2 * M_PI * root * 2.01 * t);
        noise = noise * 1664525u + 1013904223u;
        double n = (static_cast<int32_t>(noise) / 2147483648.0) * 0.05;
        out[2 * i] = static_cast<int16_t>(8000 * (l + n));
        out[2 * i + 1] = static_cast<int16_t>(8000 * (r + n));
    }
    return out;
}

const std::vector<uint8_t>& Ogg() {
    static auto bytes = MakeOgg(Music(), kRate, 2);
    return bytes;
}
const std::vector<uint8_t>& Mp3() {
    static auto bytes = MakeMp3(Music(), kRate, 2);
    return bytes;
}

void Report(benchmark::State& state, int64_t frames) {
    state.SetItemsProcessed(frames);
    double seconds = static_cast<double>(frames) / kRate;
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["core_percent"] =
        benchmark::Counter(seconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The busiest moment of the game: 28 effects and 4 pieces of music (two OGG, two MP3,
// all decoding as they play, as during a cross-fade) on 32 voices, panned and at
// different volumes.
void BM_Mix32Voices(benchmark::State& state) {
    CAudioMixer mixer(kRate, 32);
    std::vector<uint32_t> samples;
    for (int i = 0; i < 4; ++i) {
        auto tone = Tone(300 + 100 * i, 2.0, kRate, 2);
        samples.push_back(mixer.AddSample(std::make_unique<Bounzel::CAudioSample>(std::move(tone))));
    }
    std::vector<int> effects;
    auto startEffect = [&](int i) {
        int channel = mixer.PlaySample(samples[i % samples.size()], true);
        mixer.SetVolume(channel, 100 + 5 * i);
        mixer.SetPan(channel, (i * 37) % 256);
        mixer.SetPaused(channel, false);
        return channel;
    };
    for (int i = 0; i < 28; ++i) effects.push_back(startEffect(i));
    for (int i = 0; i < 4; ++i) {
        const auto& bytes = i % 2 ? Mp3() : Ogg();
        uint32_t stream = mixer.OpenStream(std::make_shared<const std::vector<uint8_t>>(bytes), true);
        int channel = mixer.PlayStream(stream, false);
        mixer.SetVolume(channel, 178);
    }
    std::vector<int16_t> out(2 * 1024);
    int64_t frames = 0;
    for (auto _ : state) {
        mixer.Mix(out.data(), 1024);
        frames += 1024;
        // Effects that ended start again, so all 32 voices stay busy.
        for (int i = 0; i < 28; ++i)
            if (!mixer.IsPlaying(effects[i])) effects[i] = startEffect(i);
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, frames);
}
BENCHMARK(BM_Mix32Voices);

void Decode(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    int64_t frames = 0;
    std::vector<int16_t> out(2 * 4096);
    for (auto _ : state) {
        auto decoder = CAudioDecoder::Open(bytes.data(), bytes.size());
        int n = 0;
        while ((n = decoder->Decode(out.data(), 4096)) > 0) frames += n;
    }
    Report(state, frames);
}

void BM_DecodeOgg(benchmark::State& state) { Decode(state, Ogg()); }
BENCHMARK(BM_DecodeOgg)->Unit(benchmark::kMillisecond);

void BM_DecodeMp3(benchmark::State& state) { Decode(state, Mp3()); }
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond);

}  // namespace
