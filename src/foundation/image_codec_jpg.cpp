/*
 * Loads and saves JPEG through libjpeg. It uses a CFile-backed source and destination, plus an
 * error manager that longjmps back instead of exiting. Decode and Encode hold every library call
 * that can jump, using only plain locals. Load and Save own the structures, destroy the library
 * object on both outcomes, and log either the codec's own refusal or the library's message.
 * Decoding creates its target through a Prepare callback into CLoadTarget, after checks that bound
 * the picture by the bytes left in the file.
 */
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "foundation/image_codecs.h"
#include "foundation/output_stream.h"

namespace Norv {

using namespace ImageCodec;

namespace {

constexpr size_t kBufferSize = 16384;
// Baseline JPEG cannot describe more than a few hundred pixels in a byte; progressive
// files can, so the limit is generous and only stops absurd headers on tiny files.
constexpr uint64_t kMaxBytesPerFileByte = 2048;
// A fixed 4 MiB allowance on top of the ratio, so small files holding large pictures still pass.
constexpr uint64_t kSizeSlack = 4u << 20;
// 256 MiB cap on the library's working memory for one decode.
constexpr long kMaxLibraryMemory = 256L << 20;

struct SErrorManager {
    // Must stay first: the library passes back a jpeg_error_mgr pointer, which is cast to
    // SErrorManager.
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The library's own error exit ends the process; ours jumps back to the codec.
void OnErrorExit(j_common_ptr info) {
    // The text is formatted before jumping; Load logs it from e->message when Decode returns false
    // with no refusal.
    SErrorManager* e = reinterpret_cast<SErrorManager*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->jump, 1);
}

void OnOutputMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    VerboseLogLine(CString("JPEG: ") + text);
}

// Source manager over a CFile.
struct SSource {
    // First member, so info->src casts back to SSource.
    jpeg_source_mgr base;
    CFile* file;
    JOCTET buffer[kBufferSize];
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
    SSource* s = reinterpret_cast<SSource*>(info->src);
    size_t got = 0;
    if (s->file->Read(s->buffer, kBufferSize)) got = s->file->GetLastRead();
    // A well-formed file ends with its end marker before the decoder asks for more, so
    // running dry means the file was cut short: refuse it rather than show half a picture.
    if (got == 0 || got > kBufferSize) ERREXIT(info, JERR_INPUT_EOF);
    s->base.next_input_byte = s->buffer;
    s->base.bytes_in_buffer = got;
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    SSource* s = reinterpret_cast<SSource*>(info->src);
    // Each FillInput refills or jumps out. Skipping 20000 bytes with 100 buffered uses those 100,
    // a full 16384-byte refill, then 3516 bytes of the next.
    while (count > static_cast<long>(s->base.bytes_in_buffer)) {
        count -= static_cast<long>(s->base.bytes_in_buffer);
        FillInput(info);
    }
    s->base.next_input_byte += count;
    s->base.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// Destination manager over a CFile.
struct SDestination {
    jpeg_destination_mgr base;
    CFile* file;
    JOCTET buffer[kBufferSize];
};

void InitDestination(j_compress_ptr info) {
    SDestination* d = reinterpret_cast<SDestination*>(info->dest);
    d->base.next_output_byte = d->buffer;
    d->base.free_in_buffer = kBufferSize;
}

boolean EmptyOutput(j_compress_ptr info) {
    SDestination* d = reinterpret_cast<SDestination*>(info->dest);
    // The library calls this only when the buffer is full, so all kBufferSize bytes are written.
    if (!WriteExact(*d->file, d->buffer, kBufferSize)) ERREXIT(info, JERR_FILE_WRITE);
    d->base.next_output_byte = d->buffer;
    d->base.free_in_buffer = kBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    SDestination* d = reinterpret_cast<SDestination*>(info->dest);
    // Flushes the final partial buffer; nothing is written if it is empty.
    size_t used = kBufferSize - d->base.free_in_buffer;
    if (used && !WriteExact(*d->file, d->buffer, used)) ERREXIT(info, JERR_FILE_WRITE);
}

struct SDecodeJob {
    jpeg_decompress_struct* info;
    SErrorManager* errors;
    SSource* source;
    CFile* file;
    // A plain function pointer with a context keeps Decode free of objects with destructors.
    CImage* (*prepare)(void* context, int width, int height, int stored);
    void* context;
    const char* refusal;
};

// The decoding steps that may jump back, with nothing but plain locals.
bool Decode(SDecodeJob& job) {
    jpeg_decompress_struct* info = job.info;
    // A jump lands here with refusal still null, so Load logs the library's message instead.
    if (setjmp(job.errors->jump)) return false;
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = kMaxLibraryMemory;
    info->src = &job.source->base;
    jpeg_read_header(info, TRUE);
    // Grey and RGB pass through; any other colour space is asked for RGB output.
    if (info->jpeg_color_space != JCS_GRAYSCALE && info->jpeg_color_space != JCS_RGB)
        info->out_color_space = JCS_RGB;
    if (info->image_width == 0 || info->image_height == 0 || info->image_width > CImage::kMaxSide ||
        info->image_height > CImage::kMaxSide) {
        job.refusal = "bad image size";
        return false;
    }
    const uint64_t pixels = static_cast<uint64_t>(info->image_width) * info->image_height;
    // With 1000 bytes left, up to 6242304 bytes of RGB are allowed, about 2.08 million pixels, so
    // a 10000×10000 header on such a file is refused before any allocation.
    if (pixels * 3 > Remaining(*job.file) * kMaxBytesPerFileByte + kSizeSlack) {
        job.refusal = "image is larger than its data";
        return false;
    }
    jpeg_start_decompress(info);
    int stored;
    // Decided only after jpeg_start_decompress, which sets the output dimensions and component
    // count used here.
    switch (info->output_components) {
        case 1: stored = L_8; break;
        case 3: stored = RGB_888; break;
        case 4: stored = RGBA_8888; break;
        default: job.refusal = "unsupported number of components"; return false;
    }
    CImage* into = job.prepare(job.context, static_cast<int>(info->output_width),
                               static_cast<int>(info->output_height), stored);
    if (!into) {
        job.refusal = "cannot make the image";
        return false;
    }
    while (info->output_scanline < info->output_height) {
        // Each scanline decodes straight into its image row, whose bytes per pixel match
        // output_components through the stored format.
        JSAMPROW row = into->GetRow(static_cast<int>(info->output_scanline));
        if (jpeg_read_scanlines(info, &row, 1) != 1) {
            job.refusal = "cannot read the scanlines";
            return false;
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

struct SPrepareContext {
    CLoadTarget* target;
    CImage* image;
    bool recreate;
};

CImage* Prepare(void* context, int width, int height, int stored) {
    SPrepareContext* c = static_cast<SPrepareContext*>(context);
    return c->target->Begin(*c->image, c->recreate, width, height, stored);
}

struct SEncodeJob {
    jpeg_compress_struct* info;
    SErrorManager* errors;
    SDestination* destination;
    const CImage* image;
    int quality;
};

bool Encode(SEncodeJob& job) {
    jpeg_compress_struct* info = job.info;
    if (setjmp(job.errors->jump)) return false;
    jpeg_create_compress(info);
    info->dest = &job.destination->base;
    info->image_width = static_cast<JDIMENSION>(job.image->GetWidth());
    info->image_height = static_cast<JDIMENSION>(job.image->GetHeight());
    // Save has already converted to RGB_888, so rows go to the library unchanged.
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, job.quality, TRUE);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        // The library takes non-const row pointers, though it only reads the input rows.
        JSAMPROW row = const_cast<JSAMPROW>(job.image->GetRow(static_cast<int>(info->next_scanline)));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

// Our error manager for a decompress or compress object: errors jump back to the codec
// and messages are kept for the log instead of going to the terminal.
jpeg_error_mgr* InstallErrors(SErrorManager& errors) {
    // Zeroed so message starts empty; jpeg_std_error then fills in the standard handlers before
    // two are replaced.
    std::memset(&errors, 0, sizeof errors);
    jpeg_error_mgr* manager = jpeg_std_error(&errors.base);
    errors.base.error_exit = &OnErrorExit;
    errors.base.output_message = &OnOutputMessage;
    return manager;
}

}  // namespace

int CImageCodecJpg::Load(CFile& file, CImage& image, bool recreate, int format) {
    const char* kName = "JPEG";
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    SErrorManager errors;
    info.err = InstallErrors(errors);
    // The 16 KiB buffer lives on the heap; the manager only borrows file.
    auto source = std::make_unique<SSource>();
    source->base.init_source = &InitSource;
    source->base.fill_input_buffer = &FillInput;
    source->base.skip_input_data = &SkipInput;
    source->base.resync_to_restart = &jpeg_resync_to_restart;
    source->base.term_source = &TermSource;
    // An empty buffer makes the library call FillInput for the first bytes.
    source->base.bytes_in_buffer = 0;
    source->base.next_input_byte = nullptr;
    source->file = &file;

    CLoadTarget target;
    SPrepareContext context{&target, &image, recreate};
    SDecodeJob job{&info, &errors, source.get(), &file, &Prepare, &context, nullptr};
    const bool ok = Decode(job);
    // Destroyed on both outcomes, including after a jump out of Decode.
    jpeg_destroy_decompress(&info);
    if (!ok) {
        // refusal is set only by Decode's own checks; otherwise the text came from OnErrorExit.
        LogFailure(kName, file, job.refusal ? job.refusal : errors.message);
        return CImage::kErrorRead;
    }
    return target.Finish(image, format);
}

int CImageCodecJpg::Save(CFile& file, const CImage& image) {
    if (!image.HasPixels()) return CImage::kErrorNoPixels;
    const CImage* source = &image;
    CImage converted;
    // Any other format, even with the same bytes in another order, is converted so Encode can
    // treat rows as RGB.
    if (image.GetFormat() != RGB_888) {
        if (!converted.Create(image.GetWidth(), image.GetHeight(), RGB_888)) return CImage::kErrorNotPossible;
        converted.Blit(image, 0, 0);
        source = &converted;
    }
    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof info);
    SErrorManager errors;
    info.err = InstallErrors(errors);
    auto destination = std::make_unique<SDestination>();
    destination->base.init_destination = &InitDestination;
    destination->base.empty_output_buffer = &EmptyOutput;
    destination->base.term_destination = &TermDestination;
    destination->file = &file;
    // m_quality goes to jpeg_set_quality, which also forces baseline tables.
    SEncodeJob job{&info, &errors, destination.get(), source, m_quality};
    const bool ok = Encode(job);
    jpeg_destroy_compress(&info);
    if (!ok) {
        LogFailure("JPEG", file, errors.message);
        return CImage::kErrorRead;
    }
    return CImage::kErrorNone;
}

}  // namespace Norv
