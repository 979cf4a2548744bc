#pragma once
// Compressed music decoded a little at a time from a block of memory: OGG Vorbis through
// libvorbisfile and MP3 through libmpg123. A decoder always hands out interleaved signed
// 16-bit stereo at the rate the file announced when it was opened, whatever the channel
// layout of the file, so the mixer has one shape of data to resample.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Bounzel {

class CAudioDecoder {
public:
    enum EKind { kOgg, kMp3 };
    // Rates outside this range are taken as a broken header rather than a strange file.
    static constexpr int kMinRate = 1000;
    static constexpr int kMaxRate = 192000;

    virtual ~CAudioDecoder() = default;

    // Decodes up to maxFrames stereo frames into out (2 x maxFrames values). Returns the
    // frames written; 0 means the end of the data or data that cannot be decoded any
    // further, which the caller treats the same way.
    virtual int Decode(int16_t* out, int maxFrames) = 0;
    // Goes back to the first sample; false when the data cannot be restarted.
    virtual bool Rewind() = 0;

    int GetRate() const { return m_rate; }
    EKind GetKind() const { return m_kind; }

    // Opens whichever of the two formats the bytes hold, or nothing when they are neither.
    // The bytes must outlive the decoder.
    static std::unique_ptr<CAudioDecoder> Open(const uint8_t* data, size_t size);
    static std::unique_ptr<CAudioDecoder> OpenOgg(const uint8_t* data, size_t size);
    static std::unique_ptr<CAudioDecoder> OpenMp3(const uint8_t* data, size_t size);

protected:
    explicit CAudioDecoder(EKind kind) : m_kind(kind) {}
    // Turns frames of any channel count into stereo: one channel is copied to both sides,
    // more keep the front left (channel 0) and the front right (channel rightIndex).
    static void ToStereo(const int16_t* in, int channels, int rightIndex, int frames, int16_t* out);

    int m_rate = 0;
    EKind m_kind;
};

}  // namespace Bounzel
