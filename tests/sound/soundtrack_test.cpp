// The soundtrack manager over the device-free mixer, with a clock the tests move by hand.
#include <cmath>

#include "audio_fixtures.h"
#include "sound_test_support.h"

using namespace BounzelTest;
using namespace Bounzel;

namespace {

// Built once and kept for the whole program, so every test shares the same bytes. The size check
// after Play compares against them.
const std::vector<uint8_t>& Ogg() {
    static auto bytes = MakeOgg(Tone(440, 1.0, 44100, 2), 44100, 2);
    return bytes;
}
const std::vector<uint8_t>& Mp3() {
    static auto bytes = MakeMp3(Tone(330, 1.0, 44100, 2), 44100, 2);
    return bytes;
}

class Soundtrack : public CSoundTest {
protected:
    // Every track time comes from the member `now`, so a test moves the clock by assigning to it
    // before calling Update. TearDown sets the time source back to none.
    void SetUp() override {
        CSoundTest::SetUp();
        Music().SetTimeSource([this] { return now; });
    }
    CSoundtrackManager& Music() { return GetSoundtrackManager(); }
    // Pointers into the manager's own track list, in its order. Tests compare them to see whether
    // a track is still the same object.
    std::vector<const CSoundtrackManager::CTrack*> Tracks() {
        std::vector<const CSoundtrackManager::CTrack*> out;
        for (const auto& t : Music().GetTracks()) out.push_back(&t);
        return out;
    }
    // The mixer's 0–255 volume of the track's channel, not the track's own volume factor.
    int Volume(const CSoundtrackManager::CTrack* track) { return Mixer().GetVolume(track->channel); }

    // The clock starts at 10.0, so a start time of 0 would stand out.
    double now = 10.0;
};

}  // namespace

TEST_F(Soundtrack, PlaysAtTheMusicVolumeAndLeavesTheSamePieceAlone) {
    ASSERT_TRUE(Start());  // music volume 0.7 by default
    ASSERT_TRUE(Music().Play(MemFile("titlemode/music/cyber.ogg", Ogg()), true));
    auto tracks = Tracks();
    ASSERT_EQ(tracks.size(), 1u);
    const auto* title = tracks[0];
    EXPECT_NE(title->stream, 0u);
    EXPECT_FALSE(title->fading);
    // 178 is the default music volume 0.7 turned into a channel volume.
    EXPECT_EQ(Volume(title), 178);
    EXPECT_FALSE(Mixer().IsPaused(title->channel));
    EXPECT_EQ(Music().GetCurrentName(), "titlemode/music/cyber.ogg");
    EXPECT_TRUE(title->data && title->data->size() == Ogg().size());

    // It is heard, and it keeps going past its end because it loops.
    auto out = Mix(44100 * 3 / 2);
    EXPECT_GT(Rms(out, 0, 60000, 66000), 3000);

    now = 11.0;
    // Asking for the piece that is already current keeps the running track. It is not restarted,
    // so its start time stays at 10.0.
    ASSERT_TRUE(Music().Play(MemFile("titlemode/music/cyber.ogg", Ogg()), true));
    Music().Update();
    tracks = Tracks();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0], title);
    EXPECT_FALSE(title->fading);
    EXPECT_EQ(title->startTime, 10.0);
    EXPECT_EQ(Volume(title), 178);
}

TEST_F(Soundtrack, ASwitchFadesTheOldPieceOverHalfASecondThenRemovesIt) {
    ASSERT_TRUE(Start());
    Music().Play(MemFile("a.ogg", Ogg()), true);
    now = 12.0;
    Music().Play(MemFile("b.mp3", Mp3()), true);
    auto tracks = Tracks();
    ASSERT_EQ(tracks.size(), 2u);
    const auto *old = tracks[0], *current = tracks[1];
    // The stream id is copied out now, because the track it belongs to is removed later and `old`
    // must not be read after that.
    int oldStream = static_cast<int>(old->stream);
    EXPECT_TRUE(old->fading);
    EXPECT_EQ(old->startTime, 12.0);
    EXPECT_EQ(old->fadeDuration, 0.5);
    EXPECT_FALSE(current->fading);
    EXPECT_EQ(Volume(current), 178);  // full music volume from the start

    // The old piece fades linearly over 0.5 s from the music volume. At 12.125, three quarters are
    // left: 0.7 × 0.75 × 255 = 133.9, so 134. At 12.25, half is left: 89.25, so 89.
    struct SStep { double time; int oldVolume; } steps[] = {
        {12.0, 178}, {12.125, 134}, {12.25, 89}, {12.5, 0},
    };
    for (const SStep& s : steps) {
        now = s.time;
        Music().Update();
        ASSERT_EQ(Tracks().size(), 2u) << s.time;
        EXPECT_EQ(Volume(old), s.oldVolume) << s.time;
        EXPECT_EQ(Volume(current), 178) << s.time;
    }
    // Gone on the first update after the half second, its stream closed.
    now = 12.51;
    Music().Update();
    ASSERT_EQ(Tracks().size(), 1u);
    EXPECT_EQ(Tracks()[0], current);
    // A stream id of a removed track is refused by the mixer, so its stream was closed.
    EXPECT_EQ(Mixer().PlayStream(static_cast<uint32_t>(oldStream), false), -1);
}

TEST_F(Soundtrack, TwoQuickSwitchesLeaveTwoFadingAndOnePlaying) {
    ASSERT_TRUE(Start());
    Music().Play(MemFile("a.ogg", Ogg()), true);
    now = 10.1;
    Music().Play(MemFile("b.mp3", Mp3()), true);
    now = 10.3;
    Music().Play(MemFile("c.ogg", Ogg()), false);
    Music().Update();
    auto tracks = Tracks();
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_TRUE(tracks[0]->fading);
    EXPECT_TRUE(tracks[1]->fading);
    EXPECT_FALSE(tracks[2]->fading);
    // A piece already fading keeps its own fade: it does not jump back up.
    EXPECT_EQ(tracks[0]->startTime, 10.1);
    EXPECT_EQ(tracks[1]->startTime, 10.3);
    // The first piece began fading at 10.1. At 10.3, 0.2 s of its 0.5 s fade have passed, leaving
    // 0.6: 0.7 × 0.6 × 255 = 107.1, so 107. The second piece only just began fading and is still
    // full.
    EXPECT_EQ(Volume(tracks[0]), 107);  // 0.7 x 0.6 x 255
    EXPECT_EQ(Volume(tracks[1]), 178);
    // 0.51 s after 10.1, the first fade is over and that track is removed. The second is removed
    // at 10.81, 0.51 s after its own start.
    now = 10.61;
    Music().Update();
    EXPECT_EQ(Tracks().size(), 2u);
    now = 10.81;
    Music().Update();
    ASSERT_EQ(Tracks().size(), 1u);
    EXPECT_EQ(Music().GetCurrentName(), "c.ogg");
}

TEST_F(Soundtrack, StopAllWithAndWithoutFade) {
    ASSERT_TRUE(Start());
    Music().Play(MemFile("a.ogg", Ogg()), true);
    // A fading stop keeps the track in the list until an Update after 0.5 s removes it.
    Music().StopAll(true);
    ASSERT_EQ(Tracks().size(), 1u);
    EXPECT_TRUE(Tracks()[0]->fading);
    now += 0.6;
    Music().Update();
    EXPECT_TRUE(Tracks().empty());
    // Asking for the faded-out piece again plays it again.
    Music().Play(MemFile("a.ogg", Ogg()), true);
    ASSERT_EQ(Tracks().size(), 1u);
    EXPECT_FALSE(Tracks()[0]->fading);

    Music().Play(MemFile("b.mp3", Mp3()), true);
    Mix(1000);
    // Without a fade, the list empties at once, while the mixer still winds its voices down.
    Music().StopAll(false);
    EXPECT_TRUE(Tracks().empty());
    Mix(200);  // the stopped voices fade out within a few samples
    EXPECT_EQ(Mixer().GetActiveVoiceCount(), 0);
}

TEST_F(Soundtrack, PauseAndResumeEveryTrack) {
    ASSERT_TRUE(Start());
    Music().Play(MemFile("a.ogg", Ogg()), true);
    Music().Play(MemFile("b.mp3", Mp3()), true);
    Music().PauseAll();
    for (const auto* t : Tracks()) EXPECT_TRUE(Mixer().IsPaused(t->channel));
    // The first 500 frames are mixed and dropped, so only the second block is checked for silence.
    Mix(500);
    auto out = Mix(500);
    EXPECT_EQ(Rms(out, 0), 0.0);
    Music().ResumeAll();
    for (const auto* t : Tracks()) EXPECT_FALSE(Mixer().IsPaused(t->channel));
}

TEST_F(Soundtrack, MusicVolumeChangesTakeEffectOnTheNextUpdate) {
    ASSERT_TRUE(Start());
    Music().Play(MemFile("a.ogg", Ogg()), true);
    GetSoundState().SetMusicVolume(0.2f);
    // The new music volume reaches the channel only on Update. It is 0.2 × 255 = 51 afterwards,
    // while the track's own volume factor stays 1.0.
    EXPECT_EQ(Volume(Tracks()[0]), 178);
    Music().Update();
    EXPECT_EQ(Volume(Tracks()[0]), 51);
    EXPECT_FLOAT_EQ(Tracks()[0]->volume, 1.0f);
}

TEST_F(Soundtrack, AJinglePlayedOnceStartsAgainOnceItHasEnded) {
    ASSERT_TRUE(Start());
    Music().Play(MemFile("/gamemode/music/complete.mp3", Mp3()), false);
    // Two seconds outlast the one-second piece, so the jingle, played without looping, has ended.
    // The same name then starts a new track instead of being left alone.
    Mix(44100 * 2);  // past its end
    Music().Play(MemFile("/gamemode/music/complete.mp3", Mp3()), false);
    auto tracks = Tracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_TRUE(tracks[0]->fading);
    EXPECT_TRUE(Mixer().IsPlaying(tracks[1]->channel));
}

TEST_F(Soundtrack, BadOrMissingMusic) {
    ASSERT_TRUE(Start());
    // A missing file or one that opens nothing adds no track.
    EXPECT_FALSE(Music().Play(nullptr, true));
    EXPECT_FALSE(Music().Play(std::make_unique<Norv::CNullFile>(), true));
    EXPECT_TRUE(Tracks().empty());

    // Bytes that are no music: a silent track, logged, that fades and goes like any other,
    // and that is not retried while it is the current piece.
    std::vector<uint8_t> junk(3000, 0x5a);
    // Unplayable bytes still count as played: a track with stream 0 is added and logged, so asking
    // for the same name again is treated as the current piece.
    ASSERT_TRUE(Music().Play(MemFile("broken.mp3", junk), true));
    EXPECT_TRUE(log.HasLine("Could not play music 'broken.mp3'"));
    ASSERT_EQ(Tracks().size(), 1u);
    EXPECT_EQ(Tracks()[0]->stream, 0u);
    Music().Play(MemFile("broken.mp3", junk), true);
    EXPECT_EQ(Tracks().size(), 1u);
    Music().Play(MemFile("a.ogg", Ogg()), true);
    now += 0.6;
    Music().Update();
    ASSERT_EQ(Tracks().size(), 1u);
    EXPECT_EQ(Music().GetCurrentName(), "a.ogg");
    // Once the broken track has faded out, only the new piece holds a mixer voice.
    EXPECT_EQ(Mixer().GetActiveVoiceCount(), 1);
}

TEST_F(Soundtrack, WithSoundOffTracksAreSilentButStillCounted) {
    user.Set("disablesound", "true");
    // With sound off, StartSound reports failure, yet the manager still tracks pieces without
    // streams or data, so switches, fades and removals keep working.
    EXPECT_FALSE(Start());
    ASSERT_TRUE(Music().Play(MemFile("a.ogg", Ogg()), true));
    ASSERT_EQ(Tracks().size(), 1u);
    EXPECT_EQ(Tracks()[0]->stream, 0u);
    EXPECT_FALSE(Tracks()[0]->data);
    Music().Play(MemFile("a.ogg", Ogg()), true);  // not retried
    EXPECT_EQ(Tracks().size(), 1u);
    Music().PauseAll();
    Music().ResumeAll();
    Music().Play(MemFile("b.ogg", Ogg()), true);
    now += 0.6;
    Music().Update();
    EXPECT_EQ(Tracks().size(), 1u);
}
