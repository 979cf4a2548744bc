#pragma once
// The game's sound: the process-wide sound state (started or not, the music and effect
// volumes), starting and stopping the audio layer, and CSound, one loaded effect played
// at the effect volume and optionally panned.
//
// Every operation does nothing while sound is not started, so a player who turned sound
// off ("disablesound") or a machine without a working audio device plays silently and
// nothing touches the audio layer at all.

#include <cstdint>

#include "foundation/config.h"
#include "foundation/file.h"
#include "platform/audio/audio_system.h"

namespace Bounzel {

class CSoundState {
public:
    bool IsStarted() const { return m_audio != nullptr; }
    // The audio layer while sound is started, else nullptr.
    CAudioSystem* GetAudio() const { return m_audio.get(); }
    CAudioMixer* GetMixer() const { return m_audio ? &m_audio->GetMixer() : nullptr; }

    // 0.0 .. 1.0 as the options screen sets them; values outside are kept as they are
    // and limited where a channel volume is worked out.
    float GetMusicVolume() const { return m_musicVolume; }
    float GetEffectVolume() const { return m_effectVolume; }
    void SetMusicVolume(float volume) { m_musicVolume = volume; }
    void SetEffectVolume(float volume) { m_effectVolume = volume; }

private:
    friend bool StartSound(const Norv::CConfig&, const Norv::CConfig&, CAudioSystem::EOutput);
    friend void StopSound();

    std::unique_ptr<CAudioSystem> m_audio;
    float m_musicVolume = 1.0f;
    float m_effectVolume = 1.0f;
};

// Created on first use; lives until the process ends.
CSoundState& GetSoundState();

// Sound start-up, once, after the start-up and user documents have been read: honours
// "disablesound", opens the audio layer with "sound.rate" and "sound.channels", installs
// the file callbacks and reads "sound.fx.volume" and "sound.music.volume". True when
// sound is on. Tests pass kOutputNone to run the mixer without a device.
bool StartSound(const Norv::CConfig& startup, const Norv::CConfig& user,
                CAudioSystem::EOutput output = CAudioSystem::kOutputDevice);
// Sound shut-down: closes the audio layer. Effects should be released first; any left
// are freed with the layer and their CSound objects go quiet.
void StopSound();

// A 0..1 volume as a channel volume: volume x 255 in single precision, rounded to the
// nearest integer with halves going to the even neighbour, limited to 0..255 (a value
// that is not a number gives 0).
int ChannelVolume(float volume);
// A pan of -1 (left) .. 1 (right) as a channel pan: (pan + 1) x 127.5 limited to
// 0..255 and truncated, so 0.0 gives 127 (a value that is not a number gives 127).
int ChannelPan(float pan);

// One sound effect. Owns its sample; copying is not allowed.
class CSound {
public:
    CSound() = default;
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Loads a WAV from a file the caller has opened; the audio layer reads it through
    // the file callbacks and closes it. False (and the effect stays empty) when sound is
    // off or the file is not a WAV that can be played; the reason is logged.
    bool Load(Norv::CFile& file);
    bool IsLoaded() const { return m_sample != 0; }
    // Plays at the effect volume, centred. Returns the channel (-1 when nothing played).
    int Play();
    // Plays panned: -1.0 left .. 1.0 right, beyond that held at the edge.
    int Play(float pan);
    void Free();

private:
    int Start(bool panned, float pan);

    uint32_t m_sample = 0;
};

}  // namespace Bounzel
