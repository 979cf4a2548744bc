#pragma once
// CImage: the game's one picture type. A rectangle of pixels in any pixel format, with a
// palette when indexed and a clip rectangle that limits all drawing into it. Images are
// empty, own their pixels, borrow pixels from elsewhere (Bind), or are windows on a
// rectangle of a parent image. Files are read and written by codecs chosen by the file
// name's extension. Failures never throw: they leave an error code behind.
//
// Windows and their parent share one pixel buffer. While an image has windows it refuses
// everything that would take its pixels away from under them (Create, Copy, Bind, Window:
// error 2); destroying it instead lets the windows go on holding the pixels they show.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/colour.h"
#include "foundation/file.h"
#include "foundation/pixel_format.h"
#include "foundation/string.h"

namespace Norv {

// An inclusive rectangle.
struct SRect {
    int left = 0, top = 0, right = -1, bottom = -1;

    constexpr SRect() = default;
    constexpr SRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    static constexpr SRect FromSize(int x, int y, int width, int height) {
        return SRect(x, y, x + width - 1, y + height - 1);
    }
    constexpr int Width() const { return right - left + 1; }
    constexpr int Height() const { return bottom - top + 1; }
    constexpr bool IsEmpty() const { return right < left || bottom < top; }
    constexpr SRect Intersect(const SRect& o) const {
        return SRect(left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
                     bottom < o.bottom ? bottom : o.bottom);
    }
    constexpr bool operator==(const SRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// Faster ways to convert and to fill rectangles for some formats, lent to the image
// layer from above (the blitter's pixel converter). Each returns false for what it does
// not handle, and the image then works pixel by pixel with the same result.
struct SFastPixelPaths {
    using FConvert = bool (*)(const SConverterFormat& from, const SConverterFormat& to, const void* source, int sx,
                              int sy, int width, int height, int sourcePitch, void* destination, int dx, int dy,
                              int destinationPitch);
    using FClear = bool (*)(const SConverterFormat& format, void* pixels, int x, int y, int width, int height,
                            int pitch, CColour colour, uint8_t index);
    FConvert convert = nullptr;
    FClear clear = nullptr;
};

class CImage {
public:
    using enum EPixelFormat;

    enum EError {
        kErrorNone = 0,
        kErrorNotPossible = 2,  // no extension; a pixel-size change on shared pixels; a size
                                // over the limit or that memory cannot hold; drawing into an
                                // image without pixels; replacing pixels windows look at
        kErrorRead = 3,         // file not open, or the codec could not read it
        kErrorNoCodec = 5,      // no codec for the extension, or it cannot load / save
        kErrorNoPixels = 7,     // the source image has no pixels
        kErrorWindow = 9,       // a window rectangle outside its parent
    };
    // Images from files are refused beyond this many pixels a side.
    static constexpr int kMaxSide = 16384;

    // Reads and writes one file type. Codecs are registered once, before main.
    class CCodec {
    public:
        virtual ~CCodec() = default;
        // 0 on success. recreate: make the image the file's size and format even when it
        // already has pixels; format: convert to it afterwards unless kPixelFormatAsStored.
        virtual int Load(CFile& file, CImage& image, bool recreate, int format) = 0;
        virtual int Save(CFile& file, const CImage& image) = 0;
        virtual bool CanLoad() const = 0;
        virtual bool CanSave() const = 0;
        // Lower-case extensions separated by blanks.
        virtual CString Extensions() const = 0;
    };

    CImage();
    CImage(int width, int height, int format, int pitch = -1);
    CImage(int width, int height, const CPixelFormat& descriptor, int pitch = -1);
    explicit CImage(CFile& file, int format = kPixelFormatAsStored);
    ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // Discards the old pixels and allocates height x pitch bytes. pitch -1: bytes per
    // pixel x width rounded up to a multiple of 4. A side or pitch over the limits, or
    // memory that cannot be had, fails with error 2 and leaves the image empty.
    bool Create(int width, int height, int format, int pitch = -1);
    bool Create(int width, int height, const CPixelFormat& descriptor, int pitch = -1);
    // Uses pixels owned elsewhere; they must outlive this image and its windows.
    void Bind(void* pixels, int width, int height, int format, int pitch = -1);
    void Bind(void* pixels, int width, int height, const CPixelFormat& descriptor, int pitch = -1);
    // Makes this image a view of the parent's rectangle (clipped to the parent). Error 9
    // when nothing of the rectangle is left. A window whose parent is destroyed first
    // keeps the pixels it shows (and is no longer anyone's window).
    bool Window(CImage& parent, int x, int y, int width, int height);
    // An owned copy of the source's pixels, size, format and palette. Error 7 without pixels.
    bool Copy(const CImage& source);
    // Reinterprets the pixels in another format of the same bytes per pixel.
    bool SetFormat(int format);
    bool SetFormat(const CPixelFormat& descriptor);
    // Converts the pixels to another format.
    bool ConvertTo(int format);
    bool ConvertTo(const CPixelFormat& descriptor);
    // Convert-copies the source (or a rectangle of it) to (x, y), clipped to this image's
    // clip rectangle.
    bool Blit(const CImage& source, int x, int y);
    bool Blit(const CImage& source, int x, int y, const SRect& sourceRect);
    // Convert-copies the whole source to (x, y) without the clip rectangle (the display's
    // path); it still never writes outside this image.
    bool CopyToPosition(const CImage& source, int x, int y);
    // Fills the clip rectangle with a colour; fast allows the lent clearer.
    void Clear(CColour colour, bool fast = true);
    // Entry i is grey i with alpha 0.
    void SetGreyscalePalette();
    // Replaces the palette (up to 256 entries; the rest become 0).
    void SetPalette(const CColour* colours, int count);

    // Reads a picture file (the codec is chosen by the file name's extension). An image
    // made anew by a load that then fails is left empty.
    bool Load(CFile& file, int format = kPixelFormatAsStored, bool recreate = false);
    bool Save(CFile& file);

    // Empties the image (windows release their parent). Windows of this image keep the
    // pixels they show and stop being its windows.
    void Destroy();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetPitch() const { return m_pitch; }
    uint8_t* GetPixels() { return m_pixels; }
    const uint8_t* GetPixels() const { return m_pixels; }
    uint8_t* GetRow(int y) { return m_pixels + static_cast<ptrdiff_t>(y) * m_pitch; }
    const uint8_t* GetRow(int y) const { return m_pixels + static_cast<ptrdiff_t>(y) * m_pitch; }
    bool HasPixels() const { return m_pixels != nullptr; }
    EPixelFormat GetFormat() const { return m_descriptor.GetFormat(); }
    const CPixelFormat& GetDescriptor() const { return m_descriptor; }
    int GetBytesPerPixel() const { return m_descriptor.GetBytesPerPixel(); }
    // 256 entries for indexed images, otherwise none.
    const CColour* GetPalette() const { return m_palette.empty() ? nullptr : m_palette.data(); }
    CColour* GetPalette() { return m_palette.empty() ? nullptr : m_palette.data(); }
    void MarkPaletteChanged() { m_paletteChanged = true; }
    const SRect& GetClipRect() const { return m_clip; }
    // Clipped to the image.
    void SetClipRect(const SRect& rect);
    SRect GetBounds() const { return SRect(0, 0, m_width - 1, m_height - 1); }
    CImage* GetParent() const { return m_parent; }
    int GetWindowCount() const { return static_cast<int>(m_windows.size()); }
    int GetError() const { return m_error; }
    void SetError(int error) { m_error = error; }
    bool OwnsPixels() const { return m_ownsPixels; }

    // Pixel access for tests and tools; no bounds checks beyond the image's own.
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t colour);

    // Live images in the program.
    static int GetImageCount();

    // The widest row Create accepts: a side of kMaxSide pixels of the widest format.
    static constexpr int kMaxPitch = kMaxSide * 4;

    // The fast paths every image may use from now on (none: pixel by pixel only). The
    // paths must stay valid for as long as images use them.
    static void SetFastPaths(const SFastPixelPaths* paths);

    // The codec registry: a later codec for the same extension replaces the earlier one.
    static void RegisterCodec(std::unique_ptr<CCodec> codec);
    static CCodec* FindCodec(std::string_view extension);

private:
    void Release();
    // True (with error 2) when windows look at this image's pixels.
    bool RefuseWhileWindowed();
    // Lets every window of this image go on alone with the pixels it shows.
    void DetachWindows();
    void SetDescriptor(const CPixelFormat& descriptor);
    void ConvertRect(const CImage& source, int sx, int sy, int width, int height, int dx, int dy,
                     bool allowConverter);
    static int DefaultPitch(int width, int bytesPerPixel);

    int m_width = 0, m_height = 0, m_pitch = 0;
    uint8_t* m_pixels = nullptr;
    // The allocation the pixels lie in: this image's own, or its parent's shared with it
    // (empty when the pixels are borrowed through Bind).
    std::shared_ptr<uint8_t[]> m_buffer;
    std::vector<CColour> m_palette;
    CPixelFormat m_descriptor;
    SRect m_clip;
    CImage* m_parent = nullptr;
    std::vector<CImage*> m_windows;
    int m_error = 0;
    bool m_ownsPixels = false;
    bool m_paletteChanged = false;
};

// The extension of a file name in lower case ("" when the name has no dot).
bool GetLowerExtension(std::string_view path, CString& extension);

}  // namespace Norv
