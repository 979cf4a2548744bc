// Sound start-up, CSound and the named effects.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio_fixtures.h"
#include "sound/sound_effects.h"
#include "sound_test_support.h"
#include "support/scratch_folder.h"

using namespace BounzelTest;
using namespace Bounzel;

TEST(SoundVolume, ChannelVolumeRoundsInSinglePrecisionHalvesToEven) {
    struct SCase { float volume; int expected; } cases[] = {
        {1.0f, 255}, {1.2f, 255}, {0.0f, 0}, {-0.5f, 0},
        {0.7f, 178},  // 178.5 in floats: the even neighbour
        {0.5f, 128},  // 127.5: the even neighbour
        {0.3f, 76}, {1e30f, 255}, {-1e30f, 0}, {NAN, 0}, {INFINITY, 255},
    };
    for (const SCase& c : cases) EXPECT_EQ(ChannelVolume(c.volume), c.expected) << c.volume;
}

TEST(SoundVolume, ChannelPanMapsMinusOneToOneOntoTheChannelRange) {
    struct SCase { float pan; int expected; } cases[] = {
        {-1.0f, 0}, {0.0f, 127}, {1.0f, 255}, {3.0f, 255}, {-3.0f, 0}, {0.5f, 191}, {-0.5f, 63}, {NAN, 127},
    };
    for (const SCase& c : cases) EXPECT_EQ(ChannelPan(c.pan), c.expected) << c.pan;
}

class SoundStartup : public CSoundTest {};

TEST_F(SoundStartup, DisableSoundMakesNoAudioCallAtAll) {
    user.Set("disablesound", "Yes");
    EXPECT_FALSE(StartSound(startup, user));  // even asking for the real device
    EXPECT_TRUE(log.HasLine("Sound disabled"));
    EXPECT_FALSE(log.HasLine("Sound started"));
    EXPECT_FALSE(GetSoundState().IsStarted());
    EXPECT_EQ(GetSoundState().GetAudio(), nullptr);
    // With sound disabled, SDL's audio subsystem is never initialised at all, not just left
    // without a device.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    // Effects stay empty without a file even being opened; music is silent.
    CMemoryDrive drive;
    drive.files["/system/sounds/ping.wav"] = MakeWav(Tone(440, 0.1, 22050, 1), 22050, 1);
    CSoundEffects effects([&]() -> Norv::CDrive& { return drive; });
    EXPECT_EQ(effects.Play("ping"), -1);
    EXPECT_FALSE(effects.Load("ping").IsLoaded());
    // No open was recorded, so the effects list gave up before asking the drive for the file.
    EXPECT_TRUE(drive.opens.empty());
    CSound sound;
    auto file = MemFile("x.wav", drive.files["/system/sounds/ping.wav"]);
    EXPECT_FALSE(sound.Load(*file));
    EXPECT_EQ(sound.Play(0.5f), -1);
}

TEST_F(SoundStartup, ReadsRateChannelsAndVolumes) {
    startup.Set("sound.rate", 22050);
    startup.Set("sound.channels", 4);
    user.Set("sound.fx.volume", "0.25");
    user.Set("disablesound", "no");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(log.HasLine("Sound started"));
    EXPECT_EQ(Mixer().GetRate(), 22050);
    EXPECT_EQ(Mixer().GetVoiceCount(), 4);
    EXPECT_FLOAT_EQ(GetSoundState().GetEffectVolume(), 0.25f);
    EXPECT_FLOAT_EQ(GetSoundState().GetMusicVolume(), 0.7f);  // default
    StopSound();
    EXPECT_FALSE(GetSoundState().IsStarted());
}

TEST_F(SoundStartup, DefaultsAndOutOfRangeSettings) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Mixer().GetRate(), 44100);
    EXPECT_EQ(Mixer().GetVoiceCount(), 32);
    EXPECT_FLOAT_EQ(GetSoundState().GetEffectVolume(), 1.0f);
    StopSound();
    startup.Set("sound.rate", "abc");
    // "abc" is read as rate 0, which the log line below reports, and 100000 voices falls back to
    // the default of 32 as well.
    startup.Set("sound.channels", 100000);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Mixer().GetRate(), 44100);
    EXPECT_EQ(Mixer().GetVoiceCount(), 32);
    EXPECT_TRUE(log.HasLine("Sound rate 0 is out of range, using 44100"));
}

TEST_F(SoundStartup, RunsOnSdlsDummyDevice) {
    // Unlike the fixture's Start, this asks StartSound for a real device, and SDL's dummy driver
    // provides one without any sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(StartSound(startup, user));
    EXPECT_TRUE(GetSoundState().GetAudio()->HasDevice());
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    StopSound();
    // StopSound shuts SDL's audio subsystem down again, not only the mixer.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(SoundStartup, AMissingDeviceLeavesSoundOff) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(StartSound(startup, user));
    // The driver is set back before the checks, so later tests in the same process open the dummy
    // driver again.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(log.HasLine("Failed to start sound"));
    EXPECT_FALSE(GetSoundState().IsStarted());
}

class Sound : public CSoundTest {};

TEST_F(Sound, PlaysAtTheEffectVolumeAndPan) {
    ASSERT_TRUE(Start());
    auto wav = MakeWav(std::vector<int16_t>(4000, 16000), 44100, 1);
    CSound sound;
    auto file = MemFile("flat.wav", wav);
    ASSERT_TRUE(sound.Load(*file));
    EXPECT_FALSE(file->IsOpen());  // the audio layer closed it through the callbacks

    // channelPan 128 for an unpanned Play against 127 for Play(0.0f) shows that playing without a
    // pan is not the same call as a centre pan.
    struct SCase { float volume; bool panned; float pan; int channelVolume, channelPan; } cases[] = {
        {1.0f, false, 0, 255, 128}, {1.2f, true, 3.0f, 255, 255}, {-1.0f, true, -1.0f, 0, 0},
        {0.7f, true, 0.0f, 178, 127}, {0.5f, true, 1.0f, 128, 255},
    };
    for (const SCase& c : cases) {
        GetSoundState().SetEffectVolume(c.volume);
        int channel = c.panned ? sound.Play(c.pan) : sound.Play();
        ASSERT_GE(channel, 0);
        EXPECT_EQ(Mixer().GetVolume(channel), c.channelVolume) << c.volume;
        EXPECT_EQ(Mixer().GetPan(channel), c.channelPan) << c.pan;
        EXPECT_FALSE(Mixer().IsPaused(channel));
        Mixer().Stop(channel);
    }
    // Mixing 200 frames after stopping every voice lets them finish, so the next check hears only
    // the new play.
    Mix(200);

    // What is heard: half volume, hard right.
    GetSoundState().SetEffectVolume(0.5f);
    sound.Play(1.0f);
    auto out = Mix(1000);
    // The output is interleaved stereo, left then right, so frame 500 is at index 1000 and 1001. A
    // hard right pan leaves the left side at 0.
    EXPECT_EQ(out[2 * 500], 0);
    // The flat 16000 signal is scaled by channel volume 128 out of 255: 16000 × 128 / 255 is
    // 8031.37, so 8031.
    EXPECT_EQ(out[2 * 500 + 1], 8031);  // 16000 x 128/255
}

TEST_F(Sound, UnreadableFilesLoadNothingAndPlaySilently) {
    ASSERT_TRUE(Start());
    Norv::CNullFile missing;
    std::vector<uint8_t> junk(500, 0x41);
    auto garbage = MemFile("junk.wav", junk);
    // One source opens nothing and the other is readable bytes that are no WAVE data. Both must
    // leave the sound unloaded and make Play return -1.
    for (Norv::CFile* file : {static_cast<Norv::CFile*>(&missing), garbage.get()}) {
        CSound sound;
        EXPECT_FALSE(sound.Load(*file));
        EXPECT_FALSE(sound.IsLoaded());
        EXPECT_EQ(sound.Play(), -1);
    }
    EXPECT_TRUE(log.HasLine("Could not load sound 'junk.wav': not a RIFF WAVE file"));
    EXPECT_EQ(Mixer().GetActiveVoiceCount(), 0);
}

TEST_F(Sound, EffectsOutlivingShutDownGoQuiet) {
    ASSERT_TRUE(Start());
    auto sound = std::make_unique<CSound>();
    auto file = MemFile("a.wav", MakeWav(Tone(440, 0.1, 44100, 1), 44100, 1));
    ASSERT_TRUE(sound->Load(*file));
    sound->Play();
    StopSound();
    // After StopSound, a sound that was loaded earlier returns -1 from Play instead of reaching a
    // mixer that is gone.
    EXPECT_EQ(sound->Play(), -1);
    sound.reset();  // frees nothing: the layer already took everything with it
}

TEST_F(Sound, NamedEffectsLoadOnFirstUseFromTheSoundsFolderAndStay) {
    ASSERT_TRUE(Start());
    CMemoryDrive drive;
    drive.files["/system/sounds/ping.wav"] = MakeWav(Tone(440, 0.1, 22050, 1), 22050, 1);
    CSoundEffects effects([&]() -> Norv::CDrive& { return drive; });
    int channel = effects.Play("ping", -1.0f);
    ASSERT_GE(channel, 0);
    // A pan of -1 reaches the mixer as 0, hard left.
    EXPECT_EQ(Mixer().GetPan(channel), 0);
    EXPECT_GE(effects.Play("ping"), 0);
    // The second play opened nothing new, so the loaded effect is kept under its name.
    EXPECT_EQ(drive.opens["/system/sounds/ping.wav"], 1);
    // A missing effect is looked for once, logged, and stays silent.
    EXPECT_EQ(effects.Play("nothing"), -1);
    EXPECT_EQ(effects.Play("nothing"), -1);
    EXPECT_EQ(drive.opens["/system/sounds/nothing.wav"], 1);
    EXPECT_TRUE(log.HasLine("Sound '/system/sounds/nothing.wav' not found"));
    // The missing effect is held as an entry too, which is why it is looked for only once, giving
    // two entries in all.
    EXPECT_EQ(effects.GetSize(), 2u);
    effects.Release();
    EXPECT_EQ(effects.GetSize(), 0u);
    // After Release the mixer no longer has a sample under handle 1.
    EXPECT_EQ(Mixer().PlaySample(1, false), -1);
}

// SDL's "disk" driver writes what it plays to a file, which shows that sound really
// reaches the device.
TEST_F(Sound, TheDiskDriverCapturesWhatWasPlayed) {
    // A folder of this run's own: another test program on the machine may capture too.
    BounzelTest::CScratchFolder scratch("bounzel_sound");
    const std::string path = scratch.File("capture.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    // SDL_DISKAUDIODELAY is the disk driver's wait between buffers, in milliseconds. One
    // millisecond keeps the capture quick.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    bool started = StartSound(startup, user);
    // The driver is set back to dummy before asserting, so a failed start does not leave the disk
    // driver in place for later tests.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(started);
    CSound sound;
    auto file = MemFile("tone.wav", MakeWav(Tone(440, 0.3, 44100, 1), 44100, 1));
    ASSERT_TRUE(sound.Load(*file));
    sound.Play();
    // 400 ms outlasts the 0.3 s tone, so all of it can be written before StopSound closes the
    // device.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    StopSound();

    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4000u);
    std::vector<int16_t> samples(bytes.size() / 2);
    // The capture is raw signed 16-bit samples. It is copied into int16 values, and an odd
    // trailing byte is dropped.
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // The peak must be far above silence but within an upper bound, which shows that the tone
    // itself reached the device.
    EXPECT_GT(peak, 10000);
    EXPECT_LE(peak, 12001);
}
