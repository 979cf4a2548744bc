/*
 * Runs the process-wide sound state. StartSound checks the rate and channel count, opens the audio
 * system, and installs file callbacks that treat each passed "name" as an already-open CFile. It
 * then reads the two volumes, and StopSound closes the system and drops it. CSound holds a sample
 * handle from the audio system and plays it through the mixer at the effect volume. Each CSound
 * call first looks the audio system or mixer up in the shared state and does nothing when it is
 * absent. So StartSound must come before any sample loads, and a sample freed after StopSound is
 * only cleared.
 */
#include "sound/sound.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/output_stream.h"

namespace Bounzel {

namespace {

constexpr int kDefaultRate = 44100;
constexpr int kDefaultChannels = 32;

// The audio layer never opens files by name: the game opens the file itself (on any
// drive, archives included) and passes the file object's address where a name goes.
// Whichever thread calls these, they touch nothing but the file object they are handed.
void* FileOpen(const void* name) { return const_cast<void*>(name); }
void FileClose(void* handle) { static_cast<Norv::CFile*>(handle)->Close(); }
int FileRead(void* buffer, int size, void* handle) {
    // A request of zero or fewer bytes reads nothing and returns 0 without touching the file.
    if (size <= 0) return 0;
    auto* file = static_cast<Norv::CFile*>(handle);
    // Returns the bytes actually read, or 0 when the read fails.
    return file->Read(buffer, static_cast<uint32_t>(size)) ? static_cast<int>(file->GetLastRead()) : 0;
}
int FileSeek(void* handle, int position, int mode) {
    // Modes 0, 1 and 2 map to set, current and end. Any other mode returns 1, as does a failed
    // seek; 0 means success.
    static const int origins[] = {Norv::kSeekSet, Norv::kSeekCur, Norv::kSeekEnd};
    if (mode < 0 || mode > 2) return 1;
    return static_cast<Norv::CFile*>(handle)->Seek(position, origins[mode]) ? 0 : 1;
}
int FileTell(void* handle) { return static_cast<int>(static_cast<Norv::CFile*>(handle)->Tell()); }

}  // namespace

CSoundState& GetSoundState() {
    static CSoundState state;
    return state;
}

bool StartSound(const Norv::CConfig& startup, const Norv::CConfig& user, CAudioSystem::EOutput output) {
    CSoundState& state = GetSoundState();
    // A second start while sound is running keeps the existing system and reports success.
    if (state.m_audio) return true;
    if (user.GetBool("disablesound")) {
        Norv::LogLine("Sound disabled");
        return false;
    }
    int rate = startup.GetInt("sound.rate", kDefaultRate);
    int channels = startup.GetInt("sound.channels", kDefaultChannels);
    // Out-of-range values fall back to the defaults with a log line instead of failing the start.
    if (rate < CAudioMixer::kMinRate || rate > CAudioMixer::kMaxRate) {
        Norv::LogLine(Norv::CString::Formatted("Sound rate %d is out of range, using %d", rate, kDefaultRate).View());
        rate = kDefaultRate;
    }
    if (channels < 1 || channels > CAudioMixer::kMaxVoices) {
        Norv::LogLine(Norv::CString::Formatted("Sound channel count %d is out of range, using %d", channels,
                                               kDefaultChannels).View());
        channels = kDefaultChannels;
    }
    auto audio = std::make_unique<CAudioSystem>();
    std::string error;
    // The system moves into the shared state only after Init succeeds, so a failed start leaves
    // sound off and the local unique_ptr frees it.
    if (!audio->Init(rate, channels, output, &error)) {
        Norv::LogLine("Failed to start sound");
        if (!error.empty()) Norv::VerboseLogLine(error);
        return false;
    }
    Norv::LogLine("Sound started");
    SAudioFileCallbacks callbacks;
    callbacks.open = FileOpen;
    callbacks.close = FileClose;
    callbacks.read = FileRead;
    callbacks.seek = FileSeek;
    callbacks.tell = FileTell;
    // The callbacks go in before the system is published, so they are in place before any CSound
    // can load through it.
    audio->SetFileCallbacks(callbacks);
    state.m_audio = std::move(audio);
    state.m_effectVolume = user.GetFloat("sound.fx.volume", 1.0f);
    state.m_musicVolume = user.GetFloat("sound.music.volume", 0.7f);
    return true;
}

void StopSound() {
    CSoundState& state = GetSoundState();
    if (!state.m_audio) return;
    state.m_audio->Close();
    state.m_audio.reset();
}

int ChannelVolume(float volume) {
    // Single precision on purpose: 0.7 x 255 is 178.5 in floats and must round to 178.
    float v = volume * 255.0f;
    // NaN is caught first because every comparison with it is false. For example, a volume of 1.2
    // gives 306, which is clamped to 255.
    if (std::isnan(v)) return 0;
    v = std::clamp(v, 0.0f, 255.0f);
    return static_cast<int>(std::nearbyint(v));
}

int ChannelPan(float pan) {
    // For example, pan -1 gives 0, pan 0 gives 127.5 truncated to 127, and pan 1 gives 255; pan 2
    // would give 382.5, clamped to 255.
    double p = (static_cast<double>(pan) + 1.0) * 127.5;
    if (std::isnan(p)) return 127;
    return static_cast<int>(std::clamp(p, 0.0, 255.0));
}

// ---------------------------------------------------------------------------- CSound

CSound::~CSound() { Free(); }

void CSound::Free() {
    // The sample is handed back only while a mixer exists; after StopSound the handle is just
    // cleared.
    if (m_sample)
        if (CAudioMixer* mixer = GetSoundState().GetMixer()) mixer->FreeSample(m_sample);
    m_sample = 0;
}

bool CSound::Load(Norv::CFile& file) {
    // Any earlier sample is freed first, so a failed load leaves the effect empty.
    Free();
    CAudioSystem* audio = GetSoundState().GetAudio();
    if (!audio) return false;
    std::string error;
    m_sample = audio->LoadSample(&file, &error);
    if (!m_sample) {
        Norv::LogLine(Norv::CString::Formatted("Could not load sound '%s': %s", file.GetPath().GetText(),
                                               error.c_str()).View());
    }
    return m_sample != 0;
}

int CSound::Play() { return Start(false, 0.0f); }

int CSound::Play(float pan) { return Start(true, pan); }

int CSound::Start(bool panned, float pan) {
    CAudioMixer* mixer = GetSoundState().GetMixer();
    // Returns -1 when sound is off, nothing is loaded, or the mixer gives no channel.
    if (!mixer || !m_sample) return -1;
    // Started paused so volume and pan are in place before the first sample is heard.
    int channel = mixer->PlaySample(m_sample, true);
    if (channel < 0) return -1;
    mixer->SetVolume(channel, ChannelVolume(GetSoundState().GetEffectVolume()));
    // An unpanned play sets no pan on the channel.
    if (panned) mixer->SetPan(channel, ChannelPan(pan));
    mixer->SetPaused(channel, false);
    return channel;
}

}  // namespace Bounzel
