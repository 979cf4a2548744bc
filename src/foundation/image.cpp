/*
 * Implements CImage: making, binding and windowing images, converting pixels between formats,
 * blitting, clearing, and reading and writing files through codecs picked by extension. Pixels lie
 * in a shared_ptr buffer that windows share with their parent, while m_parent and m_windows link
 * the two sides; Release and DetachWindows keep those links consistent whichever side goes first.
 * Every format-aware copy of pixels goes through ConvertRect, which first tries the converter lent
 * through SetFastPaths and otherwise reads and writes pixel by pixel through the pixel format.
 * Codecs sit in a registry built on first use and keyed by lower-case extension, and Load and Save
 * reach them through CodecFor. Failures are recorded in m_error instead of thrown.
 */
#include "foundation/image.h"

#include <atomic>
#include <cstring>

#include "foundation/containers.h"
#include "foundation/image_codecs.h"
#include "foundation/output_stream.h"

namespace Norv {

namespace {

// Raised in the default constructor, to which every other constructor delegates, and lowered in
// the destructor, so GetImageCount gives the live images.
std::atomic<int> g_imageCount{0};
// Stored with release and loaded with acquire, so whoever sees the pointer also sees the function
// pointers filled in before SetFastPaths; null means pixel by pixel only.
std::atomic<const SFastPixelPaths*> g_fastPaths{nullptr};

// codecs owns each codec; byExtension maps a lower-case extension to a raw pointer into codecs, so
// entries stay valid as long as the registry does.
struct SCodecRegistry {
    CArray<std::unique_ptr<CImage::CCodec>> codecs;
    CAssocArray<CImage::CCodec*> byExtension;

    void Add(std::unique_ptr<CImage::CCodec> codec) {
        CImage::CCodec* c = codec.get();
        codecs.Add(std::move(codec));
        // The list is split on single blanks; "jpg jpeg" gives "jpg" (i 0, end 3) and "jpeg" (i 4,
        // end 8), and two blanks in a row give an empty piece that end > i skips.
        const CString extensions = c->Extensions();
        std::string_view list = extensions;
        size_t i = 0;
        while (i < list.size()) {
            size_t end = list.find(' ', i);
            if (end == std::string_view::npos) end = list.size();
            // Set on an extension already present lets the later codec replace the earlier one.
            if (end > i) byExtension.Set(CString(list.substr(i, end - i)).MakeLower(), c);
            i = end + 1;
        }
    }
};

// The four codecs of the game are registered the first time anyone asks, in their fixed
// order, so that a static library never loses them to the linker.
SCodecRegistry& Registry() {
    // The lambda runs once, on the first call, under the language's guarantee for initialising
    // function-local statics.
    static SCodecRegistry* registry = [] {
        static SCodecRegistry r;
        r.Add(std::make_unique<CImageCodecTga>());
        r.Add(std::make_unique<CImageCodecJpg>());
        r.Add(std::make_unique<CImageCodecPng>());
        r.Add(std::make_unique<CImageCodecBmp>());
        return &r;
    }();
    return *registry;
}

// Compares the byte spans from each first pixel to one past the last pixel of the last row. Two
// windows of one parent whose rows interleave count as overlapping even when their rectangles are
// apart, which only costs ConvertRect a temporary copy.
bool RangesOverlap(const CImage& a, const CImage& b) {
    if (!a.HasPixels() || !b.HasPixels()) return false;
    const uint8_t* a0 = a.GetPixels();
    const uint8_t* a1 = a.GetRow(a.GetHeight() - 1) + static_cast<ptrdiff_t>(a.GetWidth()) * a.GetBytesPerPixel();
    const uint8_t* b0 = b.GetPixels();
    const uint8_t* b1 = b.GetRow(b.GetHeight() - 1) + static_cast<ptrdiff_t>(b.GetWidth()) * b.GetBytesPerPixel();
    return a0 < b1 && b0 < a1;
}

}  // namespace

// Only the part after the last slash or backslash is searched, so "data/v1.2/map" has no
// extension; "Pic.PNG" gives "png", and "name." returns true with an empty extension.
bool GetLowerExtension(std::string_view path, CString& extension) {
    size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        extension.Empty();
        return false;
    }
    extension = CString(name.substr(dot + 1));
    extension.MakeLower();
    return true;
}

CImage::CImage() { ++g_imageCount; }

CImage::CImage(int width, int height, int format, int pitch) : CImage() { Create(width, height, format, pitch); }

CImage::CImage(int width, int height, const CPixelFormat& descriptor, int pitch) : CImage() {
    Create(width, height, descriptor, pitch);
}

CImage::CImage(CFile& file, int format) : CImage() { Load(file, format); }

// Release unlinks this image from its parent and its windows before the count goes down.
CImage::~CImage() {
    Release();
    --g_imageCount;
}

int CImage::GetImageCount() { return g_imageCount.load(); }

void CImage::SetFastPaths(const SFastPixelPaths* paths) { g_fastPaths.store(paths, std::memory_order_release); }

// Rows rounded up to whole 4-byte units: width 3 at 3 bytes per pixel is 9 bytes, (9 + 3) & ~3
// gives 12.
int CImage::DefaultPitch(int width, int bytesPerPixel) { return (width * bytesPerPixel + 3) & ~3; }

// Windows are detached first, then this image leaves its parent's list, then its share of the
// buffer goes. Palette and descriptor stay; Destroy clears those too.
void CImage::Release() {
    DetachWindows();
    if (m_parent) {
        auto& siblings = m_parent->m_windows;
        // Windows usually go in the reverse order of their making: search from the back.
        for (size_t i = siblings.size(); i-- > 0;)
            if (siblings[i] == this) {
                // Only the first match from the back is removed, after which the loop stops.
                siblings.erase(siblings.begin() + static_cast<ptrdiff_t>(i));
                break;
            }
        m_parent = nullptr;
    }
    // When windows still hold shares the allocation lives on for them.
    m_buffer.reset();
    m_pixels = nullptr;
    m_ownsPixels = false;
    m_width = m_height = m_pitch = 0;
    m_clip = SRect();
}

void CImage::DetachWindows() {
    // Each window holds its own share of the buffer, so the pixels it shows stay alive
    // after this image lets go of them.
    for (CImage* window : m_windows) window->m_parent = nullptr;
    m_windows.clear();
}

bool CImage::RefuseWhileWindowed() {
    if (m_windows.empty()) return false;
    m_error = kErrorNotPossible;
    return true;
}

// Unlike Create, Bind and Window, Destroy does not refuse while windowed: DetachWindows leaves
// each window its own share of the pixels.
void CImage::Destroy() {
    Release();
    m_palette.clear();
    m_descriptor = CPixelFormat();
}

void CImage::SetDescriptor(const CPixelFormat& descriptor) {
    m_descriptor = descriptor;
    // An indexed format keeps an existing 256-entry palette or gets 256 default colours; any other
    // format drops the palette, so GetPalette returns null.
    if (descriptor.IsIndexed()) {
        if (m_palette.size() != 256) m_palette.assign(256, CColour());
        m_paletteChanged = true;
    } else {
        m_palette.clear();
    }
}

bool CImage::Create(int width, int height, int format, int pitch) {
    return Create(width, height, CPixelFormat::Canonical(format), pitch);
}

bool CImage::Create(int width, int height, const CPixelFormat& descriptor, int pitch) {
    // The refusal comes before Release so that a refused call leaves the windows' pixels in place.
    if (RefuseWhileWindowed()) return false;
    Release();
    m_error = kErrorNone;
    const int bpp = descriptor.GetBytesPerPixel();
    // A zero side gives an image with a format and no pixels; negative sides fall through to the
    // checks below.
    if (width == 0 || height == 0) {
        SetDescriptor(descriptor);
        return true;  // an empty image is a valid request
    }
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide || bpp <= 0 || pitch > kMaxPitch) {
        SetDescriptor(descriptor);
        m_error = kErrorNotPossible;
        return false;
    }
    // A pitch narrower than one row, including the default -1, becomes the default: width 10 at 2
    // bytes per pixel gives 20. Wider pitches up to kMaxPitch are kept.
    if (pitch < width * bpp) pitch = DefaultPitch(width, bpp);
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height);
    // The nothrow form yields null instead of throwing when memory runs out, and the () zero-fills
    // the pixels and row padding.
    m_buffer = std::shared_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]());
    if (!m_buffer) {
        LogLine(CString::Formatted("Out of memory creating a %dx%d image", width, height));
        SetDescriptor(descriptor);
        m_error = kErrorNotPossible;
        return false;
    }
    m_pixels = m_buffer.get();
    m_ownsPixels = true;
    m_width = width;
    m_height = height;
    m_pitch = pitch;
    SetDescriptor(descriptor);
    // A new image draws everywhere until SetClipRect narrows the clip.
    m_clip = GetBounds();
    return true;
}

void CImage::Bind(void* pixels, int width, int height, int format, int pitch) {
    Bind(pixels, width, height, CPixelFormat::Canonical(format), pitch);
}

void CImage::Bind(void* pixels, int width, int height, const CPixelFormat& descriptor, int pitch) {
    if (RefuseWhileWindowed()) return;
    Release();
    m_error = kErrorNone;
    SetDescriptor(descriptor);
    // Null pixels or a non-positive side leave the image empty, with the descriptor set and no
    // error; the buffer stays empty and m_ownsPixels false.
    if (!pixels || width <= 0 || height <= 0) return;
    m_pixels = static_cast<uint8_t*>(pixels);
    m_width = width;
    m_height = height;
    // Only a negative pitch is replaced by the default; zero or any other value is used as given.
    m_pitch = pitch < 0 ? DefaultPitch(width, descriptor.GetBytesPerPixel()) : pitch;
    m_clip = GetBounds();
}

bool CImage::Window(CImage& parent, int x, int y, int width, int height) {
    // An image with windows of its own cannot become a window: its windows would lose
    // their pixels, and a window of one's own window would make a circle.
    if (RefuseWhileWindowed()) return false;
    // The rectangle is clipped to the parent first: window (90, 40, 20, 20) on a 100x50 parent
    // becomes left 90 to 99, top 40 to 49, a 10x10 view.
    SRect r = SRect::FromSize(x, y, width, height).Intersect(parent.GetBounds());
    if (&parent == this || !parent.HasPixels() || width <= 0 || height <= 0 || r.IsEmpty()) {
        m_error = kErrorWindow;
        return false;
    }
    // Release comes only after every check, so a failed Window leaves the image as it was apart
    // from the error.
    Release();
    m_error = kErrorNone;
    SetDescriptor(parent.m_descriptor);
    m_palette = parent.m_palette;
    // The window starts at its corner inside the parent and keeps the parent's pitch, so each of
    // its rows steps through the parent's rows.
    m_pixels = parent.GetRow(r.top) + static_cast<ptrdiff_t>(r.left) * parent.GetBytesPerPixel();
    m_width = r.Width();
    m_height = r.Height();
    m_pitch = parent.m_pitch;
    // The shared buffer is what lets a window outlive its parent's Release.
    m_buffer = parent.m_buffer;
    m_parent = &parent;
    parent.m_windows.push_back(this);
    m_clip = GetBounds();
    return true;
}

bool CImage::Copy(const CImage& source) {
    if (&source == this) {
        m_error = kErrorNone;
        return true;
    }
    if (!source.HasPixels()) {
        m_error = kErrorNoPixels;
        return false;
    }
    if (RefuseWhileWindowed()) return false;
    // Create gives a fresh zeroed buffer with the default pitch; rows are copied one by one
    // because the two pitches can differ, and only width times bytes per pixel, so padding stays
    // zero.
    if (!Create(source.m_width, source.m_height, source.m_descriptor)) return false;
    m_palette = source.m_palette;
    const size_t rowBytes = static_cast<size_t>(m_width) * GetBytesPerPixel();
    for (int y = 0; y < m_height; ++y) std::memcpy(GetRow(y), source.GetRow(y), rowBytes);
    m_error = kErrorNone;
    return true;
}

bool CImage::SetFormat(int format) { return SetFormat(CPixelFormat::Canonical(format)); }

bool CImage::SetFormat(const CPixelFormat& descriptor) {
    // Only the descriptor changes, no byte is touched; an image without pixels takes any format.
    if (HasPixels() && descriptor.GetBytesPerPixel() != GetBytesPerPixel()) {
        m_error = kErrorNotPossible;
        return false;
    }
    SetDescriptor(descriptor);
    m_error = kErrorNone;
    return true;
}

bool CImage::ConvertTo(int format) { return ConvertTo(CPixelFormat::Canonical(format)); }

bool CImage::ConvertTo(const CPixelFormat& descriptor) {
    // Same layout and same indexed-ness means nothing to convert.
    if (m_descriptor.SameLayout(descriptor) && m_descriptor.IsIndexed() == descriptor.IsIndexed()) {
        m_error = kErrorNone;
        return true;
    }
    if (!descriptor.IsValid()) {
        m_error = kErrorNotPossible;
        return false;
    }
    const bool sizeChanges = descriptor.GetBytesPerPixel() != GetBytesPerPixel();
    // A window cannot convert, its bytes lying in the parent's rows; a parent with windows may
    // convert only without a size change, because then it can rewrite its bytes in place.
    if (m_parent || (!m_windows.empty() && sizeChanges)) {
        m_error = kErrorNotPossible;
        return false;
    }
    if (!HasPixels()) {
        SetDescriptor(descriptor);
        m_error = kErrorNone;
        return true;
    }
    CImage converted;
    if (!converted.Create(m_width, m_height, descriptor)) {
        m_error = kErrorNotPossible;
        return false;
    }
    // An indexed target reuses the source palette when the source is indexed too, otherwise it
    // gets greys so that colours can be mapped to indices.
    if (descriptor.IsIndexed()) {
        if (m_descriptor.IsIndexed())
            converted.m_palette = m_palette;
        else
            converted.SetGreyscalePalette();
    }
    converted.ConvertRect(*this, 0, 0, m_width, m_height, 0, 0, true);
    const SRect clip = m_clip;
    // SetDescriptor below fills 256 default colours when this image was not indexed; the palette
    // saved here replaces them afterwards.
    std::vector<CColour> palette = descriptor.IsIndexed() ? converted.m_palette : std::vector<CColour>();
    if (!sizeChanges && !m_windows.empty()) {
        // Windows look at these very bytes: convert in place.
        const size_t rowBytes = static_cast<size_t>(m_width) * GetBytesPerPixel();
        for (int y = 0; y < m_height; ++y) std::memcpy(GetRow(y), converted.GetRow(y), rowBytes);
    } else {
        // The converted buffer is taken over whole; clearing converted.m_pixels leaves the
        // temporary no pointer into the pixels now owned here.
        m_buffer = std::move(converted.m_buffer);
        m_pixels = m_buffer.get();
        m_pitch = converted.m_pitch;
        m_ownsPixels = true;
        converted.m_pixels = nullptr;
    }
    SetDescriptor(descriptor);
    if (descriptor.IsIndexed()) m_palette = std::move(palette);
    m_clip = clip;
    m_paletteChanged = true;
    m_error = kErrorNone;
    return true;
}

// The caller must have clipped both rectangles to their images: nothing here checks sx, sy, dx, dy
// or the sizes against the bounds.
void CImage::ConvertRect(const CImage& source, int sx, int sy, int width, int height, int dx, int dy,
                         bool allowConverter) {
    m_error = kErrorNone;
    if (width <= 0 || height <= 0 || !HasPixels() || !source.HasPixels()) return;
    // With source and destination in the same bytes, the source rectangle is first copied to a
    // buffer of its own, and the recursive call then finds no overlap.
    if (RangesOverlap(source, *this)) {
        // Reading and writing the same bytes: work from a copy of the source rectangle.
        CImage copy;
        if (!copy.Create(width, height, source.m_descriptor)) {
            m_error = copy.m_error;
            return;
        }
        copy.m_palette = source.m_palette;
        const size_t rowBytes = static_cast<size_t>(width) * source.GetBytesPerPixel();
        for (int y = 0; y < height; ++y)
            std::memcpy(copy.GetRow(y),
                        source.GetRow(sy + y) + static_cast<ptrdiff_t>(sx) * source.GetBytesPerPixel(), rowBytes);
        ConvertRect(copy, 0, 0, width, height, dx, dy, allowConverter);
        return;
    }
    const CPixelFormat& from = source.m_descriptor;
    const CPixelFormat& to = m_descriptor;
    const int sb = from.GetBytesPerPixel(), db = to.GetBytesPerPixel();

    bool done = false;
    // With allowConverter false the lent converter is skipped and the pixel loop below does the
    // work.
    const SFastPixelPaths* fast = allowConverter ? g_fastPaths.load(std::memory_order_acquire) : nullptr;
    if (fast && fast->convert)
        done = fast->convert(from.GetConverterFormat(), to.GetConverterFormat(), source.m_pixels, sx, sy, width,
                             height, source.m_pitch, m_pixels, dx, dy, m_pitch);
    if (!done) {
        // Plain byte copies serve only identical non-indexed layouts without luminance, or indexed
        // to indexed with equal palettes; everything else goes through the format's reader and
        // writer.
        const bool sameBytes = from.SameLayout(to) && !from.IsIndexed() && !to.IsIndexed() &&
                               !from.HasLuminance();
        const bool samePalette = from.IsIndexed() && to.IsIndexed() && source.m_palette == m_palette;
        for (int y = 0; y < height; ++y) {
            const uint8_t* s = source.GetRow(sy + y) + static_cast<ptrdiff_t>(sx) * sb;
            uint8_t* d = GetRow(dy + y) + static_cast<ptrdiff_t>(dx) * db;
            if (sameBytes || samePalette) {
                std::memcpy(d, s, static_cast<size_t>(width) * sb);
                continue;
            }
            const CColour* sp = source.GetPalette();
            const CColour* dp = GetPalette();
            CPixelFormat::FRead read = from.GetReader();
            CPixelFormat::FWrite write = to.GetWriter();
            for (int x = 0; x < width; ++x, s += sb, d += db) write(d, read(s, from, sp), to, dp);
        }
    }
    m_paletteChanged = false;
    m_error = kErrorNone;
}

bool CImage::Blit(const CImage& source, int x, int y) {
    return Blit(source, x, y, source.GetBounds());
}

bool CImage::Blit(const CImage& source, int x, int y, const SRect& sourceRect) {
    m_error = kErrorNone;
    if (!source.HasPixels()) {
        m_error = kErrorNoPixels;
        return false;
    }
    if (!HasPixels()) {
        m_error = kErrorNotPossible;
        return false;
    }
    // Clip the source rectangle to the source, then its destination to the clip rectangle.
    SRect s = sourceRect.Intersect(source.GetBounds());
    // Nothing left to draw returns false while the error stays none.
    if (s.IsEmpty()) return false;
    // The destination moves with the part of the rectangle cut off: sourceRect starting at -5 on a
    // source becomes 0 and x grows by 5.
    x += s.left - sourceRect.left;
    y += s.top - sourceRect.top;
    // With a 10x10 source drawn at x 5 into a 12x12 image, d spans 5 to 11, so source columns 0 to
    // 6 are drawn, s.left + (d.left - x) being 0.
    SRect d = SRect::FromSize(x, y, s.Width(), s.Height()).Intersect(m_clip).Intersect(GetBounds());
    if (d.IsEmpty()) return false;
    ConvertRect(source, s.left + (d.left - x), s.top + (d.top - y), d.Width(), d.Height(), d.left, d.top,
                !m_descriptor.HasLuminance());
    return m_error == kErrorNone;
}

bool CImage::CopyToPosition(const CImage& source, int x, int y) {
    m_error = kErrorNone;
    if (!source.HasPixels()) {
        m_error = kErrorNoPixels;
        return false;
    }
    if (!HasPixels()) {
        m_error = kErrorNotPossible;
        return false;
    }
    // Only the image's bounds clip here: at x -3 the destination starts at 0 and the source at
    // column 3.
    SRect d = SRect::FromSize(x, y, source.m_width, source.m_height).Intersect(GetBounds());
    if (d.IsEmpty()) return false;
    ConvertRect(source, d.left - x, d.top - y, d.Width(), d.Height(), d.left, d.top, true);
    return m_error == kErrorNone;
}

void CImage::Clear(CColour colour, bool fast) {
    m_error = kErrorNone;
    SRect r = m_clip.Intersect(GetBounds());
    if (!HasPixels() || r.IsEmpty()) return;
    const SFastPixelPaths* paths = fast ? g_fastPaths.load(std::memory_order_acquire) : nullptr;
    // Formats with luminance always take the pixel loop below.
    if (paths && paths->clear && !m_descriptor.HasLuminance()) {
        uint8_t index = 0;
        if (m_descriptor.IsIndexed())
            index = static_cast<uint8_t>(FindNearestPaletteIndex(m_palette.data(), 256, colour));
        if (paths->clear(m_descriptor.GetConverterFormat(), m_pixels, r.left, r.top, r.Width(), r.Height(), m_pitch,
                         colour, index))
            return;
    }
    // Every pixel gets the same bytes, so the format's writer runs once.
    const int bpp = GetBytesPerPixel();
    // Four bytes hold one pixel of the widest format, which kMaxPitch reckons at 4 bytes.
    uint8_t value[4] = {};
    m_descriptor.Write(value, colour.ToPacked(), GetPalette());
    // The rectangle is inclusive, hence up to and including r.bottom.
    for (int y = r.top; y <= r.bottom; ++y) {
        uint8_t* d = GetRow(y) + static_cast<ptrdiff_t>(r.left) * bpp;
        for (int x = 0; x < r.Width(); ++x, d += bpp) std::memcpy(d, value, static_cast<size_t>(bpp));
    }
}

void CImage::SetGreyscalePalette() {
    m_palette.resize(256);
    for (int i = 0; i < 256; ++i)
        m_palette[i] = CColour(static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0);
    m_paletteChanged = true;
}

void CImage::SetPalette(const CColour* colours, int count) {
    // Entries past count stay default colours; a count of zero or less leaves all 256 default.
    m_palette.assign(256, CColour());
    for (int i = 0; i < count && i < 256; ++i) m_palette[i] = colours[i];
    m_paletteChanged = true;
}

// An image without pixels has bounds with right -1, so its clip comes out empty.
void CImage::SetClipRect(const SRect& rect) { m_clip = rect.Intersect(GetBounds()); }

uint32_t CImage::GetPixel(int x, int y) const {
    // A pixel outside the image reads as 0, which cannot be told from a stored 0.
    if (!HasPixels() || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return m_descriptor.Read(GetRow(y) + static_cast<ptrdiff_t>(x) * GetBytesPerPixel(), GetPalette());
}

void CImage::SetPixel(int x, int y, uint32_t colour) {
    if (!HasPixels() || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_descriptor.Write(GetRow(y) + static_cast<ptrdiff_t>(x) * GetBytesPerPixel(), colour, GetPalette());
}

// The codec for a file by its extension, or the error that says why there is none.
static CImage::CCodec* CodecFor(CFile& file, bool saving, int& error) {
    // The checks come in this order: file not open, no extension, then no codec able to load or
    // save it.
    if (!file.IsOpen()) {
        error = CImage::kErrorRead;
        return nullptr;
    }
    CString extension;
    if (!GetLowerExtension(file.GetPath(), extension)) {
        error = CImage::kErrorNotPossible;
        return nullptr;
    }
    CImage::CCodec* codec = CImage::FindCodec(extension);
    if (!codec || !(saving ? codec->CanSave() : codec->CanLoad())) {
        error = CImage::kErrorNoCodec;
        return nullptr;
    }
    return codec;
}

bool CImage::Load(CFile& file, int format, bool recreate) {
    CCodec* codec = CodecFor(file, false, m_error);
    if (!codec) return false;
    // A changed pixel pointer after the codec returns shows the codec made the image anew.
    const uint8_t* before = m_pixels;
    int result = codec->Load(file, *this, recreate, format);
    // A file that fails after the codec made this image anew (a damaged stream, pixels
    // that stop short) must not leave a half-read picture behind that looks loaded.
    if (result != 0 && m_pixels != before && !GetParent() && GetWindowCount() == 0) Destroy();
    // Any non-zero codec result becomes kErrorRead, whereas Save keeps the codec's own result as
    // the error.
    m_error = result ? kErrorRead : kErrorNone;
    return result == 0;
}

bool CImage::Save(CFile& file) {
    CCodec* codec = CodecFor(file, true, m_error);
    if (!codec) return false;
    m_error = codec->Save(file, *this);
    return m_error == kErrorNone;
}

void CImage::RegisterCodec(std::unique_ptr<CCodec> codec) {
    // A null codec is ignored.
    if (codec) Registry().Add(std::move(codec));
}

CImage::CCodec* CImage::FindCodec(std::string_view extension) {
    // Lowered so that "PNG" finds the codec registered under "png".
    CString key(extension);
    key.MakeLower();
    CCodec** c = Registry().byExtension.Find(key);
    return c ? *c : nullptr;
}

}  // namespace Norv
