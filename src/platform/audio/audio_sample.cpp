#include "platform/audio/audio_sample.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

namespace Bounzel {

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = v & 0xff; p[1] = (v >> 8) & 0xff; p[2] = (v >> 16) & 0xff; p[3] = v >> 24;
}

bool Fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

// Walks the chunks of a RIFF WAVE file and checks what SDL's loader will rely on: a
// plain PCM "fmt " chunk with sensible numbers, then a "data" chunk. Only PCM is taken:
// the game's effects are PCM, and the compressed WAV encodings are where old loaders
// read past their buffers. A data chunk longer than the file is shortened in place to
// the bytes that are there.
struct SWavInfo {
    uint32_t channels = 0, rate = 0, bits = 0, dataBytes = 0;
};

bool CheckWav(std::vector<uint8_t>& bytes, SWavInfo& info, std::string* error) {
    size_t size = bytes.size();
    uint8_t* d = bytes.data();
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF WAVE file");
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= size) {
        uint32_t length = Le32(d + pos + 4);
        size_t body = pos + 8;
        size_t left = size - body;
        if (std::memcmp(d + pos, "fmt ", 4) == 0) {
            if (length < 16 || left < 16) return Fail(error, "format chunk too short");
            uint16_t tag = Le16(d + body), channels = Le16(d + body + 2);
            uint32_t rate = Le32(d + body + 4);
            uint16_t align = Le16(d + body + 12), bits = Le16(d + body + 14);
            if (tag != 1) return Fail(error, "not PCM (only plain PCM WAV files are played)");
            if (channels < 1 || channels > 2) return Fail(error, "unsupported channel count");
            if (rate < 1000 || rate > 192000) return Fail(error, "unsupported sample rate");
            if (bits != 8 && bits != 16) return Fail(error, "unsupported sample size");
            if (align != channels * bits / 8) return Fail(error, "inconsistent block size");
            info.channels = channels;
            info.rate = rate;
            info.bits = bits;
            haveFormat = true;
        } else if (std::memcmp(d + pos, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "data before format");
            if (length > left) PutLe32(d + pos + 4, static_cast<uint32_t>(left));
            info.dataBytes = static_cast<uint32_t>(std::min<size_t>(length, left));
            return true;
        }
        if (length > left) return Fail(error, "chunk runs past the end of the file");
        pos = body + length + (length & 1);
    }
    return Fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

// Stereo 16-bit frames from one rate to another by linear interpolation. SDL 1.2's own
// converter only doubles and halves and leaves any remaining ratio alone, so a 32000 or
// 48000 Hz effect would play at the wrong pitch; this does the whole step instead.
std::vector<int16_t> Resample(const int16_t* in, size_t frames, uint32_t from, uint32_t to) {
    size_t outFrames = static_cast<size_t>(static_cast<uint64_t>(frames) * to / from);
    std::vector<int16_t> out(2 * outFrames);
    uint64_t step = (static_cast<uint64_t>(from) << 32) / to;
    uint64_t position = 0;
    for (size_t k = 0; k < outFrames; ++k, position += step) {
        size_t i = static_cast<size_t>(position >> 32);
        if (i + 1 >= frames) {
            out[2 * k] = in[2 * (frames - 1)];
            out[2 * k + 1] = in[2 * (frames - 1) + 1];
            continue;
        }
        int32_t frac = static_cast<int32_t>((position & 0xffffffffu) >> 17);
        const int16_t* a = in + 2 * i;
        out[2 * k] = static_cast<int16_t>(a[0] + (((a[2] - a[0]) * frac) >> 15));
        out[2 * k + 1] = static_cast<int16_t>(a[1] + (((a[3] - a[1]) * frac) >> 15));
    }
    return out;
}

}  // namespace

std::unique_ptr<CAudioSample> CAudioSample::LoadWav(const uint8_t* data, size_t size, int rate,
                                                    std::string* error) {
    if (!data || size == 0) return Fail(error, "empty file"), nullptr;
    if (size > kMaxFileSize) return Fail(error, "file too large"), nullptr;
    std::vector<uint8_t> bytes(data, data + size);
    SWavInfo info;
    if (!CheckWav(bytes, info, error)) return nullptr;
    if (rate <= 0) return Fail(error, "no output rate"), nullptr;
    // What the effect will take once it is stereo 16-bit at the output rate; a long
    // recording at a low rate would grow far beyond its file.
    uint64_t inFrames = info.dataBytes / (info.channels * info.bits / 8);
    if (inFrames * static_cast<uint64_t>(rate) / info.rate * 4 > kMaxFileSize)
        return Fail(error, "too long for a sound effect"), nullptr;

    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return Fail(error, "out of memory"), nullptr;
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        if (error) *error = std::string("SDL could not read it: ") + SDL_GetError();
        return nullptr;
    }
    // Whole frames only: SDL's converters assume them.
    uint32_t frameBytes = spec.channels * ((spec.format & 0xff) / 8);
    if (frameBytes == 0) frameBytes = 1;
    length -= length % frameBytes;

    // SDL makes it stereo 16-bit at its own rate; the rate is changed below.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2, spec.freq) < 0) {
        SDL_FreeWAV(buffer);
        return Fail(error, "SDL cannot convert it"), nullptr;
    }
    // SDL converts in place and may need len_mult times the room.
    size_t room = static_cast<size_t>(length) * (cvt.len_mult > 0 ? cvt.len_mult : 1) + 64;
    std::vector<uint8_t> work(room, 0);
    if (length) std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && length && SDL_ConvertAudio(&cvt) < 0) return Fail(error, "conversion failed"), nullptr;
    size_t outBytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
    outBytes = std::min(outBytes, room) & ~static_cast<size_t>(3);
    std::vector<int16_t> frames(outBytes / 2);
    if (outBytes) std::memcpy(frames.data(), work.data(), outBytes);
    if (spec.freq != rate && frames.size() >= 2)
        frames = Resample(frames.data(), frames.size() / 2, static_cast<uint32_t>(spec.freq), static_cast<uint32_t>(rate));
    return std::make_unique<CAudioSample>(std::move(frames));
}

}  // namespace Bounzel
