#pragma once
// Sound synthesis: oscillators, envelopes, noise and filters for the effects and the
// music, the final touches every sound gets (DC removal, click-free ends, peak level),
// and the writers: 16-bit WAV, MP3 through LAME, OGG Vorbis through libvorbisenc.

#include <cmath>
#include <cstdint>
#include <vector>

namespace AssetGen {

constexpr int kRate = 44100;
constexpr float kTau = 6.28318530718f;

inline float MidiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }
inline float DbGain(float db) { return std::pow(10.0f, db / 20.0f); }

// White noise from a seeded generator, -1..1.
class CNoise {
public:
    explicit CNoise(uint32_t seed = 1) : m_s(seed ? seed : 1) {}
    float Next() {
        m_s ^= m_s << 13; m_s ^= m_s >> 17; m_s ^= m_s << 5;
        return float(int32_t(m_s)) / 2147483648.0f;
    }

private:
    uint32_t m_s;
};

// A phase accumulator with band-limited saw and pulse (polyBLEP), sine and triangle.
class COsc {
public:
    float phase = 0;
    float Sine(float hz) { Advance(hz); return std::sin(phase * kTau); }
    float Saw(float hz);
    float Pulse(float hz, float width = 0.5f);
    float Triangle(float hz) { Advance(hz); return 4.0f * std::fabs(phase - 0.5f) - 1.0f; }

private:
    float m_dt = 0;
    void Advance(float hz) {
        m_dt = hz / float(kRate);
        phase += m_dt;
        phase -= std::floor(phase);
    }
    float Blep(float t) const;
};

// A state-variable filter (Chamberlin, two passes per sample for stability).
class CSvf {
public:
    float low = 0, band = 0, high = 0;
    // Cutoff in Hz, resonance 0 (none) .. 0.95.
    void Run(float in, float cutoff, float resonance);
    float Low(float in, float cutoff, float resonance = 0.0f) { Run(in, cutoff, resonance); return low; }
    float High(float in, float cutoff, float resonance = 0.0f) { Run(in, cutoff, resonance); return high; }
    float Band(float in, float cutoff, float resonance = 0.0f) { Run(in, cutoff, resonance); return band; }
};

// Envelope helpers over time t in seconds.
inline float Decay(float t, float time) { return t < 0 ? 0.0f : std::exp(-t / time); }
inline float AttackDecay(float t, float attack, float decay) {
    if (t < 0) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Gives every effect its final shape: removes DC, fades the first 2 ms and the last
// 10 ms so it starts and ends at silence, and scales its peak to `peakDb` (at most -1).
void FinishEffect(std::vector<float>& s, float peakDb);

// 16-bit PCM WAV, mono or interleaved stereo.
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels = 1);

}  // namespace AssetGen
