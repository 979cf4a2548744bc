/*
 * Builds test audio on the spot and measures what comes back. Tone makes an interleaved 16-bit
 * sine; MakeWav wraps any such samples in a 44-byte RIFF header, while MakeOgg and MakeMp3 run
 * them through libvorbisenc and LAME and return an empty vector when the encoder cannot be set up.
 * ZeroCrossings and Rms read decoded interleaved stereo, so tests check pitch and loudness within
 * tolerances instead of exact bytes. No state is kept between calls.
 */
#include "audio_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

namespace BounzelTest {

std::vector<int16_t> Tone(double frequency, double seconds, int rate, int channels, int peak) {
    // The frame count is truncated: 0.2 s at 44100 gives 8820 frames, and each frame repeats one
    // value on every channel.
    size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        auto v = static_cast<int16_t>(std::lround(peak * std::sin(2.0 * M_PI * frequency * i / rate)));
        for (int c = 0; c < channels; ++c) out[i * channels + c] = v;
    }
    return out;
}

namespace {
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xff);
    b.push_back(v >> 8);
}
}  // namespace

std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int rate, int channels, int bits) {
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * (bits / 8));
    std::vector<uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after this field: 4 bytes of WAVE, 24 of format chunk and 8
    // of data chunk header make the 36.
    Put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    // Format tag 1 is plain PCM, the only kind written here; the byte rate and block size that
    // follow come from channels and bits.
    Put16(b, 1);
    Put16(b, static_cast<uint16_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(b, static_cast<uint16_t>(channels * bits / 8));
    Put16(b, static_cast<uint16_t>(bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, dataBytes);
    for (int16_t s : samples) {
        // 8-bit WAV data is unsigned, so the top byte of the signed sample is shifted up by 128:
        // 12000 becomes 46 + 128 = 174.
        if (bits == 8)
            b.push_back(static_cast<uint8_t>((s >> 8) + 128));
        else
            Put16(b, static_cast<uint16_t>(s));
    }
    return b;
}

std::vector<uint8_t> MakeOgg(const std::vector<int16_t>& samples, int rate, int channels) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    ogg_packet header, comments, codes;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codes);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codes);
    ogg_page page;
    auto emit = [&] { out.insert(out.end(), page.header, page.header + page.header_len);
                      out.insert(out.end(), page.body, page.body + page.body_len); };
    while (ogg_stream_flush(&os, &page)) emit();

    size_t frames = samples.size() / channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // Feeds at most 1024 frames per pass; once every frame is in, a zero-length write marks
        // the end of input, so the encoder drains and finally emits a page flagged end-of-stream,
        // which ends the loop.
        size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    emit();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<uint8_t> MakeMp3(const std::vector<int16_t>& samples, int rate, int channels) {
    std::vector<uint8_t> out;
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    // Constant 64 kbit/s at quality 7 with no VBR tag frame; mono for one channel, joint stereo
    // otherwise.
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 7);
    lame_set_bWriteVbrTag(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return out;
    }
    int frames = static_cast<int>(samples.size() / channels);
    std::vector<unsigned char> buffer(static_cast<size_t>(1.25 * frames + 7200 + 16384));
    std::vector<int16_t> left(frames), right(frames);
    for (int i = 0; i < frames; ++i) {
        left[i] = samples[static_cast<size_t>(i) * channels];
        // The right side takes the last channel, so a mono input fills both sides with the same
        // samples.
        right[i] = samples[static_cast<size_t>(i) * channels + channels - 1];
    }
    int n = lame_encode_buffer(lame, left.data(), right.data(), frames, buffer.data(), static_cast<int>(buffer.size()));
    if (n > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    // Flushing emits the frames LAME still holds, or the tail of the tone would be lost.
    n = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    if (n > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    lame_close(lame);
    return out;
}

int ZeroCrossings(const std::vector<int16_t>& stereo, int channel) {
    int count = 0;
    bool positive = false, known = false;
    // Stride 2 assumes interleaved stereo. Samples under 200 in magnitude are skipped, so sign
    // changes are counted between loud samples only; a 441 Hz tone over 0.2 s gives about 2 × 88.2
    // ≈ 176.
    for (size_t i = channel; i < stereo.size(); i += 2) {
        if (std::abs(stereo[i]) < 200) continue;  // ignore the noise floor of lossy codecs
        bool p = stereo[i] > 0;
        if (known && p != positive) ++count;
        positive = p;
        known = true;
    }
    return count;
}

double Rms(const std::vector<int16_t>& stereo, int channel, size_t from, size_t to) {
    double sum = 0;
    size_t n = 0;
    // from and to are frame indices; to is clamped to the frame count, and an empty range returns
    // 0 instead of dividing by zero.
    to = std::min(to, stereo.size() / 2);
    for (size_t i = from; i < to; ++i) {
        double v = stereo[2 * i + channel];
        sum += v * v;
        ++n;
    }
    return n ? std::sqrt(sum / n) : 0.0;
}

}  // namespace BounzelTest
