// The mixing core, fed directly and read back without an audio device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/audio_mixer.h"

using Bounzel::CAudioMixer;
using Bounzel::CAudioSample;

namespace {

// A stereo sample holding the same value on every frame, or a ramp when step is given.
std::unique_ptr<CAudioSample> Flat(size_t frames, int16_t left, int16_t right) {
    // Frame i holds left at index 2i and right at 2i+1.
    std::vector<int16_t> data(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        data[2 * i] = left;
        data[2 * i + 1] = right;
    }
    return std::make_unique<CAudioSample>(std::move(data));
}

std::vector<int16_t> Mix(CAudioMixer& mixer, int frames) {
    // Prefilled with 12345 so any frame the mixer fails to write stands out against the expected
    // values.
    std::vector<int16_t> out(2 * static_cast<size_t>(frames), 12345);
    mixer.Mix(out.data(), frames);
    return out;
}

}  // namespace

TEST(AudioMixer, SilentWithNothingPlayingAndForPausedVoices) {
    CAudioMixer mixer(44100, 8);
    uint32_t sample = mixer.AddSample(Flat(1000, 10000, 10000));
    // Started paused: the voice counts as playing yet mixes to silence.
    int channel = mixer.PlaySample(sample, true);
    ASSERT_GE(channel, 0);
    for (int16_t v : Mix(mixer, 256)) EXPECT_EQ(v, 0);
    EXPECT_TRUE(mixer.IsPaused(channel));
    EXPECT_TRUE(mixer.IsPlaying(channel));
}

TEST(AudioMixer, StartRampsUpThenPlaysTheSampleExactly) {
    CAudioMixer mixer(44100, 8);
    int channel = mixer.PlaySample(mixer.AddSample(Flat(1000, 20000, -20000)), true);
    mixer.SetPaused(channel, false);
    auto out = Mix(mixer, 200);
    // No jump at the start: the first frame is a small step towards the level.
    EXPECT_GT(out[0], 0);
    EXPECT_LT(out[0], 20000 / 16);
    // The left side never falls during the ramp; from kRampFrames on, output equals the sample
    // unscaled at full volume.
    for (int i = 1; i < CAudioMixer::kRampFrames; ++i) EXPECT_GE(out[2 * i], out[2 * (i - 1)]);
    for (int i = CAudioMixer::kRampFrames; i < 200; ++i) {
        ASSERT_EQ(out[2 * i], 20000) << i;
        ASSERT_EQ(out[2 * i + 1], -20000) << i;
    }
}

TEST(AudioMixer, VolumeAndPanScaleEachSide) {
    struct SCase { int volume, pan; int left, right; } cases[] = {
        {255, 128, 16000, 16000}, {255, 127, 16000, 16000},  // both middles are full on both sides
        {255, 0, 16000, 0},       {255, 255, 0, 16000},
        {255, 64, 16000, 8063},   {255, 191, 8063, 16000},
        {0, 128, 0, 0},           {51, 128, 3200, 3200},
        {300, -5, 16000, 0},      // out of range: limited
    };
    // A fresh mixer per case; frame 300 is read, well after the start ramp. Volume 51 expects
    // 51/255 of 16000, that is 3200, and volume 300 with pan -5 is expected to act like 255 and 0.
    for (const SCase& c : cases) {
        CAudioMixer mixer(44100, 4);
        int channel = mixer.PlaySample(mixer.AddSample(Flat(4000, 16000, 16000)), true);
        mixer.SetVolume(channel, c.volume);
        mixer.SetPan(channel, c.pan);
        mixer.SetPaused(channel, false);
        auto out = Mix(mixer, 400);
        EXPECT_EQ(out[2 * 300], c.left) << c.volume << "/" << c.pan;
        EXPECT_EQ(out[2 * 300 + 1], c.right) << c.volume << "/" << c.pan;
    }
}

TEST(AudioMixer, LoudVoicesSaturateInsteadOfWrapping) {
    CAudioMixer mixer(44100, 4);
    uint32_t up = mixer.AddSample(Flat(1000, 30000, -30000));
    // Both voices start paused and resume together, so at frame 200 their sums, 60000 and -60000,
    // clamp to the 16-bit limits.
    for (int i = 0; i < 2; ++i) mixer.SetPaused(mixer.PlaySample(up, true), false);
    auto out = Mix(mixer, 300);
    EXPECT_EQ(out[2 * 200], 32767);
    EXPECT_EQ(out[2 * 200 + 1], -32768);
}

TEST(AudioMixer, StopFadesOutQuicklyAndFreesTheVoice) {
    CAudioMixer mixer(44100, 1);
    // One voice only, started unpaused; 200 frames in, the ramp is over and output sits at 20000.
    int channel = mixer.PlaySample(mixer.AddSample(Flat(100000, 20000, 20000)), false);
    Mix(mixer, 200);
    // Stop reports the voice gone at once, while the mixed output still fades over kRampFrames
    // frames.
    EXPECT_TRUE(mixer.Stop(channel));
    EXPECT_FALSE(mixer.IsPlaying(channel));
    auto out = Mix(mixer, 200);
    EXPECT_GT(out[0], 19000);  // the fade starts from where the sound was: no click
    EXPECT_LT(out[0], 20000);
    for (int i = CAudioMixer::kRampFrames; i < 200; ++i) ASSERT_EQ(out[2 * i], 0);
    EXPECT_EQ(mixer.GetActiveVoiceCount(), 0);
    // The one voice is free again, and the old channel does not reach the new sound.
    int again = mixer.PlaySample(mixer.AddSample(Flat(10, 1, 1)), true);
    EXPECT_GE(again, 0);
    // The new handle differs from the stopped one even on the same single voice, so the stale
    // handle is refused by SetVolume and GetVolume returns -1 for it.
    EXPECT_NE(again, channel);
    EXPECT_FALSE(mixer.SetVolume(channel, 10));
    EXPECT_EQ(mixer.GetVolume(channel), -1);
    EXPECT_EQ(mixer.GetVolume(again), 255);
}

TEST(AudioMixer, PauseHoldsThePlaceAndResumesFromIt) {
    // A sample counting upwards shows where playback is.
    std::vector<int16_t> data;
    for (int i = 0; i < 5000; ++i) data.insert(data.end(), {static_cast<int16_t>(i), static_cast<int16_t>(i)});
    CAudioMixer mixer(44100, 2);
    int channel = mixer.PlaySample(mixer.AddSample(std::make_unique<CAudioSample>(data)), false);
    auto first = Mix(mixer, 500);
    // Frame 499 holds the value 499 because the sample counts frames.
    EXPECT_EQ(first[2 * 499], 499);
    mixer.SetPaused(channel, true);
    auto fading = Mix(mixer, 500);  // 64 frames of fade-out, then silence
    EXPECT_EQ(fading[2 * 499], 0);
    Mix(mixer, 2000);  // time passes while paused
    mixer.SetPaused(channel, false);
    auto resumed = Mix(mixer, 200);
    // The pause fade consumed kRampFrames frames of the sample, so playback resumes at 500 +
    // kRampFrames and frame 150 of the resumed mix reads that plus 150.
    EXPECT_EQ(resumed[2 * 150], 500 + CAudioMixer::kRampFrames + 150);
}

TEST(AudioMixer, SoundsEndAndEveryVoiceBusyRefusesMore) {
    CAudioMixer mixer(44100, 2);
    uint32_t shortOne = mixer.AddSample(Flat(100, 1000, 1000));
    uint32_t longOne = mixer.AddSample(Flat(100000, 1000, 1000));
    int a = mixer.PlaySample(shortOne, false);
    int b = mixer.PlaySample(longOne, false);
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    // Both voices are busy, so a third play returns -1, as does an unknown sample id.
    EXPECT_EQ(mixer.PlaySample(longOne, false), -1);
    EXPECT_EQ(mixer.PlaySample(9999999, false), -1);  // unknown sample
    Mix(mixer, 300);
    // The 100-frame sample ends within the 300 mixed frames, freeing its voice for the next
    // PlaySample.
    EXPECT_FALSE(mixer.IsPlaying(a));  // ran out
    EXPECT_TRUE(mixer.IsPlaying(b));
    EXPECT_GE(mixer.PlaySample(shortOne, false), 0);
}

TEST(AudioMixer, FreeingAPlayingSampleFadesItsVoicesOut) {
    CAudioMixer mixer(44100, 4);
    uint32_t sample = mixer.AddSample(Flat(100000, 5000, 5000));
    int channel = mixer.PlaySample(sample, false);
    Mix(mixer, 100);
    mixer.FreeSample(sample);
    // The freed id is refused at once, yet the voice already playing fades instead of cutting off,
    // reaching zero by frame 199.
    EXPECT_EQ(mixer.PlaySample(sample, false), -1);
    auto out = Mix(mixer, 200);
    EXPECT_GT(out[0], 0);
    EXPECT_EQ(out[2 * 199], 0);
    EXPECT_FALSE(mixer.IsPlaying(channel));
    EXPECT_EQ(mixer.GetActiveVoiceCount(), 0);
}

TEST(AudioMixer, VolumeChangesGlideInsteadOfStepping) {
    CAudioMixer mixer(44100, 1);
    int channel = mixer.PlaySample(mixer.AddSample(Flat(100000, 20000, 20000)), false);
    Mix(mixer, 200);
    mixer.SetVolume(channel, 0);
    auto out = Mix(mixer, 200);
    EXPECT_GT(out[0], 19000);
    for (int i = 1; i < CAudioMixer::kRampFrames; ++i) EXPECT_LE(out[2 * i], out[2 * (i - 1)]);
    // By frame 100 the glide down to 0 has finished.
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_TRUE(mixer.IsPlaying(channel));  // volume 0 still plays
}
