/*
 * Keeps a list of tracks in which the newest can be the current piece and older ones are fading
 * out. Play starts a fade on every live track, appends a new track and passes the file to
 * StartTrack, which reads it whole and opens a mixer stream. Update, called each frame, turns
 * elapsed time into each track's volume and erases a track once its fade has passed its end. Every
 * mixer call is skipped when the sound state has no mixer, so tracks are still created and fade
 * out while sound is off.
 */
#include "sound/soundtrack_manager.h"

#include <algorithm>
#include <chrono>

#include "foundation/output_stream.h"
#include "sound/sound.h"

namespace Bounzel {

CSoundtrackManager::CSoundtrackManager() = default;

CSoundtrackManager::~CSoundtrackManager() = default;

// A function-local static: the manager is built on the first call, and every later call returns
// that same object.
CSoundtrackManager& GetSoundtrackManager() {
    static CSoundtrackManager manager;
    return manager;
}

void CSoundtrackManager::SetTimeSource(std::function<double()> source) { m_time = std::move(source); }

// Only differences between readings are used (fade start against now), so the steady clock's
// arbitrary epoch does no harm.
double CSoundtrackManager::GetTime() const {
    if (m_time) return m_time();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool CSoundtrackManager::Play(std::unique_ptr<Norv::CFile> file, bool loop) {
    if (!file || !file->IsOpen()) return false;
    // A repeat request for the live current piece returns at once, leaving every track as it is,
    // so the music runs on.
    if (file->GetPath() == m_currentName && IsCurrentLive()) return true;
    double now = GetTime();
    // Tracks already fading keep their earlier start, so asking for new music does not lengthen
    // their fade.
    for (CTrack& track : m_tracks)
        if (!track.fading) StartFade(track, now);
    // The track is appended and named before StartTrack, so it becomes the current piece even when
    // no stream opens.
    CTrack& track = m_tracks.emplace_back();
    track.startTime = now;
    track.name = file->GetPath();
    m_currentName = file->GetPath();
    StartTrack(track, *file, loop);
    return true;
}

bool CSoundtrackManager::IsCurrentLive() {
    if (m_tracks.empty()) return false;
    CTrack& last = m_tracks.back();
    if (last.fading || last.name != m_currentName) return false;
    // A silent track (sound off, or music that would not open) counts as playing.
    CAudioMixer* mixer = GetSoundState().GetMixer();
    // With no mixer or no stream there is no channel to ask, so a silent current track stays live
    // and Play does not retry it.
    if (!mixer || !last.stream) return true;
    return mixer->IsPlaying(last.channel);
}

// startTime doubles as the fade start: Update computes (now - startTime) / fadeDuration, so 0.25 s
// into the 0.5 s fade gives volume 0.5.
void CSoundtrackManager::StartFade(CTrack& track, double now) {
    track.startTime = now;
    track.fadeDuration = kFadeTime;
    track.fading = true;
}

void CSoundtrackManager::StartTrack(CTrack& track, Norv::CFile& file, bool loop) {
    CAudioMixer* mixer = GetSoundState().GetMixer();
    if (!mixer) return;
    uint32_t size = file.GetSize();
    // Checked before reserving, so an oversized file never gets a buffer; the track stays with
    // stream 0.
    if (size > kMaxFileSize) {
        Norv::LogLine(Norv::CString::Formatted("Music '%s' is too large to play", file.GetPath().GetText()).View());
        return;
    }
    auto data = std::make_shared<std::vector<uint8_t>>();
    data->reserve(size);
    // What can be read is kept even when the file ends early: a cut-off piece plays as
    // far as it goes.
    file.ReadAll(*data, kMaxFileSize);
    track.data = data;
    // track.data keeps the bytes alive while the track holds the stream; RemoveTrack closes the
    // stream before dropping them.
    track.stream = mixer->OpenStream(track.data, loop);
    if (!track.stream) {
        Norv::LogLine(Norv::CString::Formatted("Could not play music '%s'", file.GetPath().GetText()).View());
        return;
    }
    if (loop) mixer->SetStreamLoopCount(track.stream, -1);
    track.channel = mixer->PlayStream(track.stream, true);
    // The volume is set before unpausing, so the first samples are heard at the music volume.
    SetTrackVolume(track, 1.0f);
    mixer->SetPaused(track.channel, false);
}

void CSoundtrackManager::SetTrackVolume(CTrack& track, float factor) {
    track.volume = factor;
    if (CAudioMixer* mixer = GetSoundState().GetMixer())
        mixer->SetVolume(track.channel, ChannelVolume(GetSoundState().GetMusicVolume() * factor));
}

void CSoundtrackManager::RemoveTrack(CTrack& track) {
    if (CAudioMixer* mixer = GetSoundState().GetMixer()) {
        mixer->StopStream(track.stream);
        mixer->CloseStream(track.stream);
    }
    track.stream = 0;
    track.channel = -1;
    track.data.reset();
}

// m_currentName is not cleared, but once the newest track fades or the list empties IsCurrentLive
// fails, so Play starts the piece again.
void CSoundtrackManager::StopAll(bool fade) {
    if (fade) {
        double now = GetTime();
        for (CTrack& track : m_tracks)
            if (!track.fading) StartFade(track, now);
        return;
    }
    for (CTrack& track : m_tracks) RemoveTrack(track);
    m_tracks.clear();
}

// Fades follow the clock, not the stream, so a paused track still fades and is removed by Update.
void CSoundtrackManager::PauseAll() {
    if (CAudioMixer* mixer = GetSoundState().GetMixer())
        for (CTrack& track : m_tracks) mixer->SetPaused(track.channel, true);
}

void CSoundtrackManager::ResumeAll() {
    if (CAudioMixer* mixer = GetSoundState().GetMixer())
        for (CTrack& track : m_tracks) mixer->SetPaused(track.channel, false);
}

void CSoundtrackManager::Update() {
    double now = GetTime();
    for (auto it = m_tracks.begin(); it != m_tracks.end();) {
        CTrack& track = *it;
        float factor = 1.0f;
        double p = 0.0;
        if (track.fading) {
            // A zero fade duration gives p 2.0, so the track goes on this call; 0.4 s into a 0.5 s
            // fade gives p 0.8 and volume 0.2.
            p = track.fadeDuration > 0.0 ? (now - track.startTime) / track.fadeDuration : 2.0;
            factor = static_cast<float>(1.0 - std::min(p, 1.0));
        }
        // Every track, fading or not, is set each frame, so a change of music volume is heard on
        // the next Update.
        SetTrackVolume(track, factor);
        // Removal needs p strictly above 1, so a track exactly at its fade end plays one more
        // frame at volume 0.
        if (track.fading && p > 1.0) {
            RemoveTrack(track);
            it = m_tracks.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Bounzel
