#include "ui/picture/png_decoder.h"

#include <cstring>
#include <vector>

#include <png.h>

#include "ui/picture/decoder_support.h"
#include "ui/picture/picture_geometry.h"

namespace dedidore {
namespace {

// A cap on either side that libpng applies while reading the header; the
// pixel budget then bounds the area.
constexpr png_uint_32 kPngMaxSide = 1'000'000;
// Caps on ancillary chunks, whose compressed text or profiles could
// otherwise be inflated without bound.
constexpr png_uint_32 kPngChunkCacheMax = 128;
constexpr png_alloc_size_t kPngChunkMallocMax = 8'000'000;
// The variable-length ancillary chunks a picture needs no pixel from. libpng
// allocates the length a text chunk claims before reading it, whatever the
// malloc cap says, so one crafted length asks for gigabytes; chunks listed
// here are skipped unread instead.
constexpr png_byte kPngSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0pCAL\0sCAL\0eXIf";
constexpr int kPngSkippedChunkCount = 8;

[[noreturn]] void failPng(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

void ignorePngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Owns libpng's structures and everything a decode allocates, so that a
// longjmp out of libpng leaks nothing.
struct PngReader {
    explicit PngReader(std::string_view data) : bytes(data) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, ignorePngWarning);
        if (png != nullptr) {
            info = png_create_info_struct(png);
        }
    }
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    std::string_view bytes;
    std::size_t offset = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (reader->bytes.size() - reader->offset < length) {
        png_error(png, "truncated");
    }
    std::memcpy(out, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
}

// Decodes to 8-bit RGBA whatever the colour type, depth or interlacing.
// libpng reports errors by longjmp back into this function, so it keeps no
// local objects with destructors: what it builds lives in reader and image.
bool readPngPixels(PngReader& reader, QImage& image, bool& translucent) {
    png_structp png = reader.png;
    png_infop info = reader.info;
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_user_limits(png, kPngMaxSide, kPngMaxSide);
    png_set_chunk_cache_max(png, kPngChunkCacheMax);
    png_set_chunk_malloc_max(png, kPngChunkMallocMax);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kPngSkippedChunks,
                                kPngSkippedChunkCount);
    png_set_read_fn(png, &reader, readPngBytes);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!withinBudget(width, height)) {
        return false;
    }
    translucent = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                  png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png); // palette and low-depth grey to 8 bits, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // In memory an RGB32 pixel is B, G, R, 0xFF on the little-endian
    // machines the program runs on: read straight into that order, so an
    // opaque picture needs no pass over its pixels.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
                  "PNG rows are read in little-endian RGB32 order");
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != std::size_t{width} * 4) {
        return false;
    }

    image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull()) {
        return false;
    }
    reader.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        reader.rows[y] = image.scanLine(static_cast<int>(y));
    }
    // The pixels are complete once the image is read; a missing end chunk
    // after them does not make the picture any less whole.
    png_read_image(png, reader.rows.data());
    return true;
}

} // namespace

QImage decodePng(std::string_view bytes, QColor background) {
    PngReader reader(bytes);
    if (reader.info == nullptr) {
        return {};
    }
    QImage image;
    bool translucent = false;
    if (!readPngPixels(reader, image, translucent)) {
        return {};
    }
    if (translucent) {
        blendBgraOverBackground(image, background);
    }
    return image;
}

} // namespace dedidore
