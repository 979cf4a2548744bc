#include "platform/audio/audio_decoder.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

namespace Bounzel {

void CAudioDecoder::ToStereo(const int16_t* in, int channels, int rightIndex, int frames, int16_t* out) {
    if (channels == 2) {
        std::memmove(out, in, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
        return;
    }
    if (channels == 1) {
        // Walk backwards so in and out may be the same buffer.
        for (int i = frames - 1; i >= 0; --i) out[2 * i] = out[2 * i + 1] = in[i];
        return;
    }
    // Fewer values out than in: forwards is safe in place.
    for (int i = 0; i < frames; ++i) {
        const int16_t* f = in + static_cast<size_t>(i) * channels;
        int16_t l = f[0], r = f[rightIndex];
        out[2 * i] = l;
        out[2 * i + 1] = r;
    }
}

// ---------------------------------------------------------------------------- OGG

namespace {

struct SMemoryCursor {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

size_t OggRead(void* ptr, size_t size, size_t count, void* source) {
    auto* c = static_cast<SMemoryCursor*>(source);
    if (size == 0) return 0;
    size_t want = size * count;
    if (count != 0 && want / count != size) return 0;
    size_t n = std::min(want, c->size - c->pos);
    std::memcpy(ptr, c->data + c->pos, n);
    c->pos += n;
    return n / size;
}

class COggDecoder : public CAudioDecoder {
public:
    COggDecoder() : CAudioDecoder(kOgg) {}
    ~COggDecoder() override {
        if (m_open) ov_clear(&m_file);
    }

    bool Open(const uint8_t* data, size_t size) {
        m_cursor = {data, size, 0};
        // Opened as a stream that cannot seek: libvorbisfile then reads pages in order as
        // it plays, instead of first walking the whole file to map its sections, which
        // fails outright on a file damaged anywhere. Going back to the start is a reopen.
        ov_callbacks callbacks = {OggRead, nullptr, nullptr, nullptr};
        if (ov_open_callbacks(&m_cursor, &m_file, nullptr, 0, callbacks) != 0) return false;
        m_open = true;
        vorbis_info* info = ov_info(&m_file, -1);
        if (!info || info->channels < 1 || info->rate < kMinRate || info->rate > kMaxRate) return false;
        m_rate = static_cast<int>(info->rate);
        return true;
    }

    int Decode(int16_t* out, int maxFrames) override {
        if (m_ended || maxFrames <= 0) return 0;
        // A broken stream can report holes over and over without moving on; a bounded
        // number of tries keeps the audio thread from spinning on it.
        for (int tries = 0; tries < 64; ++tries) {
            int section = 0;
            vorbis_info* info = ov_info(&m_file, -1);
            int channels = info ? info->channels : 0;
            if (channels < 1 || channels > 255) break;
            // Ask for no more interleaved samples than fit the stereo output once narrowed,
            // and no more than the scratch buffer holds.
            size_t frames = std::min<size_t>(maxFrames, kScratch / channels);
            if (frames == 0) break;
            long got = ov_read(&m_file, reinterpret_cast<char*>(m_scratch), static_cast<int>(frames * channels * 2),
                               0, 2, 1, &section);
            if (got == OV_HOLE) continue;
            if (got <= 0) break;
            // The section just read may have a channel count of its own.
            vorbis_info* now = ov_info(&m_file, section);
            int ch = now ? now->channels : channels;
            if (ch < 1) break;
            int n = static_cast<int>(got / (2 * ch));
            if (n <= 0) continue;
            n = std::min(n, maxFrames);
            ToStereo(m_scratch, ch, ch == 3 || ch >= 5 ? 2 : 1, n, out);
            return n;
        }
        m_ended = true;
        return 0;
    }

    bool Rewind() override {
        m_ended = false;
        if (m_open) ov_clear(&m_file);
        m_open = false;
        m_cursor.pos = 0;
        ov_callbacks callbacks = {OggRead, nullptr, nullptr, nullptr};
        if (ov_open_callbacks(&m_cursor, &m_file, nullptr, 0, callbacks) != 0) {
            m_ended = true;
            return false;
        }
        m_open = true;
        return true;
    }

private:
    static constexpr size_t kScratch = 8192;  // 16-bit values
    SMemoryCursor m_cursor;
    OggVorbis_File m_file{};
    bool m_open = false;
    bool m_ended = false;
    int16_t m_scratch[kScratch];
};

// ---------------------------------------------------------------------------- MP3

class CMp3Decoder : public CAudioDecoder {
public:
    CMp3Decoder() : CAudioDecoder(kMp3) {}
    ~CMp3Decoder() override {
        if (m_handle) {
            mpg123_close(m_handle);
            mpg123_delete(m_handle);
        }
    }

    bool Open(const uint8_t* data, size_t size) {
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
        m_data = data;
        m_size = size;
        int err = MPG123_OK;
        m_handle = mpg123_new(nullptr, &err);
        if (!m_handle) return false;
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Looping music carries an encoder tag with its exact length; gapless decoding
        // trims the encoder's padding so the loop point has no gap.
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0.0);
        // Random bytes often hold something that looks like a frame header; a short
        // search keeps garbage from being taken for music far into the data.
        mpg123_param(m_handle, MPG123_RESYNC_LIMIT, 4096, 0.0);
        // Every rate and layout the decoder knows, always as signed 16-bit.
        mpg123_format_none(m_handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (!Restart()) return false;
        // Read up to the first frame so the rate is known and garbage is refused here
        // rather than while it plays.
        for (int tries = 0; tries < 256; ++tries) {
            size_t done = 0;
            int r = mpg123_read(m_handle, nullptr, 0, &done);
            if (r == MPG123_NEW_FORMAT) return ReadFormat();
            if (r == MPG123_NEED_MORE) {
                if (!Feed()) return false;
                continue;
            }
            if (r != MPG123_OK) return false;
        }
        return false;
    }

    int Decode(int16_t* out, int maxFrames) override {
        if (m_ended || maxFrames <= 0) return 0;
        for (int tries = 0; tries < 256; ++tries) {
            size_t frames = std::min<size_t>(maxFrames, kScratch / 2);
            size_t done = 0;
            int r = mpg123_read(m_handle, reinterpret_cast<unsigned char*>(m_scratch),
                                frames * m_channels * 2, &done);
            int n = static_cast<int>(done / (2 * static_cast<size_t>(m_channels)));
            if (n > 0) {
                n = std::min(n, maxFrames);
                ToStereo(m_scratch, m_channels, 1, n, out);
            }
            if (r == MPG123_NEW_FORMAT) {
                if (!ReadFormat()) break;
            } else if (r == MPG123_NEED_MORE) {
                if (!Feed() && n == 0) break;
            } else if (r != MPG123_OK) {
                // Anything else (the end, or an error mpg123 cannot get past) ends the
                // piece; what was decoded before it still plays.
                if (n == 0) break;
                m_ended = true;
            }
            if (n > 0) return n;
        }
        m_ended = true;
        return 0;
    }

    bool Rewind() override {
        m_ended = false;
        if (!Restart()) {
            m_ended = true;
            return false;
        }
        return true;
    }

private:
    static constexpr size_t kScratch = 8192;
    static constexpr size_t kFeedSize = 16384;

    bool Restart() {
        mpg123_close(m_handle);
        m_fed = 0;
        return mpg123_open_feed(m_handle) == MPG123_OK;
    }
    bool Feed() {
        if (m_fed >= m_size) return false;
        size_t n = std::min(kFeedSize, m_size - m_fed);
        if (mpg123_feed(m_handle, m_data + m_fed, n) != MPG123_OK) return false;
        m_fed += n;
        return true;
    }
    bool ReadFormat() {
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK) return false;
        if (channels < 1 || channels > 2 || encoding != MPG123_ENC_SIGNED_16) return false;
        if (rate < kMinRate || rate > kMaxRate) return false;
        // A piece keeps the rate it started with; a later frame at another rate (which a
        // well-made file never has) plays at the wrong pitch rather than failing.
        if (m_rate == 0) m_rate = static_cast<int>(rate);
        m_channels = channels;
        return true;
    }

    mpg123_handle* m_handle = nullptr;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_fed = 0;
    int m_channels = 2;
    bool m_ended = false;
    int16_t m_scratch[kScratch];
};

}  // namespace

std::unique_ptr<CAudioDecoder> CAudioDecoder::OpenOgg(const uint8_t* data, size_t size) {
    auto decoder = std::make_unique<COggDecoder>();
    if (!data || !decoder->Open(data, size)) return nullptr;
    return decoder;
}

std::unique_ptr<CAudioDecoder> CAudioDecoder::OpenMp3(const uint8_t* data, size_t size) {
    auto decoder = std::make_unique<CMp3Decoder>();
    if (!data || !decoder->Open(data, size)) return nullptr;
    return decoder;
}

std::unique_ptr<CAudioDecoder> CAudioDecoder::Open(const uint8_t* data, size_t size) {
    if (!data || size == 0) return nullptr;
    // An OGG file starts with its page signature; everything else is given to the MP3
    // decoder, which also skips an ID3 tag in front of the first frame.
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return OpenOgg(data, size);
    return OpenMp3(data, size);
}

}  // namespace Bounzel
