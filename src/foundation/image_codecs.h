#pragma once
// The game's image codecs, and the pieces they share: exact reads, the size checks that
// keep a damaged file from asking for more than it holds, and the common load pattern.

#include <cstdint>

#include "foundation/file.h"
#include "foundation/image.h"

namespace Norv {

class CImageCodecTga : public CImage::CCodec {
public:
    int Load(CFile& file, CImage& image, bool recreate, int format) override;
    int Save(CFile& file, const CImage& image) override;
    bool CanLoad() const override { return true; }
    bool CanSave() const override { return true; }
    CString Extensions() const override { return "tga"; }
};

class CImageCodecJpg : public CImage::CCodec {
public:
    int Load(CFile& file, CImage& image, bool recreate, int format) override;
    int Save(CFile& file, const CImage& image) override;
    bool CanLoad() const override { return true; }
    bool CanSave() const override { return true; }
    CString Extensions() const override { return "jpg jpeg jpe"; }
    int GetQuality() const { return m_quality; }
    void SetQuality(int quality) { m_quality = quality; }

private:
    int m_quality = 80;
};

class CImageCodecPng : public CImage::CCodec {
public:
    int Load(CFile& file, CImage& image, bool recreate, int format) override;
    int Save(CFile&, const CImage&) override { return CImage::kErrorNoCodec; }
    bool CanLoad() const override { return true; }
    bool CanSave() const override { return false; }
    CString Extensions() const override { return "png"; }
};

class CImageCodecBmp : public CImage::CCodec {
public:
    int Load(CFile& file, CImage& image, bool recreate, int format) override;
    int Save(CFile& file, const CImage& image) override;
    bool CanLoad() const override { return true; }
    bool CanSave() const override { return true; }
    CString Extensions() const override { return "bmp"; }
};

namespace ImageCodec {

// Reads exactly count bytes; false on a short read.
bool ReadExact(CFile& file, void* buffer, size_t count);
bool WriteExact(CFile& file, const void* buffer, size_t count);
// Bytes between the file position and its end.
uint64_t Remaining(CFile& file);
// Logs a refused file: "<codec>: <path>: <reason>".
void LogFailure(const char* codec, CFile& file, const char* reason);
// Many programs fill the alpha bits of what they write (the fourth byte of a 32-bit BMP,
// the top bit of a 16-bit TGA) with 0 and never mean it as alpha; read as written, the
// picture would draw as nothing. When not one pixel has any alpha, every pixel is made
// opaque; an image with some alpha keeps it as written.
void OpaqueWhenNoAlpha(CImage& image);

// The load pattern every codec follows: pixels go straight into the image when it is
// empty, when a re-creation is asked for, or when it already has the file's size and
// format; otherwise into a temporary image that Finish blits into the existing one.
class CLoadTarget {
public:
    // The image to read into, or nullptr when it cannot be made.
    CImage* Begin(CImage& image, bool recreate, int width, int height, int format);
    // Blits a temporary image into place and converts to the asked-for format.
    int Finish(CImage& image, int format);

private:
    CImage m_temp;
    bool m_usesTemp = false;
};

}  // namespace ImageCodec

}  // namespace Norv
