#pragma once
// The mixing core of the audio layer: loaded samples, open streams and a fixed set of
// voices, mixed into signed 16-bit stereo. It needs no audio device: the device's
// callback calls Mix, and so can a test or a benchmark that wants to read the result.
//
// Everything here may be called from the game's thread while the device's thread mixes;
// one lock guards all of it. Handles are plain numbers so a stale one (a sample already
// freed, a channel whose sound ended and was replaced) is recognised and ignored.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_sample.h"
#include "platform/audio/audio_stream.h"

namespace Bounzel {

class CAudioMixer {
public:
    static constexpr int kMaxVoices = 1024;
    static constexpr int kMinRate = 8000;
    static constexpr int kMaxRate = 192000;
    // Starts, stops, pauses and volume changes move the gain over this many frames
    // (1.5 ms at 44100 Hz) so that none of them clicks.
    static constexpr int kRampFrames = 64;

    // The rate and voice count are limited to kMinRate..kMaxRate and 1..kMaxVoices.
    CAudioMixer(int rate, int voices);
    ~CAudioMixer();
    CAudioMixer(const CAudioMixer&) = delete;
    CAudioMixer& operator=(const CAudioMixer&) = delete;

    int GetRate() const { return m_rate; }
    int GetVoiceCount() const { return static_cast<int>(m_voices.size()); }

    // ------------------------------------------------------------------ samples
    // Samples and streams are numbered from 1; 0 is "none".
    uint32_t AddSample(std::unique_ptr<CAudioSample> sample);
    uint32_t LoadWav(const uint8_t* data, size_t size, std::string* error = nullptr);
    // A voice still playing the sample fades out and stops.
    void FreeSample(uint32_t sample);
    size_t GetSampleFrames(uint32_t sample);
    // Starts the sample on a free voice, paused when asked; the channel, or -1 when the
    // sample is unknown or every voice is busy.
    int PlaySample(uint32_t sample, bool paused);

    // ------------------------------------------------------------------ streams
    // A piece of music from memory (OGG or MP3), played once or, with loop, for ever;
    // 0 when the bytes are no music this layer can decode.
    uint32_t OpenStream(std::shared_ptr<const std::vector<uint8_t>> bytes, bool loop);
    bool SetStreamLoopCount(uint32_t stream, int count);
    // Plays the stream from its start on a free voice, or on the voice of the longest
    // playing effect when none is free; the channel or -1.
    int PlayStream(uint32_t stream, bool paused);
    void StopStream(uint32_t stream);
    void CloseStream(uint32_t stream);

    // ------------------------------------------------------------------ channels
    // Volume 0..255; pan 0 (left) .. 255 (right), 127 and 128 both near the centre.
    // Out-of-range values are limited. False for a stale or unknown channel.
    bool SetVolume(int channel, int volume);
    bool SetPan(int channel, int pan);
    bool SetPaused(int channel, bool paused);
    bool Stop(int channel);
    // -1 for a stale channel.
    int GetVolume(int channel);
    int GetPan(int channel);
    bool IsPaused(int channel);
    // True while the channel's sound runs (paused or not) and has not been stopped.
    bool IsPlaying(int channel);
    int GetActiveVoiceCount();

    // Mixes frames stereo frames into out (2 x frames values), overwriting it.
    void Mix(int16_t* out, int frames);

    // The gains of a voice at a pan, as the mix applies them (a linear balance): the near
    // side stays at full level and the far side falls linearly to silence at the edge.
    static void PanGains(int pan, float& left, float& right);

private:
    struct SVoice {
        bool active = false;
        uint32_t serial = 0;
        std::shared_ptr<const CAudioSample> sample;
        size_t position = 0;
        std::shared_ptr<CAudioStream> stream;
        uint32_t streamId = 0;
        int volume = 255;
        int pan = 128;
        bool paused = true;
        bool stopping = false;
        float gainLeft = 0.0f, gainRight = 0.0f;
        float targetLeft = 0.0f, targetRight = 0.0f;
        float stepLeft = 0.0f, stepRight = 0.0f;
        int rampLeft = 0;
    };
    struct SStreamEntry {
        std::shared_ptr<CAudioStream> stream;
        int channel = -1;
        bool played = false;
    };

    SVoice* FindVoice(int channel);
    int StartVoice(std::shared_ptr<const CAudioSample> sample, std::shared_ptr<CAudioStream> stream,
                   uint32_t streamId, bool paused);
    void Release(SVoice& voice);
    void MixVoice(SVoice& voice, float* accumulator, int frames);

    static constexpr int kIndexBits = 10;  // kMaxVoices = 1 << kIndexBits
    static constexpr int kChunkFrames = 1024;

    std::mutex m_lock;
    int m_rate;
    std::vector<SVoice> m_voices;
    uint32_t m_nextSerial = 1;
    std::unordered_map<uint32_t, std::shared_ptr<const CAudioSample>> m_samples;
    std::unordered_map<uint32_t, SStreamEntry> m_streams;
    std::vector<float> m_accumulator;
    std::vector<int16_t> m_scratch;
};

}  // namespace Bounzel
