#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Bounzel {

namespace {

// Numbers are unique across every mixer of the process, so a handle kept past a restart
// of the audio layer can never name something new.
std::atomic<uint32_t> g_nextId{1};
uint32_t NextId() {
    uint32_t id = g_nextId.fetch_add(1);
    return id ? id : g_nextId.fetch_add(1);
}

}  // namespace

CAudioMixer::CAudioMixer(int rate, int voices)
    : m_rate(std::clamp(rate, kMinRate, kMaxRate)),
      m_voices(static_cast<size_t>(std::clamp(voices, 1, kMaxVoices))),
      m_accumulator(2 * kChunkFrames),
      m_scratch(2 * kChunkFrames) {}

CAudioMixer::~CAudioMixer() = default;

void CAudioMixer::PanGains(int pan, float& left, float& right) {
    pan = std::clamp(pan, 0, 255);
    // 127 and 128 are both the centre (255 has no middle value), at full level on both
    // sides, so an effect played without a pan is exactly as loud as its file.
    left = pan <= 128 ? 1.0f : static_cast<float>(255 - pan) / 127.0f;
    right = pan >= 127 ? 1.0f : static_cast<float>(pan) / 127.0f;
}

// ---------------------------------------------------------------------------- samples

uint32_t CAudioMixer::AddSample(std::unique_ptr<CAudioSample> sample) {
    if (!sample) return 0;
    uint32_t id = NextId();
    std::lock_guard<std::mutex> hold(m_lock);
    m_samples.emplace(id, std::shared_ptr<const CAudioSample>(std::move(sample)));
    return id;
}

uint32_t CAudioMixer::LoadWav(const uint8_t* data, size_t size, std::string* error) {
    return AddSample(CAudioSample::LoadWav(data, size, m_rate, error));
}

void CAudioMixer::FreeSample(uint32_t sample) {
    std::shared_ptr<const CAudioSample> doomed;
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_samples.find(sample);
    if (it == m_samples.end()) return;
    doomed = std::move(it->second);
    m_samples.erase(it);
    // The voices keep their own reference until they have faded out.
    for (SVoice& v : m_voices)
        if (v.active && v.sample == doomed) v.stopping = true;
}

size_t CAudioMixer::GetSampleFrames(uint32_t sample) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_samples.find(sample);
    return it == m_samples.end() ? 0 : it->second->GetFrameCount();
}

int CAudioMixer::PlaySample(uint32_t sample, bool paused) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_samples.find(sample);
    if (it == m_samples.end()) return -1;
    return StartVoice(it->second, nullptr, 0, paused);
}

// ---------------------------------------------------------------------------- streams

uint32_t CAudioMixer::OpenStream(std::shared_ptr<const std::vector<uint8_t>> bytes, bool loop) {
    // Opening reads the headers and the first frame; that happens outside the lock so
    // the device never waits for it.
    std::unique_ptr<CAudioStream> stream = CAudioStream::Open(std::move(bytes), m_rate);
    if (!stream) return 0;
    stream->SetLoopCount(loop ? CAudioStream::kLoopForever : 0);
    uint32_t id = NextId();
    std::lock_guard<std::mutex> hold(m_lock);
    m_streams.emplace(id, SStreamEntry{std::shared_ptr<CAudioStream>(std::move(stream)), -1, false});
    return id;
}

bool CAudioMixer::SetStreamLoopCount(uint32_t stream, int count) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_streams.find(stream);
    if (it == m_streams.end()) return false;
    it->second.stream->SetLoopCount(count < 0 ? CAudioStream::kLoopForever : count);
    return true;
}

int CAudioMixer::PlayStream(uint32_t stream, bool paused) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_streams.find(stream);
    if (it == m_streams.end()) return -1;
    SStreamEntry& entry = it->second;
    // One stream plays on one voice: playing it again cuts the old voice off at once
    // (it shares the decoder) and starts from the top.
    if (SVoice* old = FindVoice(entry.channel)) Release(*old);
    if (entry.played) entry.stream->Restart();
    entry.played = true;
    entry.channel = StartVoice(nullptr, entry.stream, stream, paused);
    return entry.channel;
}

void CAudioMixer::StopStream(uint32_t stream) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_streams.find(stream);
    if (it == m_streams.end()) return;
    if (SVoice* v = FindVoice(it->second.channel)) v->stopping = true;
    it->second.channel = -1;
}

void CAudioMixer::CloseStream(uint32_t stream) {
    std::shared_ptr<CAudioStream> doomed;
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_streams.find(stream);
    if (it == m_streams.end()) return;
    if (SVoice* v = FindVoice(it->second.channel)) v->stopping = true;
    doomed = std::move(it->second.stream);
    m_streams.erase(it);
}

// ---------------------------------------------------------------------------- channels

CAudioMixer::SVoice* CAudioMixer::FindVoice(int channel) {
    if (channel < 0) return nullptr;
    size_t index = static_cast<size_t>(channel) & ((1u << kIndexBits) - 1);
    uint32_t serial = static_cast<uint32_t>(channel) >> kIndexBits;
    if (index >= m_voices.size()) return nullptr;
    SVoice& v = m_voices[index];
    return v.active && v.serial == serial ? &v : nullptr;
}

int CAudioMixer::StartVoice(std::shared_ptr<const CAudioSample> sample, std::shared_ptr<CAudioStream> stream,
                            uint32_t streamId, bool paused) {
    for (size_t i = 0; i < m_voices.size(); ++i) {
        SVoice& v = m_voices[i];
        if (v.active) continue;
        v = SVoice();
        v.active = true;
        v.serial = m_nextSerial;
        // Serials fit in the channel number above the index bits and stay positive.
        m_nextSerial = (m_nextSerial + 1) & ((1u << (31 - kIndexBits)) - 1);
        if (m_nextSerial == 0) m_nextSerial = 1;
        v.sample = std::move(sample);
        v.stream = std::move(stream);
        v.streamId = streamId;
        v.paused = paused;
        return static_cast<int>((v.serial << kIndexBits) | i);
    }
    // Every voice busy. An effect that finds no voice is simply not heard, but music is
    // not to be lost for the length of a piece: it takes the voice of the effect that has
    // played longest.
    if (stream) {
        SVoice* oldest = nullptr;
        for (SVoice& v : m_voices)
            if (v.sample && (!oldest || v.position > oldest->position)) oldest = &v;
        if (oldest) {
            Release(*oldest);
            return StartVoice(nullptr, std::move(stream), streamId, paused);
        }
    }
    return -1;
}

void CAudioMixer::Release(SVoice& voice) {
    voice.active = false;
    voice.sample.reset();
    voice.stream.reset();
}

bool CAudioMixer::SetVolume(int channel, int volume) {
    std::lock_guard<std::mutex> hold(m_lock);
    SVoice* v = FindVoice(channel);
    if (!v) return false;
    v->volume = std::clamp(volume, 0, 255);
    return true;
}

bool CAudioMixer::SetPan(int channel, int pan) {
    std::lock_guard<std::mutex> hold(m_lock);
    SVoice* v = FindVoice(channel);
    if (!v) return false;
    v->pan = std::clamp(pan, 0, 255);
    return true;
}

bool CAudioMixer::SetPaused(int channel, bool paused) {
    std::lock_guard<std::mutex> hold(m_lock);
    SVoice* v = FindVoice(channel);
    if (!v) return false;
    v->paused = paused;
    return true;
}

bool CAudioMixer::Stop(int channel) {
    std::lock_guard<std::mutex> hold(m_lock);
    SVoice* v = FindVoice(channel);
    if (!v || v->stopping) return false;
    v->stopping = true;
    return true;
}

int CAudioMixer::GetVolume(int channel) {
    std::lock_guard<std::mutex> hold(m_lock);
    SVoice* v = FindVoice(channel);
    return v ? v->volume : -1;
}

int CAudioMixer::GetPan(int channel) {
    std::lock_guard<std::mutex> hold(m_lock);
    SVoice* v = FindVoice(channel);
    return v ? v->pan : -1;
}

bool CAudioMixer::IsPaused(int channel) {
    std::lock_guard<std::mutex> hold(m_lock);
    SVoice* v = FindVoice(channel);
    return v && v->paused;
}

bool CAudioMixer::IsPlaying(int channel) {
    std::lock_guard<std::mutex> hold(m_lock);
    SVoice* v = FindVoice(channel);
    return v && !v->stopping;
}

int CAudioMixer::GetActiveVoiceCount() {
    std::lock_guard<std::mutex> hold(m_lock);
    int n = 0;
    for (const SVoice& v : m_voices) n += v.active ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------- mixing

void CAudioMixer::MixVoice(SVoice& v, float* acc, int frames) {
    float wantLeft = 0.0f, wantRight = 0.0f;
    if (!v.paused && !v.stopping) {
        PanGains(v.pan, wantLeft, wantRight);
        float g = static_cast<float>(v.volume) / 255.0f;
        wantLeft *= g;
        wantRight *= g;
    }
    if (wantLeft != v.targetLeft || wantRight != v.targetRight) {
        v.targetLeft = wantLeft;
        v.targetRight = wantRight;
        v.stepLeft = (wantLeft - v.gainLeft) / kRampFrames;
        v.stepRight = (wantRight - v.gainRight) / kRampFrames;
        v.rampLeft = kRampFrames;
    }
    const bool silencing = v.paused || v.stopping;
    if (silencing && v.rampLeft == 0) {
        // Faded right out: a stopped voice is done, a paused one holds its place.
        if (v.stopping) Release(v);
        return;
    }
    // While fading towards a pause or a stop the sound moves on only as far as the fade
    // lasts, so a paused sound resumes where it fell silent.
    const int want = silencing ? std::min(frames, v.rampLeft) : frames;

    const int16_t* src = nullptr;
    int n = 0;
    if (v.sample) {
        size_t left = v.sample->GetFrameCount() - std::min(v.position, v.sample->GetFrameCount());
        n = static_cast<int>(std::min<size_t>(left, static_cast<size_t>(want)));
        src = v.sample->GetFrames() + 2 * v.position;
        v.position += static_cast<size_t>(n);
    } else if (v.stream) {
        n = v.stream->Render(m_scratch.data(), want);
        src = m_scratch.data();
    }

    int i = 0;
    for (; i < n && v.rampLeft > 0; ++i) {
        v.gainLeft += v.stepLeft;
        v.gainRight += v.stepRight;
        if (--v.rampLeft == 0) {
            v.gainLeft = v.targetLeft;
            v.gainRight = v.targetRight;
        }
        acc[2 * i] += src[2 * i] * v.gainLeft;
        acc[2 * i + 1] += src[2 * i + 1] * v.gainRight;
    }
    const float gl = v.gainLeft, gr = v.gainRight;
    if (gl != 0.0f || gr != 0.0f) {
        for (; i < n; ++i) {
            acc[2 * i] += src[2 * i] * gl;
            acc[2 * i + 1] += src[2 * i + 1] * gr;
        }
    }
    // The sound ran out (or its data broke off), or a stop has faded out: the voice is
    // free again.
    if (n < want || (v.stopping && v.rampLeft == 0)) Release(v);
}

void CAudioMixer::Mix(int16_t* out, int frames) {
    std::lock_guard<std::mutex> hold(m_lock);
    while (frames > 0) {
        int n = std::min(frames, kChunkFrames);
        float* acc = m_accumulator.data();
        std::fill(acc, acc + 2 * n, 0.0f);
        for (SVoice& v : m_voices)
            if (v.active) MixVoice(v, acc, n);
        // Saturate rather than wrap: a loud moment clips instead of cracking.
        for (int i = 0; i < 2 * n; ++i) {
            float s = acc[i];
            out[i] = static_cast<int16_t>(s >= 32767.0f ? 32767 : s <= -32768.0f ? -32768 : std::lrintf(s));
        }
        out += 2 * n;
        frames -= n;
    }
}

}  // namespace Bounzel
