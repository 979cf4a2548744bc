#pragma once
// Shared body of the image codec harnesses: the input is a file of the codec's type,
// loaded fresh, into an existing image of another size and format (the read-aside and
// blit path), and with a conversion afterwards.

#include <cstddef>
#include <cstdint>

#include "foundation/file.h"
#include "foundation/image.h"

inline void FuzzImageLoad(const uint8_t* data, size_t size, const char* name) {
    using namespace Norv;
    {
        CMemFile file(name, data, size);
        CImage image;
        if (image.Load(file)) {
            // Whatever loaded must be readable from end to end.
            volatile uint32_t sink = image.GetPixel(image.GetWidth() - 1, image.GetHeight() - 1);
            (void)sink;
        }
    }
    {
        CMemFile file(name, data, size);
        CImage image(7, 5, RGB_565_REV);
        image.Load(file);
    }
    {
        CMemFile file(name, data, size);
        CImage image;
        image.Load(file, BGRA_8888, true);
    }
}
