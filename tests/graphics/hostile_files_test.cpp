// Picture, sound and sprite files built to hit the faults that image and sound loaders
// have been known for: palette indices past the palette, bit counts and colour counts that
// disagree, row pitches and width x height x bytes that overflow 32 bits, run-length
// packets that run past the image, truncated compressed streams, compressed and oversized
// WAV chunks, and sprite descriptions asking for absurd numbers of frames. Every one must
// load with a fallback or fail with a line in the log naming the file; none may crash or
// read outside a buffer (the sanitizer build runs this too).
// The cases live here because this test program links every loader: the codecs of the
// foundation, the sample loader of the sound host and the sprites.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/sprite.h"
#include "graphics_test_support.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_sample.h"

using namespace GraphicsTest;

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
void PutBe32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back((v >> shift) & 0xff);
}
void Append(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }

// A BMP with the usual 40-byte header; extra holds the palette and the pixels.
Bytes Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t coloursUsed, const Bytes& extra) {
    Bytes b;
    Append(b, "BM");
    Put32(b, 54 + static_cast<uint32_t>(extra.size()));
    Put32(b, 0);
    Put32(b, 54 + (bits == 8 ? (coloursUsed ? coloursUsed : 256) * 4 : 0));
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(width));
    Put32(b, static_cast<uint32_t>(height));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, compression);
    Put32(b, 0);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, coloursUsed);
    Put32(b, 0);
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

Bytes Tga(uint8_t type, uint8_t mapType, uint16_t mapLength, uint8_t mapBits, uint16_t width, uint16_t height,
          uint8_t bits, const Bytes& extra) {
    Bytes b{0, mapType, type};
    Put16(b, 0);
    Put16(b, mapLength);
    b.push_back(mapBits);
    Put32(b, 0);
    Put16(b, width);
    Put16(b, height);
    b.push_back(bits);
    b.push_back(0x20);
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

void PngChunk(Bytes& b, const char* tag, const Bytes& body) {
    PutBe32(b, static_cast<uint32_t>(body.size()));
    Bytes tagged(tag, tag + 4);
    tagged.insert(tagged.end(), body.begin(), body.end());
    b.insert(b.end(), tagged.begin(), tagged.end());
    PutBe32(b, static_cast<uint32_t>(crc32(0, tagged.data(), static_cast<uInt>(tagged.size()))));
}

// A PNG of the given header whose rows (each with its filter byte) are compressed into
// one IDAT chunk, of which only keep bytes are kept (all when negative).
Bytes Png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, const Bytes& palette, const Bytes& rows,
          long keep = -1) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    PutBe32(header, width);
    PutBe32(header, height);
    header.insert(header.end(), {depth, colourType, 0, 0, 0});
    PngChunk(b, "IHDR", header);
    if (!palette.empty()) PngChunk(b, "PLTE", palette);
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(keep >= 0 ? static_cast<size_t>(keep) : packedSize);
    PngChunk(b, "IDAT", packed);
    PngChunk(b, "IEND", {});
    return b;
}

Bytes Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits, uint32_t dataLength,
          size_t dataPresent, uint32_t formatLength = 16) {
    Bytes b;
    Append(b, "RIFF");
    Put32(b, 0);
    Append(b, "WAVE");
    Append(b, "fmt ");
    Put32(b, formatLength);
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    Append(b, "data");
    Put32(b, dataLength);
    for (size_t i = 0; i < dataPresent; ++i) b.push_back(static_cast<uint8_t>(i * 37));
    return b;
}

}  // namespace

namespace {
class HostileFiles : public CScratchTest {};
}  // namespace

TEST_F(HostileFiles, PicturesLoadWithAFallbackOrFailWithALogLine) {
    // Two 8-bit pixels per row, padded to four bytes; indices 0 and 200 of a 2-entry palette.
    const Bytes twoColours = {0, 0, 255, 0, 255, 255, 255, 0, 0, 200, 0, 0};
    Bytes bigPng(4 * (1 + 4 * 3), 0x80);
    for (size_t row = 0; row < 4; ++row) bigPng[row * 13] = 0;
    struct SCase {
        const char* what;
        const char* name;
        Bytes bytes;
        const char* logged;  // nullptr: loads, whatever its pixels
    } cases[] = {
        {"palette index past the BMP palette", "index.bmp", Bmp(2, 1, 8, 0, 2, twoColours), nullptr},
        {"BMP colour count past 256", "colours.bmp", Bmp(2, 1, 8, 0, 300, twoColours), "palette has more than 256 entries"},
        {"BMP bit count 4 with 256 colours", "bits.bmp", Bmp(2, 1, 4, 0, 256, Bytes(1030, 0)), "unsupported bits per pixel"},
        {"BMP bit count 24 with a colour count", "bits24.bmp", Bmp(1, 1, 24, 0, 256, Bytes(4, 9)), nullptr},
        {"BMP pitch overflowing 32 bits", "pitch.bmp", Bmp(0x40000001, 1, 32, 0, 0, Bytes(16, 0)), "bad image size"},
        {"BMP width x height x bytes past 32 bits", "area.bmp", Bmp(0x10000, 0x10000, 32, 0, 0, Bytes(16, 0)),
         "bad image size"},
        {"BMP of the largest size with no pixels", "largest.bmp", Bmp(16384, -16384, 32, 0, 0, Bytes(16, 0)),
         "pixel data lies past the end of the file"},
        {"BMP height of -2^31", "minheight.bmp", Bmp(1, INT32_MIN, 24, 0, 0, Bytes(16, 0)), "bad image size"},
        {"BMP run-length packets running past the image", "rle.bmp",
         Bmp(2, 2, 8, 1, 2, {0, 0, 0, 0, 255, 255, 255, 0, 255, 1, 255, 1, 255, 1, 0, 1}),
         "compressed BMP files are not supported"},
        {"TGA run-length packets running past the image", "rle.tga", Tga(10, 0, 0, 0, 2, 2, 24, {0xff, 1, 2, 3}),
         "only uncompressed colour-mapped and true-colour images are supported"},
        {"TGA colour index past the colour map", "index.tga", Tga(1, 1, 2, 24, 2, 1, 8, {1, 2, 3, 4, 5, 6, 0, 200}),
         nullptr},
        {"TGA colour map past 256 entries", "map.tga", Tga(1, 1, 300, 24, 1, 1, 8, Bytes(901, 0)),
         "colour map does not fit 256 entries"},
        {"TGA colour map bits disagreeing with the pixel depth", "mapbits.tga", Tga(1, 1, 2, 24, 1, 1, 16, Bytes(8, 0)),
         "unsupported colour map"},
        {"TGA of 65535 x 65535", "huge.tga", Tga(2, 0, 0, 0, 65535, 65535, 32, Bytes(64, 0)), "bad image size"},
        {"TGA whose pixels stop short", "short.tga", Tga(2, 0, 0, 0, 16384, 16384, 32, Bytes(64, 0)),
         "truncated pixel data"},
        {"PNG wider than 2^31", "wide.png", Png(0x80000000u, 1, 8, 2, {}, Bytes(4, 0)), "PNG: wide.png:"},
        {"PNG past the side limit", "side.png", Png(16385, 1, 8, 2, {}, Bytes(16, 0)), "PNG: side.png:"},
        {"PNG palette image of bit depth 16", "depth.png", Png(1, 1, 16, 3, {0, 0, 0}, Bytes(3, 0)), "PNG: depth.png:"},
        {"PNG truncated compressed stream", "cut.png", Png(4, 4, 8, 2, {}, bigPng, 6), "PNG: cut.png:"},
        {"PNG compressed stream of nothing", "empty.png", Png(4, 4, 8, 2, {}, bigPng, 0), "PNG: empty.png:"},
        {"JPEG cut after its start marker", "cut.jpg", {0xff, 0xd8, 0xff, 0xdb, 0x00}, "JPEG: cut.jpg:"},
        {"JPEG frame of 65500 x 65500", "huge.jpg",
         {0xff, 0xd8, 0xff, 0xc0, 0x00, 0x0b, 0x08, 0xff, 0xdc, 0xff, 0xdc, 0x01, 0x01, 0x11, 0x00, 0xff, 0xd9},
         "JPEG: huge.jpg:"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        Norv::CMemFile file(c.name, c.bytes.data(), c.bytes.size());
        Norv::CImage image;
        const bool loaded = image.Load(file);
        if (!c.logged) {
            ASSERT_TRUE(loaded) << LogText();
            // Whatever loaded is whole: its last pixel reads.
            (void)image.GetPixel(image.GetWidth() - 1, image.GetHeight() - 1);
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_FALSE(image.HasPixels());
            EXPECT_TRUE(Logged(c.logged)) << LogText();
        }
    }
}

TEST_F(HostileFiles, PaletteIndicesPastThePaletteReadAsBlack) {
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"index.bmp", Bmp(2, 1, 8, 0, 2, {0, 0, 255, 0, 255, 255, 255, 0, 1, 200, 0, 0})},
        {"index.tga", Tga(1, 1, 2, 24, 2, 1, 8, {1, 2, 3, 4, 5, 6, 1, 200})},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        Norv::CMemFile file(name, bytes.data(), bytes.size());
        Norv::CImage image;
        ASSERT_TRUE(image.Load(file, Norv::BGRA_8888, true));
        EXPECT_NE(image.GetPixel(0, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(image.GetPixel(1, 0) & 0xFFFFFF, 0u);
    }
}

TEST_F(HostileFiles, SoundsThatCannotPlayAreRefusedWithAReason) {
    struct SCase {
        const char* what;
        Bytes bytes;
        const char* reason;  // nullptr: loads
    } cases[] = {
        {"MS ADPCM", Wav(2, 1, 22050, 256, 4, 512, 512, 20), "not PCM (only plain PCM WAV files are played)"},
        {"IMA ADPCM", Wav(0x11, 2, 22050, 1024, 4, 1024, 1024, 20), "not PCM (only plain PCM WAV files are played)"},
        {"float samples", Wav(3, 1, 44100, 4, 32, 64, 64), "not PCM (only plain PCM WAV files are played)"},
        {"block size disagreeing with the channels", Wav(1, 2, 44100, 2, 16, 64, 64), "inconsistent block size"},
        {"bit count of 12", Wav(1, 1, 44100, 2, 12, 64, 64), "unsupported sample size"},
        {"no channels", Wav(1, 0, 44100, 0, 16, 64, 64), "unsupported channel count"},
        {"a rate of zero", Wav(1, 1, 0, 2, 16, 64, 64), "unsupported sample rate"},
        {"format chunk longer than the file", Wav(1, 1, 44100, 2, 16, 64, 64, 0xFFFFFFF0u),
         "chunk runs past the end of the file"},
        {"format chunk too short", Wav(1, 1, 44100, 2, 16, 64, 64, 8), "format chunk too short"},
        // A data chunk claiming 4 GB plays the bytes that are there.
        {"data chunk of 4 GB", Wav(1, 1, 44100, 2, 16, 0xFFFFFFFFu, 400), nullptr},
        // At 1000 Hz, 2 MB of data would grow past any effect's size at the output rate.
        {"a long sound at a very low rate", Wav(1, 1, 1000, 2, 16, 0x200000, 0x200000), "too long for a sound effect"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto sample = Bounzel::CAudioSample::LoadWav(c.bytes.data(), c.bytes.size(), 44100, &error);
        if (!c.reason) {
            ASSERT_TRUE(sample) << error;
            EXPECT_EQ(sample->GetFrameCount(), 200u);
        } else {
            EXPECT_FALSE(sample);
            EXPECT_EQ(error, c.reason);
        }
    }

    // Music that is only a header, or a header and noise, opens as nothing or decodes to
    // an end: the soundtrack then stays silent.
    Bytes noise(4096);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 7);
    for (const char* head : {"OggS", "ID3\x04", "\xff\xfb\x90\x64"}) {
        SCOPED_TRACE(head);
        Bytes music(head, head + std::strlen(head));
        music.insert(music.end(), noise.begin(), noise.end());
        auto decoder = Bounzel::CAudioDecoder::Open(music.data(), music.size());
        if (!decoder) continue;
        std::vector<int16_t> out(2 * 1024);
        int rounds = 0;
        while (decoder->Decode(out.data(), 1024) > 0 && rounds < 100000) ++rounds;
        EXPECT_LT(rounds, 100000) << "decoding noise never ended";
    }
}

TEST_F(HostileFiles, SpriteDescriptionsAskingForTooMuchAreCutDown) {
    // 5000 sequences whose empty base name matches the one frame file each: far more
    // frames than a sprite may hold.
    std::string many = "sequences=\n{\n";
    for (int i = 0; i < 5000; ++i) many += "\ts" + std::to_string(i) + "= { basename= \"\" | filetype= tga }\n";
    many += "}\n";
    fs::path folder = SpriteFolder("many.sprite", many);
    WriteSolidFrame(folder / "f.tga", 1, 1, 0xFFFFFFFF);

    fs::path absurd = SpriteFolder("absurd.sprite",
                                   "subpixel= 2147483647\nblend= -2147483648\ndepth= 99999\n" +
                                       OneSequence("", "f", "tga", "bounce", "1e999"));
    WriteSolidFrame(absurd / "f1.tga", 2, 2, 0xFFFFFFFF);
    // A frame file that is only the start of a picture.
    ASSERT_TRUE(WriteTextFile(absurd / "f2.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\x10\0\x10\0\x20", 17)));

    Bounzel::CSprite sprite;
    EXPECT_TRUE(sprite.Load(*drive, "/many.sprite"));
    EXPECT_EQ(sprite.GetFrameCount(), Bounzel::CSprite::kMaxFrames);
    EXPECT_TRUE(Logged("more than 4096 frames; the rest are left out")) << LogText();

    Bounzel::CSprite cut;
    EXPECT_TRUE(cut.Load(*drive, "/absurd.sprite"));
    for (const char* line : {"subpixel 2147483647 is above", "blend -2147483648 is outside 0 to 255; using 0",
                             "unknown depth 99999; using 32", "has a length that is not a time; using 0",
                             "frame 'f2.tga' could not be loaded (drawn as nothing)"})
        EXPECT_TRUE(Logged(line)) << line << "\n" << LogText();
    EXPECT_EQ(cut.GetFrameCount(), 2);
}
