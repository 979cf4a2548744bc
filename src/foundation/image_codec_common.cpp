/*
 * Helpers shared by the image codecs. They cover exact reads and writes that loop over partial
 * transfers, the count of bytes left for bounding sizes declared in headers, and failure logging.
 * Also here are alpha repair for formats whose alpha byte may be padding, and CLoadTarget. Its
 * Begin chooses whether a decoder writes into the caller's image or into a temporary, and its
 * Finish copies the temporary back and applies the requested format.
 */
#include "foundation/image_codecs.h"

#include "foundation/output_stream.h"

namespace Norv::ImageCodec {

bool ReadExact(CFile& file, void* buffer, size_t count) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // Chunks of at most 1 GiB keep each count within 32 bits; a zero-byte transfer counts as
        // failure, so the loop cannot spin at end of file.
        uint32_t chunk = count > 0x40000000 ? 0x40000000u : static_cast<uint32_t>(count);
        if (!file.Read(out, chunk)) return false;
        uint32_t got = file.GetLastRead();
        if (got == 0 || got > chunk) return false;
        out += got;
        count -= got;
    }
    return true;
}

bool WriteExact(CFile& file, const void* buffer, size_t count) {
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        uint32_t chunk = count > 0x40000000 ? 0x40000000u : static_cast<uint32_t>(count);
        if (!file.Write(in, chunk)) return false;
        uint32_t put = file.GetLastWritten();
        if (put == 0 || put > chunk) return false;
        in += put;
        count -= put;
    }
    return true;
}

uint64_t Remaining(CFile& file) {
    uint64_t size = file.GetSize(), pos = file.Tell();
    return size > pos ? size - pos : 0;
}

void LogFailure(const char* codec, CFile& file, const char* reason) {
    LogLine(CString::Formatted("%s: %s: %s", codec, file.GetPath().GetText(), reason));
}

// A pixel's bytes as one little-endian value, as the pixel formats store them.
static uint32_t LoadValue(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    // Built from the highest-addressed byte down: bytes 10 20 30 give 0x302010.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void OpaqueWhenNoAlpha(CImage& image) {
    const uint32_t alpha = image.GetDescriptor().GetChannel(CPixelFormat::kAlpha).mask;
    const int bytes = image.GetBytesPerPixel();
    if (!image.HasPixels() || alpha == 0 || bytes < 1 || bytes > 4) return;
    const int width = image.GetWidth(), height = image.GetHeight();
    // The first pass returns at the first pixel with any alpha bit set, leaving real transparency
    // alone; only when every pixel's alpha is zero does the second pass set the alpha bits
    // everywhere.
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = image.GetRow(y);
        for (int x = 0; x < width; ++x, p += bytes)
            if (LoadValue(p, bytes) & alpha) return;
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* p = image.GetRow(y);
        for (int x = 0; x < width; ++x, p += bytes) {
            const uint32_t v = LoadValue(p, bytes) | alpha;
            for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }
}

CImage* CLoadTarget::Begin(CImage& image, bool recreate, int width, int height, int format) {
    const CPixelFormat& stored = CPixelFormat::Canonical(format);
    m_usesTemp = false;
    // A fresh image is created in place unless it is a child or has windows; an existing image of
    // matching size and layout is decoded into directly; any other case goes to m_temp.
    if (recreate || !image.HasPixels()) {
        if (image.GetParent() || image.GetWindowCount() > 0) {
            // Re-creating would pull the pixels from under a window: read aside instead.
            m_usesTemp = true;
        } else {
            return image.Create(width, height, stored) && image.HasPixels() ? &image : nullptr;
        }
    } else if (image.GetWidth() == width && image.GetHeight() == height &&
               image.GetDescriptor().SameLayout(stored) &&
               image.GetDescriptor().IsIndexed() == stored.IsIndexed()) {
        return &image;
    }
    m_usesTemp = true;
    return m_temp.Create(width, height, stored) && m_temp.HasPixels() ? &m_temp : nullptr;
}

int CLoadTarget::Finish(CImage& image, int format) {
    if (m_usesTemp) {
        // Nothing is copied when the caller's image has no pixels.
        if (image.HasPixels()) image.Blit(m_temp, 0, 0);
        m_temp.Destroy();
    }
    // kPixelFormatAsStored or any value outside 0 to Generic keeps the decoded layout.
    if (format != kPixelFormatAsStored && format >= 0 && format < Generic) {
        if (!image.ConvertTo(format)) return CImage::kErrorNotPossible;
    }
    image.SetError(CImage::kErrorNone);
    return 0;
}

}  // namespace Norv::ImageCodec
