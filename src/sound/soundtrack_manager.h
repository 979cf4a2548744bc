#pragma once
// Background music. Starting a piece fades whatever plays out over half a second while
// the new piece starts at once at full music volume; asking again for the piece that is
// playing changes nothing, so a screen can ask for its music every time it opens and the
// music runs on without a break. The whole music file is read into memory and the audio layer
// decodes it from there while it plays.

#include <cstdint>
#include <functional>
#include <memory>
#include <list>
#include <vector>

#include "foundation/containers.h"
#include "foundation/file.h"
#include "foundation/string.h"

namespace Bounzel {

class CSoundtrackManager {
public:
    static constexpr double kFadeTime = 0.5;
    // Music files larger than this are refused rather than read into memory.
    static constexpr uint32_t kMaxFileSize = 256u << 20;

    // One playing or fading piece.
    class CTrack {
    public:
        uint32_t stream = 0;  // the audio layer's stream, 0 when the piece could not be opened
        int channel = -1;
        float volume = 1.0f;  // the track's own factor
        std::shared_ptr<const std::vector<uint8_t>> data;  // the whole file
        double startTime = 0.0;  // also the start of the fade
        double fadeDuration = 0.0;
        bool fading = false;
        Norv::CString name;  // the file it was read from
    };

    CSoundtrackManager();
    ~CSoundtrackManager();

    // Plays the piece in the file (opened by the caller; the call owns it and closes it
    // before returning), looping for ever when asked. False when there is no open file.
    // A piece that cannot be decoded, or any piece while sound is off, becomes a silent
    // track that fades and goes like any other; while it is the current piece, asking
    // for it again does not retry.
    //
    // The same piece is left alone only while it is still the current piece: once it has
    // been faded out or stopped, or a piece played once has come to its end, asking for
    // it starts it again (the level-complete jingle plays every time).
    bool Play(std::unique_ptr<Norv::CFile> file, bool loop);
    // With fade every track fades out over half a second; without, all stop at once.
    void StopAll(bool fade);
    void PauseAll();
    void ResumeAll();
    // Once per frame: applies fades and the music volume, removes finished fades.
    void Update();

    const Norv::CString& GetCurrentName() const { return m_currentName; }
    const std::list<CTrack>& GetTracks() const { return m_tracks; }

    // Seconds on the game clock. Until the application installs its clock the manager
    // reads the host's monotonic clock; tests install a clock they drive by hand.
    void SetTimeSource(std::function<double()> source);
    double GetTime() const;

private:
    // True while the newest track is the current piece and still sounding.
    bool IsCurrentLive();
    void StartFade(CTrack& track, double now);
    void StartTrack(CTrack& track, Norv::CFile& file, bool loop);
    // The channel volume is music volume x factor x 255 (see ChannelVolume).
    void SetTrackVolume(CTrack& track, float factor);
    void RemoveTrack(CTrack& track);

    std::list<CTrack> m_tracks;
    Norv::CString m_currentName;
    std::function<double()> m_time;
};

// Created on first use; lives until the process ends.
CSoundtrackManager& GetSoundtrackManager();

}  // namespace Bounzel
