#pragma once
// Helpers for the image tests: PNG files written with libpng into memory (so each test
// makes exactly the file it needs), in-memory files, and the shared scratch folder.

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "support/scratch_folder.h"

namespace ImageTest {

struct SPngLayout {
    int width = 0, height = 0;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int depth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;              // packed rows as libpng takes them
    std::vector<png_color> palette;         // for palette images
    // A transparency chunk: alphas of the first palette entries, or (keyed) the one grey
    // or colour value that is see-through.
    std::vector<png_byte> paletteAlpha;
    bool keyed = false;
    png_color_16 key{};
};

inline void AppendData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
inline void Flush(png_structp) {}

inline std::vector<uint8_t> WritePng(const SPngLayout& layout) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::abort();
    }
    png_set_write_fn(png, &out, &AppendData, &Flush);
    png_set_IHDR(png, info, layout.width, layout.height, layout.depth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, const_cast<png_colorp>(layout.palette.data()), static_cast<int>(layout.palette.size()));
    if (!layout.paletteAlpha.empty() || layout.keyed)
        png_set_tRNS(png, info, layout.paletteAlpha.empty() ? nullptr : const_cast<png_bytep>(layout.paletteAlpha.data()),
                     static_cast<int>(layout.paletteAlpha.size()), layout.keyed ? &layout.key : nullptr);
    png_write_info(png, info);
    const size_t rowBytes = layout.rows.size() / layout.height;
    std::vector<png_bytep> rows(layout.height);
    for (int y = 0; y < layout.height; ++y) rows[y] = const_cast<png_bytep>(&layout.rows[y * rowBytes]);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A read-only memory file whose name picks the codec.
inline Norv::CMemFile MemoryFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    return Norv::CMemFile(Norv::CString(name.c_str()), bytes.data(), bytes.size());
}

// A fresh folder under the system's temporary folder, removed at the end of the test.
using BounzelTest::CScratchFolder;

}  // namespace ImageTest
