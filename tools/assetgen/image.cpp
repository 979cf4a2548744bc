/*
 * Provides colour helpers, the supersampled canvas, float images with over-compositing, palette
 * reduction with dithering, and PNG encoding and decoding through libpng. A canvas keeps ss x ss
 * premultiplied samples per pixel; Resolve averages them and divides by alpha to give straight
 * 8-bit RGBA. Quantise turns a float picture into an indexed image whose 256-entry palette
 * EncodePng writes. The WritePng functions encode into memory first and only open the file once
 * encoding succeeded.
 */
#include "image.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace AssetGen {

// hex is 0xRRGGBB; the masks ignore any higher bits.
SColour Rgb(int hex, float alpha) {
    return SColour(float((hex >> 16) & 255) / 255.0f, float((hex >> 8) & 255) / 255.0f,
                   float(hex & 255) / 255.0f, alpha);
}

// Interpolates all four channels. t is not clamped, so values outside 0..1 extrapolate.
SColour Mix(const SColour& x, const SColour& y, float t) {
    return SColour(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                   x.a + (y.a - x.a) * t);
}

// Alpha is kept as it is.
SColour Scale(const SColour& c, float k) { return SColour(c.r * k, c.g * k, c.b * k, c.a); }

// h is in degrees and is wrapped into 0..360 first, so negative hues work. For example, h 180, s
// 0.6, v 1 gives c 0.6, hp 3 and x 0.6, so g = b = 0.6; adding m 0.4 gives (0.4, 1, 1).
SColour Hsv(float h, float s, float v, float alpha) {
    h = std::fmod(h, 360.0f);
    if (h < 0) h += 360.0f;
    const float c = v * s, hp = h / 60.0f, x = c * (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    if (hp < 1) { r = c; g = x; }
    else if (hp < 2) { r = x; g = c; }
    else if (hp < 3) { g = c; b = x; }
    else if (hp < 4) { g = x; b = c; }
    else if (hp < 5) { r = x; b = c; }
    else { r = c; b = x; }
    const float m = v - c;
    return SColour(r + m, g + m, b + m, alpha);
}

// m_px holds (width*ss) x (height*ss) samples, filled with SPixel's defaults.
CCanvas::CCanvas(int width, int height, int ss)
    : m_w(width), m_h(height), m_ss(ss), m_px(size_t(width) * ss * height * ss) {}

static uint8_t ToByte(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    // Clamps to 0..1 and rounds to the nearest byte; for example, 0.5 becomes 128.
    return uint8_t(std::lround(v * 255.0f));
}

std::vector<SPixel> CCanvas::ResolveFloat() const {
    std::vector<SPixel> out(size_t(m_w) * m_h);
    // Each output pixel is the mean of its ss*ss samples; with ss 3 each sample weighs 1/9.
    const float norm = 1.0f / float(m_ss * m_ss);
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x) {
            SPixel s;
            for (int j = 0; j < m_ss; ++j)
                for (int i = 0; i < m_ss; ++i) {
                    const SPixel& p = Hi(x * m_ss + i, y * m_ss + j);
                    s.r += p.r; s.g += p.g; s.b += p.b; s.a += p.a;
                }
            s.r *= norm; s.g *= norm; s.b *= norm; s.a *= norm;
            out[size_t(y) * m_w + x] = s;
        }
    return out;
}

CImage8 CCanvas::Resolve() const {
    const std::vector<SPixel> f = ResolveFloat();
    CImage8 img(m_w, m_h, 4);
    for (size_t i = 0; i < f.size(); ++i) {
        const SPixel& p = f[i];
        // Summed coverage can exceed 1, so alpha is capped before the colour is divided by it to
        // undo premultiplication. For example, a mean of r 0.25 and a 0.5 resolves to r 128, alpha
        // 128.
        const float a = std::min(1.0f, p.a);
        uint8_t* d = &img.data[i * 4];
        // Fully transparent pixels stay black, so the file carries no stray colour.
        if (a < 0.5f / 255.0f) { d[0] = d[1] = d[2] = d[3] = 0; continue; }
        d[0] = ToByte(p.r / a); d[1] = ToByte(p.g / a); d[2] = ToByte(p.b / a); d[3] = ToByte(a);
        if (d[3] == 0) d[0] = d[1] = d[2] = 0;
    }
    return img;
}

// Blends a straight-alpha colour over the pixel. The destination alpha is not changed, and points
// outside the image are ignored.
void CFloatImage::Over(int x, int y, const SColour& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    SColour& d = At(x, y);
    d.r = c.r * c.a + d.r * (1 - c.a);
    d.g = c.g * c.a + d.g * (1 - c.a);
    d.b = c.b * c.a + d.b * (1 - c.a);
}

CImage8 CFloatImage::ToRGB() const {
    CImage8 img(width, height, 3);
    for (size_t i = 0; i < px.size(); ++i) {
        img.data[i * 3] = ToByte(px[i].r);
        img.data[i * 3 + 1] = ToByte(px[i].g);
        img.data[i * 3 + 2] = ToByte(px[i].b);
    }
    return img;
}

CImage8 CFloatImage::ToRGBA() const {
    CImage8 img(width, height, 4);
    for (size_t i = 0; i < px.size(); ++i) {
        img.data[i * 4] = ToByte(px[i].r);
        img.data[i * 4 + 1] = ToByte(px[i].g);
        img.data[i * 4 + 2] = ToByte(px[i].b);
        img.data[i * 4 + 3] = ToByte(px[i].a);
    }
    return img;
}

// Pastes src with its top-left at (ox,oy) and its alpha scaled by alpha. Sources without a fourth
// channel count as opaque, and parts falling off dst are dropped by Over.
void Composite(CFloatImage& dst, const CImage8& src, int ox, int oy, float alpha) {
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            const uint8_t* s = src.At(x, y);
            const float a = (src.channels == 4 ? s[3] / 255.0f : 1.0f) * alpha;
            if (a <= 0) continue;
            dst.Over(ox + x, oy + y, SColour(s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, a));
        }
}

// ---- colour reduction ------------------------------------------------------------

namespace {
struct SBox {
    std::vector<uint32_t> items;  // indices into the sample list
};
}  // namespace

// Median-cut reduction: boxes of sample indices are split until there are colours of them. Each
// box's mean becomes a palette entry, and the picture is then dithered against that palette.
CIndexed Quantise(const CFloatImage& img, int colours) {
    const size_t n = img.px.size();
    // Work in 8-bit space; sample every pixel (pictures are at most 640x480).
    std::vector<std::array<float, 3>> samples(n);
    for (size_t i = 0; i < n; ++i)
        samples[i] = {std::clamp(img.px[i].r, 0.0f, 1.0f) * 255.0f, std::clamp(img.px[i].g, 0.0f, 1.0f) * 255.0f,
                      std::clamp(img.px[i].b, 0.0f, 1.0f) * 255.0f};
    // The palette is built from every third pixel: plenty for smooth pictures.
    std::vector<SBox> boxes(1);
    // The palette is built from every third pixel, but every pixel is dithered.
    for (size_t i = 0; i < n; i += 3) boxes[0].items.push_back(uint32_t(i));
    // The loop stops early when no box has two samples and a nonzero range, so a flat picture gets
    // fewer entries. The unused slots stay black.
    while (int(boxes.size()) < colours) {
        // Split the box with the largest range times population (favours busy regions).
        int best = -1, bestAxis = 0;
        double bestScore = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].items.size() < 2) continue;
            float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
            for (uint32_t idx : boxes[b].items)
                for (int c = 0; c < 3; ++c) {
                    lo[c] = std::min(lo[c], samples[idx][c]);
                    hi[c] = std::max(hi[c], samples[idx][c]);
                }
            for (int c = 0; c < 3; ++c) {
                // The score is the widest channel range times the square root of the sample count.
                // For example, range 40 with 100 samples scores 400 and beats range 100 with 9
                // samples, which scores 300.
                const double score = double(hi[c] - lo[c]) * std::sqrt(double(boxes[b].items.size()));
                if (score > bestScore) { bestScore = score; best = int(b); bestAxis = c; }
            }
        }
        if (best < 0 || bestScore <= 0) break;
        std::vector<uint32_t>& items = boxes[size_t(best)].items;
        const int axis = bestAxis;
        // Sorting on the chosen axis and cutting at half the count splits the box at its median;
        // stable_sort keeps ties in sample order, so runs repeat exactly.
        std::stable_sort(items.begin(), items.end(), [&](uint32_t a, uint32_t b) {
            return samples[a][axis] < samples[b][axis];
        });
        SBox other;
        other.items.assign(items.begin() + long(items.size() / 2), items.end());
        items.resize(items.size() / 2);
        boxes.push_back(std::move(other));
    }
    CIndexed out;
    out.width = img.width;
    out.height = img.height;
    out.palette.assign(256 * 3, 0);
    std::vector<std::array<float, 3>> pal(boxes.size());
    for (size_t b = 0; b < boxes.size(); ++b) {
        double s[3] = {0, 0, 0};
        for (uint32_t idx : boxes[b].items)
            for (int c = 0; c < 3; ++c) s[c] += samples[idx][c];
        for (int c = 0; c < 3; ++c) {
            // The max with 1 guards the division for an empty box.
            pal[b][c] = float(s[c] / double(std::max<size_t>(1, boxes[b].items.size())));
            out.palette[b * 3 + c] = uint8_t(std::clamp(std::lround(pal[b][c]), 0L, 255L));
            // pal is reset to the rounded byte so the dither measures error against the colour
            // actually stored.
            pal[b][c] = float(out.palette[b * 3 + c]);
        }
    }
    // Serpentine Floyd-Steinberg with damped error, so flat gradients stay calm.
    out.index.assign(n, 0);
    const int w = img.width, h = img.height;
    // Nearest entries are cached per 5-bit-per-channel cell: dithering hides the
    // small error, and it saves searching the palette for every pixel.
    std::vector<int16_t> cache(32768, -1);
    auto search = [&](const float* c) {
        int bi = 0;
        float bd = 1e30f;
        for (size_t p = 0; p < pal.size(); ++p) {
            const float dr = c[0] - pal[p][0], dg = c[1] - pal[p][1], db = c[2] - pal[p][2];
            // The squared distance is weighted 0.30, 0.59 and 0.11, so green differences count
            // most.
            const float d = dr * dr * 0.30f + dg * dg * 0.59f + db * db * 0.11f;
            if (d < bd) { bd = d; bi = int(p); }
        }
        return bi;
    };
    auto nearest = [&](const float* c) {
        // The top 5 bits of each channel form a 15-bit key; for example, (200,100,50) gives cell
        // (25,12,6) and key 25990.
        const int key = (int(c[0]) >> 3) << 10 | (int(c[1]) >> 3) << 5 | (int(c[2]) >> 3);
        if (cache[size_t(key)] < 0) {
            // The search uses the cell's centre, so every colour in a cell maps to the same entry.
            const float centre[3] = {float((int(c[0]) >> 3) * 8 + 4), float((int(c[1]) >> 3) * 8 + 4),
                                     float((int(c[2]) >> 3) * 8 + 4)};
            cache[size_t(key)] = int16_t(search(centre));
        }
        return int(cache[size_t(key)]);
    };
    // The error rows have one guard slot at each end (index x + 1), so spreading to x - 1 or x + 1
    // at a row's ends needs no bounds check.
    std::vector<std::array<float, 3>> cur(size_t(w) + 2), nxt(size_t(w) + 2);
    for (int y = 0; y < h; ++y) {
        std::fill(nxt.begin(), nxt.end(), std::array<float, 3>{0, 0, 0});
        // Even rows run left to right and odd rows right to left.
        const bool ltr = (y % 2) == 0;
        for (int k = 0; k < w; ++k) {
            const int x = ltr ? k : w - 1 - k;
            const size_t i = size_t(y) * w + x;
            float c[3];
            // The carried error is added, then clamped so the cache key stays within 0..31 per
            // channel.
            for (int ch = 0; ch < 3; ++ch) c[ch] = std::clamp(samples[i][ch] + cur[size_t(x) + 1][ch], 0.0f, 255.0f);
            const int p = nearest(c);
            out.index[i] = uint8_t(p);
            for (int ch = 0; ch < 3; ++ch) {
                // The error is damped to 85%, then spread with weights 7/16 ahead, and 3/16, 5/16
                // and 1/16 on the next row. dir mirrors these on right-to-left rows.
                const float e = (c[ch] - pal[size_t(p)][ch]) * 0.85f;
                const int dir = ltr ? 1 : -1;
                cur[size_t(x + dir) + 1][ch] += e * 7.0f / 16.0f;
                nxt[size_t(x - dir) + 1][ch] += e * 3.0f / 16.0f;
                nxt[size_t(x) + 1][ch] += e * 5.0f / 16.0f;
                nxt[size_t(x + dir) + 1][ch] += e * 1.0f / 16.0f;
            }
        }
        // The next row's error becomes the current row's; the old row is cleared at the top of the
        // loop.
        std::swap(cur, nxt);
    }
    return out;
}

// ---- PNG -------------------------------------------------------------------------

namespace {
// Write callback for libpng: it appends each chunk of output to the vector given as the io
// pointer.
void PngWrite(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}
void PngFlush(png_structp) {}

std::vector<uint8_t> Encode(int w, int h, int colourType, const uint8_t* pixels, int bytesPerPixel,
                            const std::vector<uint8_t>* palette) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here; the empty vector then tells WriteBytes that
    // encoding failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        std::vector<png_color> pal(256);
        for (int i = 0; i < 256; ++i)
            pal[size_t(i)] = {(*palette)[size_t(i) * 3], (*palette)[size_t(i) * 3 + 1], (*palette)[size_t(i) * 3 + 2]};
        // All 256 entries are written, including the black unused ones.
        png_set_PLTE(png, info, pal.data(), 256);
    }
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * w * bytesPerPixel));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // An empty buffer means Encode failed, so no file is opened or created.
    if (bytes.empty()) {
        std::fprintf(stderr, "assetgen: could not encode %s\n", path.c_str());
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The result of fclose counts as well, since buffered data may only reach the file on close.
    return std::fclose(f) == 0 && ok;
}
}  // namespace

std::vector<uint8_t> EncodePng(const CImage8& img) {
    const int type = img.channels == 1 ? PNG_COLOR_TYPE_GRAY
                     : img.channels == 3 ? PNG_COLOR_TYPE_RGB
                                         : PNG_COLOR_TYPE_RGB_ALPHA;
    return Encode(img.width, img.height, type, img.data.data(), img.channels, nullptr);
}

std::vector<uint8_t> EncodePng(const CIndexed& img) {
    return Encode(img.width, img.height, PNG_COLOR_TYPE_PALETTE, img.index.data(), 1, &img.palette);
}

// Reads a PNG through libpng's simplified API, converted to 8-bit RGBA. A default CImage8 is
// returned if opening or decoding fails.
CImage8 ReadPngRgba(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return CImage8();
    image.format = PNG_FORMAT_RGBA;
    CImage8 img(int(image.width), int(image.height), 4);
    if (!png_image_finish_read(&image, nullptr, img.data.data(), 0, nullptr)) return CImage8();
    return img;
}

bool WritePng(const std::string& path, const CImage8& img) { return WriteBytes(path, EncodePng(img)); }
bool WritePng(const std::string& path, const CIndexed& img) { return WriteBytes(path, EncodePng(img)); }

}  // namespace AssetGen
