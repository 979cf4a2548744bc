#pragma once
// The pixel converter: copies rectangles between images of different pixel formats for
// the few pairs that can go faster than pixel by pixel (32-bit pictures to the 16- and
// 24-bit screens, and any format to itself), and the clearer, which fills a rectangle
// with one colour. Both decline everything else. The image layer only has its own
// pixel-by-pixel paths; InstallPixelConverter lends it these, and it still decides per
// call whether it may use them. Formats are described by their masks only
// (Norv::SConverterFormat).

#include <cstdint>

#include "blitter/kernels.h"
#include "foundation/pixel_format.h"

namespace Plimb {

class CPixelConverter {
public:
    // Asks for a pair; true when this converter can copy from source to destination.
    // A refused pair leaves the converter unusable until the next successful request.
    bool Request(const Norv::SConverterFormat& source, const Norv::SConverterFormat& destination);
    // Copies a rectangle; the source rectangle's size is the one copied. False when no
    // pair was granted or the arguments make no sense. The rectangles must not overlap.
    bool Copy(const void* source, int sx, int sy, int width, int height, int sourcePitch, void* destination, int dx,
              int dy, int destinationPitch) const;

    bool IsReady() const { return m_kind != EKind::None; }

private:
    enum class EKind { None, Same, To16, To24 };
    EKind m_kind = EKind::None;
    int m_bytes = 0;  // destination bytes per pixel (Same: both)
    SPackFields m_pack;   // the fields of To16 and To24
};

class CPixelClearer {
public:
    // True when the clearer can fill images of this format.
    bool Request(const Norv::SConverterFormat& format);
    // Fills the rectangle. Indexed formats take the index; the others the colour's
    // channels (alpha included, so the fast fill matches the pixel-by-pixel one).
    bool Clear(void* pixels, int x, int y, int width, int height, int pitch, uint8_t red, uint8_t green, uint8_t blue,
               uint8_t alpha, uint8_t index) const;

private:
    Norv::SConverterFormat m_format;
    bool m_ready = false;
};

// Lends the converter and the clearer to every image (Norv::CImage::SetFastPaths). The
// display does this when it is made; tests and benchmarks that measure the image's
// conversions do it themselves. Safe to call more than once.
void InstallPixelConverter();

}  // namespace Plimb
