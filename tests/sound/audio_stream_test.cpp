// Samples from WAV files and music streams from OGG and MP3 data, made by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "audio_fixtures.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_stream.h"

using namespace BounzelTest;
using Bounzel::CAudioDecoder;
using Bounzel::CAudioMixer;
using Bounzel::CAudioSample;
using Bounzel::CAudioStream;

namespace {

// Streams and the mixer take the encoded bytes as a shared pointer to const, so one buffer can
// back several streams.
std::shared_ptr<const std::vector<uint8_t>> Shared(std::vector<uint8_t> bytes) {
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

// Renders a stream until it ends (or max frames), as stereo.
std::vector<int16_t> RenderAll(CAudioStream& stream, size_t max = 10 * 44100) {
    std::vector<int16_t> out;
    int16_t block[2 * 777];
    // Renders in blocks of up to 777 frames; a block shorter than asked for means the stream has
    // ended, and max caps pieces that loop for ever.
    while (out.size() / 2 < max) {
        int want = static_cast<int>(std::min<size_t>(777, max - out.size() / 2));
        int n = stream.Render(block, want);
        out.insert(out.end(), block, block + 2 * n);
        if (n < want) break;
    }
    return out;
}

const std::vector<uint8_t>& OggTone() {
    // Encoded on first use and kept for the rest of the run: a mono OGG at the mixer rate.
    static auto bytes = MakeOgg(Tone(440, 0.5, 44100, 1), 44100, 1);
    return bytes;
}
const std::vector<uint8_t>& Mp3Tone() {
    // Stereo at half the mixer rate, so opening it also needs resampling; GetSourceRate later
    // reports 22050.
    static auto bytes = MakeMp3(Tone(440, 0.5, 22050, 2), 22050, 2);
    return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------- WAV

TEST(AudioSample, WavFilesOfEachLayoutBecomeStereoAtTheMixerRate) {
    // Covers mono and stereo, 8 and 16 bits, and source rates both above and below 44100.
    struct SCase { int rate, channels, bits; } cases[] = {
        {44100, 1, 16}, {44100, 2, 16}, {22050, 1, 16}, {22050, 2, 8}, {11025, 1, 8},
        // Rates that are not the mixer's times a power of two.
        {48000, 2, 16}, {32000, 1, 16}, {8000, 1, 8}, {96000, 2, 16},
    };
    for (const SCase& c : cases) {
        auto wav = MakeWav(Tone(441, 0.2, c.rate, c.channels), c.rate, c.channels, c.bits);
        std::string error;
        auto sample = CAudioSample::LoadWav(wav.data(), wav.size(), 44100, &error);
        ASSERT_TRUE(sample) << c.rate << "/" << c.channels << "/" << c.bits << ": " << error;
        // 0.2 s at the mixer's rate, whatever the file's rate.
        EXPECT_NEAR(static_cast<double>(sample->GetFrameCount()), 8820.0, 4.0) << c.rate;
        std::vector<int16_t> frames(sample->GetFrames(), sample->GetFrames() + 2 * sample->GetFrameCount());
        // 441 Hz for 0.2 s is 88.2 cycles, about 176 sign changes on each side; mono input must
        // fill both sides. A sine of peak 12000 has an RMS of 12000/√2 ≈ 8485.
        EXPECT_NEAR(ZeroCrossings(frames, 0), 2 * 441 * 0.2, 4) << c.rate;
        EXPECT_NEAR(ZeroCrossings(frames, 1), 2 * 441 * 0.2, 4) << c.rate;
        EXPECT_NEAR(Rms(frames, 1), 12000 / std::sqrt(2.0), 600) << c.rate;
    }
}

TEST(AudioSample, BadWavFilesAreRefusedWithAReason) {
    auto good = MakeWav(Tone(440, 0.05, 22050, 1), 22050, 1);
    // Copies the good file and overwrites width bytes at offset at, little-endian, to break one
    // header field.
    auto with = [&](size_t at, uint32_t value, int width) {
        auto b = good;
        for (int i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    // Offsets follow MakeWav's 44-byte header: 16 format chunk size, 20 format tag, 22 channels,
    // 24 rate, 32 block size, 34 bits per sample.
    struct SCase { const char* what; std::vector<uint8_t> bytes; } cases[] = {
        {"empty", {}},
        {"not RIFF", with(0, 0x58464952 + 1, 4)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
        {"ADPCM", with(20, 2, 2)},
        {"no channels", with(22, 0, 2)},
        {"absurd channels", with(22, 300, 2)},
        {"rate zero", with(24, 0, 4)},
        {"absurd rate", with(24, 0x7fffffff, 4)},
        {"12-bit", with(34, 12, 2)},
        {"block size", with(32, 7, 2)},
        {"format chunk runs off the end", with(16, 0xfffffff0u, 4)},
        {"format chunk too short", with(16, 8, 4)},
    };
    for (const SCase& c : cases) {
        std::string error;
        EXPECT_FALSE(CAudioSample::LoadWav(c.bytes.data(), c.bytes.size(), 44100, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(AudioSample, ACutOffWavPlaysWhatIsThere) {
    auto wav = MakeWav(Tone(440, 0.1, 44100, 2), 44100, 2);
    // Cut in the middle of a frame, and separately claim four gigabytes of data.
    std::vector<uint8_t> cut(wav.begin(), wav.begin() + 44 + 1001);
    auto sample = CAudioSample::LoadWav(cut.data(), cut.size(), 44100);
    ASSERT_TRUE(sample);
    // 1001 data bytes of 16-bit stereo hold 250 whole frames of 4 bytes; the odd byte is dropped.
    EXPECT_EQ(sample->GetFrameCount(), 250u);
    auto huge = wav;
    // Offset 40 is the data chunk size; claiming 0xffffffff bytes still yields only the 4410
    // frames (0.1 s at 44100) actually present.
    std::memset(huge.data() + 40, 0xff, 4);
    sample = CAudioSample::LoadWav(huge.data(), huge.size(), 44100);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->GetFrameCount(), 4410u);
}

// ---------------------------------------------------------------------------- streams

TEST(AudioStream, OggAndMp3DecodeToTheirToneAtTheMixerRate) {
    ASSERT_FALSE(OggTone().empty());
    ASSERT_FALSE(Mp3Tone().empty());
    for (const auto* bytes : {&OggTone(), &Mp3Tone()}) {
        auto stream = CAudioStream::Open(Shared(*bytes), 44100);
        ASSERT_TRUE(stream);
        auto out = RenderAll(*stream);
        EXPECT_TRUE(stream->HasEnded());
        // Half a second (an MP3 carries the encoder's delay and padding on top).
        EXPECT_NEAR(out.size() / 2.0, 22050.0, 4000.0);
        // 440 Hz for 0.5 s is 220 cycles, about 440 sign changes; RMS is taken over frames 4000 to
        // 18000, clear of the start and end.
        EXPECT_NEAR(ZeroCrossings(out, 0), 440, 12);
        EXPECT_NEAR(ZeroCrossings(out, 1), 440, 12);
        EXPECT_NEAR(Rms(out, 0, 4000, 18000), 12000 / std::sqrt(2.0), 1500);
    }
    EXPECT_EQ(CAudioStream::Open(Shared(Mp3Tone()), 44100)->GetSourceRate(), 22050);
    EXPECT_EQ(CAudioStream::Open(Shared(Mp3Tone()), 44100)->GetKind(), CAudioDecoder::kMp3);
    EXPECT_EQ(CAudioStream::Open(Shared(OggTone()), 44100)->GetKind(), CAudioDecoder::kOgg);
}

TEST(AudioStream, LoopCountsRepeatThePiece) {
    for (const auto* bytes : {&OggTone(), &Mp3Tone()}) {
        auto once = CAudioStream::Open(Shared(*bytes), 44100);
        size_t length = RenderAll(*once).size() / 2;
        auto twice = CAudioStream::Open(Shared(*bytes), 44100);
        twice->SetLoopCount(2);
        // A loop count of 2 plays the piece three times, within 8 frames of three single
        // renderings.
        EXPECT_NEAR(static_cast<double>(RenderAll(*twice).size() / 2), 3.0 * length, 8.0);
        auto forever = CAudioStream::Open(Shared(*bytes), 44100);
        forever->SetLoopCount(CAudioStream::kLoopForever);
        auto out = RenderAll(*forever, 8 * length);
        EXPECT_EQ(out.size() / 2, 8 * length);
        EXPECT_FALSE(forever->HasEnded());
        // Frames from 7·length to 2000 short of 8·length must still carry the tone, so later loops
        // still make sound.
        EXPECT_GT(Rms(out, 0, 7 * length, 8 * length - 2000), 5000);
    }
}

TEST(AudioStream, GarbageIsRefusedAndBrokenPiecesEndEarlyWithoutNoise) {
    std::mt19937 random(7);
    std::vector<uint8_t> noise(20000);
    for (auto& b : noise) b = static_cast<uint8_t>(random());
    EXPECT_FALSE(CAudioStream::Open(Shared(noise), 44100));
    auto oggNoise = noise;
    // Noise behind the OGG page signature must still be refused.
    std::memcpy(oggNoise.data(), "OggS", 4);
    EXPECT_FALSE(CAudioStream::Open(Shared(oggNoise), 44100));
    EXPECT_FALSE(CAudioStream::Open(Shared({}), 44100));

    auto longOgg = MakeOgg(Tone(440, 3.0, 44100, 2), 44100, 2);
    auto longMp3 = MakeMp3(Tone(440, 3.0, 44100, 2), 44100, 2);
    for (const auto* bytes : {&longOgg, &longMp3}) {
        // Cut off three quarters of the way (past the headers, which take a good part of
        // a short OGG file), and with a stretch after the headers overwritten by noise.
        std::vector<uint8_t> half(bytes->begin(), bytes->begin() + 3 * bytes->size() / 4);
        auto stream = CAudioStream::Open(Shared(half), 44100);
        ASSERT_TRUE(stream);
        auto out = RenderAll(*stream);
        // 3 s at 44100 is 132300 frames; the three-quarter cut must give between 20000 and 125000
        // of them.
        EXPECT_GT(out.size() / 2, 20000u);
        EXPECT_LT(out.size() / 2, 125000u);

        auto broken = *bytes;
        // Random bytes from the middle to three quarters of the file, with looping on, so damaged
        // data is decoded again on each pass; 100000 frames cap the render.
        for (size_t i = broken.size() / 2; i < 3 * broken.size() / 4; ++i) broken[i] = static_cast<uint8_t>(random());
        stream = CAudioStream::Open(Shared(broken), 44100);
        ASSERT_TRUE(stream);
        stream->SetLoopCount(CAudioStream::kLoopForever);
        out = RenderAll(*stream, 100000);
        // Whatever comes out of the damaged part, nothing gets near full scale.
        for (int16_t v : out) ASSERT_LT(std::abs(v), 20000);
    }
}

TEST(AudioStream, APieceWithNothingToPlayEndsEvenWhenLooping) {
    // The OGG headers alone open, but there is no sound after them; looping for ever
    // must not spin.
    const auto& ogg = OggTone();
    size_t headers = 0;
    // Walks OGG pages: the granule position is the 8 bytes at offset 6, the segment count is at 26
    // and the segment sizes follow from 27; a page's length is 27 + segments + their summed sizes.
    for (size_t pos = 0; pos + 27 < ogg.size();) {
        uint64_t granule = 0;
        std::memcpy(&granule, &ogg[pos + 6], 8);
        if (granule != 0) break;  // the first page with sound
        size_t segments = ogg[pos + 26], body = 0;
        for (size_t i = 0; i < segments; ++i) body += ogg[pos + 27 + i];
        pos += 27 + segments + body;
        headers = pos;
    }
    ASSERT_GT(headers, 0u);
    std::vector<uint8_t> bytes(ogg.begin(), ogg.begin() + headers);
    auto stream = CAudioStream::Open(Shared(bytes), 44100);
    // Refusing to open is accepted; the test only checks a stream that opens yet has no audio.
    if (!stream) GTEST_SKIP() << "the headers alone were refused, which is also fine";
    stream->SetLoopCount(CAudioStream::kLoopForever);
    // RenderAll returns at the first short block, so an empty result means the first Render gave
    // no frames.
    EXPECT_TRUE(RenderAll(*stream).empty());
    EXPECT_TRUE(stream->HasEnded());
}

TEST(AudioStream, StreamsMixOnVoicesAndReplayFromTheStart) {
    CAudioMixer mixer(44100, 4);
    uint32_t ogg = mixer.OpenStream(Shared(OggTone()), false);
    uint32_t mp3 = mixer.OpenStream(Shared(Mp3Tone()), true);
    // OpenStream returns id 0 for data it cannot open, as the three-byte case below shows.
    ASSERT_NE(ogg, 0u);
    ASSERT_NE(mp3, 0u);
    EXPECT_EQ(mixer.OpenStream(Shared({1, 2, 3}), false), 0u);
    int a = mixer.PlayStream(ogg, false);
    int b = mixer.PlayStream(mp3, false);
    // Hard panning puts the OGG on the left side and the MP3 on the right, so each can be measured
    // apart.
    mixer.SetPan(a, 0);
    mixer.SetPan(b, 255);
    std::vector<int16_t> out(2 * 44100);
    mixer.Mix(out.data(), 44100);
    // The OGG piece (left) has ended after half a second; the looping MP3 (right) goes on.
    EXPECT_GT(Rms(out, 0, 2000, 20000), 5000);
    // The OGG's 22050 frames end well before frame 24000, leaving the left side near silent.
    EXPECT_LT(Rms(out, 0, 24000, 44100), 10);
    EXPECT_GT(Rms(out, 1, 30000, 44100), 5000);
    EXPECT_FALSE(mixer.IsPlaying(a));
    EXPECT_TRUE(mixer.IsPlaying(b));
    // Playing the ended piece again starts it over.
    a = mixer.PlayStream(ogg, false);
    mixer.Mix(out.data(), 4000);
    EXPECT_GT(Rms(out, 0, 1000, 4000), 5000);
    mixer.CloseStream(ogg);
    mixer.CloseStream(mp3);
    mixer.Mix(out.data(), 200);
    // After closing, the 200 mixed frames let both voices fade out, and the closed id is refused.
    EXPECT_EQ(mixer.GetActiveVoiceCount(), 0);
    EXPECT_EQ(mixer.PlayStream(ogg, false), -1);
}

TEST(AudioStream, MusicTakesAnEffectsVoiceWhenAllAreBusy) {
    CAudioMixer mixer(44100, 2);
    std::vector<int16_t> flat(2 * 100000, 1000);
    uint32_t sample = mixer.AddSample(std::make_unique<CAudioSample>(flat));
    int older = mixer.PlaySample(sample, false);
    int16_t out[2 * 100];
    mixer.Mix(out, 100);
    int newer = mixer.PlaySample(sample, false);
    // Both voices are busy with effects, so a third effect is refused.
    EXPECT_EQ(mixer.PlaySample(sample, false), -1);  // effects just miss out
    uint32_t music = mixer.OpenStream(Shared(OggTone()), true);
    int channel = mixer.PlayStream(music, false);
    EXPECT_GE(channel, 0);
    // The music took the voice of the effect started first, leaving the newer one.
    EXPECT_FALSE(mixer.IsPlaying(older));
    EXPECT_TRUE(mixer.IsPlaying(newer));
    // With only music on the voices, a second piece finds nothing to take.
    CAudioMixer full(44100, 1);
    full.PlayStream(full.OpenStream(Shared(OggTone()), true), false);
    // The one voice already holds music, so the second piece is refused instead of taking it.
    EXPECT_EQ(full.PlayStream(full.OpenStream(Shared(Mp3Tone()), true), false), -1);
}
