#pragma once
// The audio layer as the game sees it: an output device opened through SDL 1.2 at a
// given rate with a given number of voices, fed by a CAudioMixer from SDL's audio thread,
// and file reading through callbacks the game installs, so samples come from the game's
// own files (on disk or inside archives) rather than from paths the layer opens itself.
//
// The layer can also run without a device (kOutputNone): nothing is opened and the
// mixer only produces samples when someone calls Mix.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_mixer.h"

namespace Bounzel {

// How the layer reads a file. The "name" is whatever the game passed to LoadSample; the
// game hands over the address of a file object it has already opened.
struct SAudioFileCallbacks {
    void* (*open)(const void* name) = nullptr;               // the handle, or nullptr
    void (*close)(void* handle) = nullptr;
    int (*read)(void* buffer, int size, void* handle) = nullptr;  // bytes read
    int (*seek)(void* handle, int position, int mode) = nullptr;  // 0 from the start, 1 from here, 2 from the end; 0 on success
    int (*tell)(void* handle) = nullptr;
};

class CAudioSystem {
public:
    enum EOutput { kOutputDevice, kOutputNone };
    // Samples per device buffer: 1024 frames is 23 ms at 44100 Hz.
    static constexpr int kDeviceBufferFrames = 1024;

    CAudioSystem();
    ~CAudioSystem();
    CAudioSystem(const CAudioSystem&) = delete;
    CAudioSystem& operator=(const CAudioSystem&) = delete;

    // Opens the output (signed 16-bit stereo at rate) with voices voices. False, with the
    // reason in error, when the device cannot be opened.
    bool Init(int rate, int voices, EOutput output = kOutputDevice, std::string* error = nullptr);
    // Stops the device and frees every sample and stream still loaded.
    void Close();
    bool IsOpen() const { return m_mixer != nullptr; }
    bool HasDevice() const { return m_device; }
    // Only while open.
    CAudioMixer& GetMixer() { return *m_mixer; }

    // Until callbacks are installed, a name is a path opened with the C library.
    void SetFileCallbacks(const SAudioFileCallbacks& callbacks);
    // Reads the whole file through the callbacks (closing it afterwards) and loads it as
    // a WAV sample; 0 on failure with the reason in error.
    uint32_t LoadSample(const void* name, std::string* error = nullptr);

private:
    std::unique_ptr<CAudioMixer> m_mixer;
    SAudioFileCallbacks m_files;
    bool m_device = false;
};

}  // namespace Bounzel
