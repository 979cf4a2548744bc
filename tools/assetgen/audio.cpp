/*
 * Turns generated samples into finished sounds and files. COsc and CSvf keep their running state
 * in members, so each object serves one voice and must be called once per sample, in order.
 * FinishEffect is the last step on an effect before it is written. The three encoders take floats
 * in -1..1 (stereo interleaved left, right) and return the whole file as bytes; EncodeMp3 and
 * EncodeOgg return an empty vector when their library rejects the settings or fails.
 */
#include "audio.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "generator.h"

namespace AssetGen {

// Polynomial correction for the jump at the phase wrap, spread over one step dt on each side: just
// after 0 it runs from -1 at t=0 to 0 at t=dt, and just before 1 from 0 to 1 at t=1. m_dt comes
// from the last Advance, which must run first.
float COsc::Blep(float t) const {
    const float dt = m_dt;
    if (t < dt) { t /= dt; return t + t - t * t - 1.0f; }
    if (t > 1.0f - dt) { t = (t - 1.0f) / dt; return t * t + t + t + 1.0f; }
    return 0.0f;
}

float COsc::Saw(float hz) {
    Advance(hz);
    // The plain ramp jumps from +1 to -1 as the phase wraps, and subtracting the correction rounds
    // that step off; at 440 Hz, dt is about 0.00998, so only samples that close to the wrap
    // change.
    return 2.0f * phase - 1.0f - Blep(phase);
}

float COsc::Pulse(float hz, float width) {
    Advance(hz);
    // Two jumps: up at phase 0, corrected at phase itself, and down at phase = width, corrected by
    // giving Blep the phase shifted by width and wrapped into 0..1.
    float v = phase < width ? 1.0f : -1.0f;
    v += Blep(phase);
    float t2 = phase - width;
    t2 -= std::floor(t2);
    v -= Blep(t2);
    return v;
}

void CSvf::Run(float in, float cutoff, float resonance) {
    // The top of the clamp is a fifth of the rate, 8820 Hz, which gives x = 3.14159 × 8820 / 88200
    // ≈ 0.314.
    cutoff = std::clamp(cutoff, 20.0f, float(kRate) * 0.2f);
    // 2 sin(x) by its series: x stays below 0.32, where three terms are exact enough,
    // and this runs for every sample of every voice.
    const float x = 3.14159265f * cutoff / float(kRate * 2), x2 = x * x;
    const float f = 2.0f * x * (1.0f - x2 / 6.0f * (1.0f - x2 / 20.0f));
    // Resonance 0 gives damping q = 2, and 0.95 gives q = 0.1. Each of the two passes advances
    // half a sample, which is why x divides by twice the rate; low, band and high carry over to
    // the next call.
    const float q = 2.0f - 2.0f * std::clamp(resonance, 0.0f, 0.95f);
    for (int i = 0; i < 2; ++i) {
        low += f * band;
        high = in - low - q * band;
        band += f * high;
    }
}

void FinishEffect(std::vector<float>& s, float peakDb) {
    if (s.empty()) return;
    // DC blocker.
    float x1 = 0, y1 = 0;
    for (float& v : s) {
        // A one-pole high-pass: a constant offset leaks away by 0.5% a sample, while changes pass
        // through.
        const float y = v - x1 + 0.995f * y1;
        x1 = v;
        y1 = y;
        v = y;
    }
    // At 44100 Hz the ramps are 88 and 441 samples. The min keeps them inside short buffers, where
    // they then overlap; the first and last samples both become 0.
    const size_t in = std::min(s.size(), size_t(kRate * 0.002));
    const size_t out = std::min(s.size(), size_t(kRate * 0.010));
    for (size_t i = 0; i < in; ++i) s[i] *= float(i) / float(in);
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= float(i) / float(out);
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    // An all-zero buffer has no peak to scale by.
    if (peak <= 0) return;
    // With the cap at -1 dB, asking for 0 dB still leaves the loudest sample at about 0.891.
    const float k = DbGain(std::min(peakDb, -1.0f)) / peak;
    for (float& v : s) v *= k;
}

static void Put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
static void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }

std::vector<uint8_t> EncodeWav(const std::vector<float>& s, int channels) {
    std::vector<uint8_t> b;
    // Two bytes per value, so s.size() counts the samples of all channels; the RIFF size adds the
    // 36 header bytes that follow it.
    const uint32_t data = uint32_t(s.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Put32(b, 36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, uint16_t(channels));
    Put32(b, kRate);
    Put32(b, uint32_t(kRate * 2 * channels));
    Put16(b, uint16_t(2 * channels));
    Put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, data);
    for (float v : s) {
        // Out-of-range values saturate. For example, 0.5 gives 16384 (16383.5 rounded away from
        // zero) and -1 gives -32767.
        const int q = int(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        Put16(b, uint16_t(int16_t(q)));
    }
    return b;
}

std::vector<uint8_t> EncodeMp3(const std::vector<float>& stereo, int kbps) {
    lame_global_flags* gf = lame_init();
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 5);
    // The info frame records the encoder delay and padding, so players that know it
    // (mpg123 does) loop the piece without a gap.
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return {};
    }
    // Splits the interleaved input, dropping an odd last value, and scales it to the 16-bit range
    // the float encode call takes.
    const size_t frames = stereo.size() / 2;
    std::vector<float> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = stereo[i * 2] * 32767.0f;
        right[i] = stereo[i * 2 + 1] * 32767.0f;
    }
    std::vector<uint8_t> out;
    // Output room for one 8192-frame chunk: 1.25 bytes a frame plus 7200, taken four times.
    std::vector<unsigned char> buf(size_t(1.25 * 8192 + 7200) * 4);
    const size_t chunk = 8192;
    for (size_t i = 0; i < frames; i += chunk) {
        const int n = int(std::min(chunk, frames - i));
        const int got = lame_encode_buffer_float(gf, &left[i], &right[i], n, buf.data(), int(buf.size()));
        if (got < 0) { lame_close(gf); return {}; }
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    const int got = lame_encode_flush(gf, buf.data(), int(buf.size()));
    if (got > 0) out.insert(out.end(), buf.begin(), buf.begin() + got);
    const size_t tag = lame_get_lametag_frame(gf, buf.data(), buf.size());
    // The info frame is known only once the whole stream is encoded, so it overwrites the start of
    // the output, and only when the output is at least that long.
    if (tag > 0 && tag <= out.size()) std::memcpy(out.data(), buf.data(), tag);
    lame_close(gf);
    return out;
}

std::vector<uint8_t> EncodeOgg(const std::vector<float>& input, float quality, bool loop) {
    // A loop is encoded with its own beginning after its end, and the stream's last
    // granule position says where the piece really ends: the decoder drops the extra
    // samples, and the final block is coded with the music that follows the loop point
    // instead of a cut to silence, which would otherwise leave a click at the join.
    const size_t total = input.size() / 2;
    std::vector<float> stereo = input;
    // Appends up to 8192 frames from the start, so a 100000-frame loop is encoded as 108192
    // frames.
    if (loop) {
        const size_t extra = std::min<size_t>(total, 8192);
        stereo.insert(stereo.end(), input.begin(), input.begin() + long(extra * 2));
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, kRate, quality) != 0) {
        vorbis_info_clear(&vi);
        return {};
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "Bounzel");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed stream serial number keeps the file the same on every run.
    ogg_stream_init(&os, 0x424F554E);
    std::vector<uint8_t> out;
    auto flushPage = [&](ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet header, comments, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) flushPage(og);
    const size_t frames = stereo.size() / 2;
    const size_t chunk = 4096;
    ogg_packet op;
    bool finished = false;
    for (size_t i = 0; i <= frames; i += chunk) {
        const size_t n = std::min(chunk, frames - std::min(i, frames));
        // A pass with no new samples tells the encoder the input has ended; its last blocks are
        // drained below before the break.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t k = 0; k < n; ++k) {
                buf[0][k] = stereo[(i + k) * 2];
                buf[1][k] = stereo[(i + k) * 2 + 1];
            }
            vorbis_analysis_wrote(&vd, int(n));
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                if (finished) continue;
                // The first packet to reach total is cut back to it and ends the stream, so a
                // packet at, say, 100352 in a 100000-frame loop gets 100000. Later packets are
                // still drained but are dropped.
                if (loop && op.granulepos >= ogg_int64_t(total)) {
                    op.granulepos = ogg_int64_t(total);
                    op.e_o_s = 1;
                    finished = true;
                }
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) flushPage(og);
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &og)) flushPage(og);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace AssetGen
