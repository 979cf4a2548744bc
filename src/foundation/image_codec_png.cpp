#include <png.h>

#include <csetjmp>
#include <cstring>

#include "foundation/image_codecs.h"

namespace Norv {

using namespace ImageCodec;

namespace {

// Deflate never packs more than about 1032 bytes into one, so the decoded rows of an
// honest file can never exceed this multiple of what is left in it.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 65536;

struct SPngState {
    CFile* file;
    char message[200];
};

void ReadData(png_structp png, png_bytep data, png_size_t length) {
    SPngState* state = static_cast<SPngState*>(png_get_io_ptr(png));
    if (!ReadExact(*state->file, data, length)) png_error(png, "unexpected end of file");
}

// libpng reports errors here; we leave through the jump buffer instead of letting the
// library end the process.
void OnError(png_structp png, png_const_charp message) {
    SPngState* state = static_cast<SPngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// What the decoder learnt from the header and where it should write.
struct SPngJob {
    png_structp png;
    png_infop info;
    SPngState* state;
    bool swapToBlueFirst;
    CImage* (*prepare)(void* context, int width, int height, int stored, const CColour* palette);
    void* context;
    CImage* into;
    bool refused;
};

// Everything that can jump back lives in this one function with plain locals, so a
// longjmp never skips a destructor.
bool Decode(SPngJob& job) {
    png_structp png = job.png;
    png_infop info = job.info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > CImage::kMaxSide || height > CImage::kMaxSide) {
        std::snprintf(job.state->message, sizeof job.state->message, "bad image size");
        job.refused = true;
        return false;
    }
    const uint64_t rawBytes = (static_cast<uint64_t>(png_get_rowbytes(png, info)) + 1) * height;
    if (rawBytes > Remaining(*job.state->file) * kMaxInflateRatio + kInflateSlack) {
        std::snprintf(job.state->message, sizeof job.state->message, "image is larger than its data");
        job.refused = true;
        return false;
    }
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (depth < 8) png_set_packing(png);
    // A transparency chunk marks one grey or colour value as see-through, or gives palette
    // entries their alpha.
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA) {
        png_set_expand(png);  // also turns the colour's transparency into an alpha channel
        if (job.swapToBlueFirst) png_set_bgr(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && transparency) png_set_tRNS_to_alpha(png);
    // Grey with alpha keeps alpha in the low byte of LA_88.
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA || (colourType == PNG_COLOR_TYPE_GRAY && transparency))
        png_set_swap_alpha(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    int stored;
    CColour palette[256] = {};
    switch (channels) {
        case 1:
            if (colourType == PNG_COLOR_TYPE_PALETTE) {
                stored = Index_8;
                png_colorp entries = nullptr;
                int count = 0;
                if (png_get_PLTE(png, info, &entries, &count) && entries) {
                    for (int i = 0; i < count && i < 256; ++i)
                        palette[i] = CColour(entries[i].red, entries[i].green, entries[i].blue, 255);
                }
                png_bytep alphas = nullptr;
                int alphaCount = 0;
                if (transparency && png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) && alphas) {
                    for (int i = 0; i < alphaCount && i < 256; ++i) palette[i].a = alphas[i];
                }
            } else {
                stored = L_8;
            }
            break;
        case 2: stored = LA_88; break;
        case 3: stored = job.swapToBlueFirst ? BGR_888 : RGB_888; break;
        case 4: stored = job.swapToBlueFirst ? BGRA_8888 : RGBA_8888; break;
        default:
            std::snprintf(job.state->message, sizeof job.state->message, "unsupported channel count");
            job.refused = true;
            return false;
    }
    const int bpp = CPixelFormat::Canonical(stored).GetBytesPerPixel();
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * bpp) {
        std::snprintf(job.state->message, sizeof job.state->message, "unexpected row size");
        job.refused = true;
        return false;
    }
    job.into = job.prepare(job.context, static_cast<int>(width), static_cast<int>(height), stored, palette);
    if (!job.into) {
        std::snprintf(job.state->message, sizeof job.state->message, "cannot make the image");
        job.refused = true;
        return false;
    }
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, job.into->GetRow(static_cast<int>(y)), nullptr);
    // Up to the end chunk, so that a file cut short is refused like any other damage.
    png_read_end(png, nullptr);
    return true;
}

struct SPrepareContext {
    CLoadTarget* target;
    CImage* image;
    bool recreate;
};

CImage* Prepare(void* context, int width, int height, int stored, const CColour* palette) {
    SPrepareContext* c = static_cast<SPrepareContext*>(context);
    CImage* into = c->target->Begin(*c->image, c->recreate, width, height, stored);
    if (into && stored == Index_8) into->SetPalette(palette, 256);
    return into;
}

}  // namespace

int CImageCodecPng::Load(CFile& file, CImage& image, bool recreate, int format) {
    const char* kName = "PNG";
    uint8_t signature[8];
    if (!ReadExact(file, signature, sizeof signature) || png_sig_cmp(signature, 0, sizeof signature) != 0) {
        LogFailure(kName, file, "not a PNG file");
        return CImage::kErrorRead;
    }
    SPngState state{&file, {0}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, &OnError, &OnWarning);
    if (!png) return CImage::kErrorRead;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return CImage::kErrorRead;
    }
    png_set_read_fn(png, &state, &ReadData);
    png_set_user_limits(png, CImage::kMaxSide, CImage::kMaxSide);
    png_set_chunk_malloc_max(png, 8u << 20);
    // Text, colour profiles and the like change nothing we draw, and libpng sizes its
    // buffer for them from the chunk's own length before reading it: an 81-byte file
    // claiming a 2 GB text chunk made it ask for 2 GB. Skipped unread, such a chunk only
    // runs into the end of the file.
    static const png_byte kIgnored[] = "iTXt\0tEXt\0zTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL\0";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, static_cast<int>(sizeof kIgnored / 5));

    CLoadTarget target;
    SPrepareContext context{&target, &image, recreate};
    SPngJob job{png, info, &state, format == BGR_888 || format == BGRA_8888, &Prepare, &context, nullptr, false};
    const bool ok = Decode(job);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        LogFailure(kName, file, state.message[0] ? state.message : "cannot decode");
        return CImage::kErrorRead;
    }
    return target.Finish(image, format);
}

}  // namespace Norv
