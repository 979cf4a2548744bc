#pragma once
// The pixel converter host layer. The game hands rectangles between images of different
// pixel formats to a converter object that knows a few fast pairs; for everything else it
// declines and the image code converts pixel by pixel. The same goes for the clearer,
// which fills a rectangle with one colour. Formats are described here by their masks
// only, so this layer needs nothing from the rest of the game.

#include <cstdint>

namespace Norv {

// The converter's view of a pixel format.
struct SConverterFormat {
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    int bits = 0;  // storage bits per pixel: 8, 16, 24 or 32
    bool indexed = false;
    bool hasColourKey = false;
    uint32_t colourKey = 0;

    bool operator==(const SConverterFormat& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha &&
               bits == o.bits && indexed == o.indexed && hasColourKey == o.hasColourKey &&
               colourKey == o.colourKey;
    }
};

class CPixelConverter {
public:
    // Asks for a pair; true when this converter can copy from source to destination.
    // A refused pair leaves the converter unusable until the next successful request.
    bool Request(const SConverterFormat& source, const SConverterFormat& destination);
    // Palettes of indexed images (256 packed colours each); the pointers must stay valid
    // until the next copy. The fast pairs never read them.
    void SetPalettes(const uint32_t* sourcePalette, const uint32_t* destinationPalette) {
        m_sourcePalette = sourcePalette;
        m_destinationPalette = destinationPalette;
    }
    // Copies a rectangle; the source rectangle's size is the one copied. False when no
    // pair was granted or the arguments make no sense.
    bool Copy(const void* source, int sx, int sy, int width, int height, int sourcePitch,
              void* destination, int dx, int dy, int destinationPitch) const;

    bool IsReady() const { return m_kind != EKind::None; }

private:
    int Copy16Vector(const uint8_t* source, uint8_t* destination, int width) const;

    enum class EKind { None, Same, To16, To24 };
    struct SField {
        int from = 0;    // bit position of the 8-bit channel in the source pixel
        int shift = 0;   // where the channel goes in the destination pixel
        int bits = 0;    // destination channel width
        bool fill = false;  // source has no such channel: the channel reads as 255
    };
    EKind m_kind = EKind::None;
    int m_bytes = 0;  // destination bytes per pixel (Same: both)
    SField m_fields[4];
    int m_fieldCount = 0;
    const uint32_t* m_sourcePalette = nullptr;
    const uint32_t* m_destinationPalette = nullptr;
};

class CPixelClearer {
public:
    // True when the clearer can fill images of this format.
    bool Request(const SConverterFormat& format);
    // Fills the rectangle. Indexed formats take the index; the others the colour's
    // channels (alpha included, so the fast fill matches the pixel-by-pixel one).
    bool Clear(void* pixels, int x, int y, int width, int height, int pitch, uint8_t red,
               uint8_t green, uint8_t blue, uint8_t alpha, uint8_t index) const;

private:
    SConverterFormat m_format;
    bool m_ready = false;
};

}  // namespace Norv
