#include "foundation/image_codecs.h"

#include "foundation/output_stream.h"

namespace Norv::ImageCodec {

bool ReadExact(CFile& file, void* buffer, size_t count) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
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

CImage* CLoadTarget::Begin(CImage& image, bool recreate, int width, int height, int format) {
    const CPixelFormat& stored = CPixelFormat::Canonical(format);
    m_usesTemp = false;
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
        if (image.HasPixels()) image.Blit(m_temp, 0, 0);
        m_temp.Destroy();
    }
    if (format != kPixelFormatAsStored && format >= 0 && format < Generic) {
        if (!image.ConvertTo(format)) return CImage::kErrorNotPossible;
    }
    image.SetError(CImage::kErrorNone);
    return 0;
}

}  // namespace Norv::ImageCodec
