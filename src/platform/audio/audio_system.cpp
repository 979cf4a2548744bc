/*
 * Owns the mixer and, when asked, an SDL 1.2 audio device whose callback thread pulls mixed frames
 * from it, together with the file callbacks used to read samples. Init tears down any earlier
 * setup, builds the mixer and opens the device with the mixer as callback data. Playback starts
 * only after that. Close stops the device before it frees the mixer. LoadSample reads a whole file
 * through the installed callbacks and hands the bytes to the mixer. The default callbacks treat a
 * name as a C-library path.
 */
#include "platform/audio/audio_system.h"

#include <cstdio>
#include <vector>

#include <SDL.h>

namespace Bounzel {

namespace {

void* StdOpen(const void* name) { return std::fopen(static_cast<const char*>(name), "rb"); }
void StdClose(void* handle) { std::fclose(static_cast<FILE*>(handle)); }
int StdRead(void* buffer, int size, void* handle) {
    return size > 0 ? static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(size), static_cast<FILE*>(handle))) : 0;
}
int StdSeek(void* handle, int position, int mode) {
    // Modes outside 0 to 2 return 1, the callbacks' failure result, without reaching fseek.
    if (mode < 0 || mode > 2) return 1;
    return std::fseek(static_cast<FILE*>(handle), position, mode == 0 ? SEEK_SET : mode == 1 ? SEEK_CUR : SEEK_END) ? 1 : 0;
}
int StdTell(void* handle) { return static_cast<int>(std::ftell(static_cast<FILE*>(handle))); }

SAudioFileCallbacks StdCallbacks() {
    SAudioFileCallbacks c;
    c.open = StdOpen;
    c.close = StdClose;
    c.read = StdRead;
    c.seek = StdSeek;
    c.tell = StdTell;
    return c;
}

void DeviceCallback(void* user, Uint8* stream, int length) {
    // SDL gives the length in bytes, and a stereo 16-bit frame is 4 bytes, so 4096 bytes is 1024
    // frames.
    static_cast<CAudioMixer*>(user)->Mix(reinterpret_cast<int16_t*>(stream), length / 4);
}

}  // namespace

CAudioSystem::CAudioSystem() : m_files(StdCallbacks()) {}

CAudioSystem::~CAudioSystem() { Close(); }

bool CAudioSystem::Init(int rate, int voices, EOutput output, std::string* error) {
    // Closing first means a second Init never leaves an older device or mixer running.
    Close();
    auto mixer = std::make_unique<CAudioMixer>(rate, voices);
    if (output == kOutputDevice) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = mixer->GetRate();
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kDeviceBufferFrames;
        want.callback = DeviceCallback;
        // The callback uses the mixer object directly; moving the unique_ptr into m_mixer below
        // keeps the same object, so this pointer stays valid.
        want.userdata = mixer.get();
        // No "obtained" format: SDL then converts to whatever the hardware wants and the
        // mixer always works in the format asked for.
        if (SDL_OpenAudio(&want, nullptr) < 0) {
            if (error) *error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        m_device = true;
    }
    m_mixer = std::move(mixer);
    // SDL 1.2 opens the device paused; it is unpaused only once m_mixer holds the mixer.
    if (m_device) SDL_PauseAudio(0);
    return true;
}

void CAudioSystem::Close() {
    if (m_device) {
        // Closing joins SDL's audio thread, so nothing mixes once the mixer goes.
        SDL_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_device = false;
    }
    m_mixer.reset();
}

void CAudioSystem::SetFileCallbacks(const SAudioFileCallbacks& callbacks) {
    // All five callbacks are needed; a partial set falls back to the C-library ones rather than
    // keeping a null pointer.
    if (callbacks.open && callbacks.close && callbacks.read && callbacks.seek && callbacks.tell)
        m_files = callbacks;
    else
        m_files = StdCallbacks();
}

uint32_t CAudioSystem::LoadSample(const void* name, std::string* error) {
    if (!m_mixer) {
        if (error) *error = "audio is not open";
        return 0;
    }
    void* handle = m_files.open(name);
    if (!handle) {
        if (error) *error = "cannot open the file";
        return 0;
    }
    // Read until the file runs dry rather than trusting a size: the size of a damaged
    // archive member may not match what can be read.
    std::vector<uint8_t> bytes;
    bool tooLarge = false;
    uint8_t block[16384];
    for (;;) {
        int got = m_files.read(block, static_cast<int>(sizeof block), handle);
        if (got <= 0) break;
        // A callback that claims more bytes than it was asked for is clipped, so insert never
        // reads past block.
        if (got > static_cast<int>(sizeof block)) got = static_cast<int>(sizeof block);
        // The check comes before appending, so the buffer never grows beyond kMaxFileSize (64
        // MiB).
        if (bytes.size() + static_cast<size_t>(got) > CAudioSample::kMaxFileSize) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    m_files.close(handle);
    if (tooLarge) {
        if (error) *error = "file too large";
        return 0;
    }
    // The result, and any reason in error, come from the mixer's LoadWav.
    return m_mixer->LoadWav(bytes.data(), bytes.size(), error);
}

}  // namespace Bounzel
