#include "ui/runtime/picture_decode.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <array>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "ui/runtime/picture_format.h"
#include "ui/runtime/picture_geometry.h"

namespace dedidore {
namespace {

bool withinBudget(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kPicturePixelBudget / height;
}

void storeRgb(uchar* pixel, QRgb value) {
    std::memcpy(pixel, &value, sizeof value);
}

// ---- PNG, through libpng ----

// A cap on either side that libpng applies while reading the header; the
// pixel budget then bounds the area.
constexpr png_uint_32 kPngMaxSide = 1'000'000;
// Caps on ancillary chunks, whose compressed text or profiles could
// otherwise be inflated without bound.
constexpr png_uint_32 kPngChunkCacheMax = 128;
constexpr png_alloc_size_t kPngChunkMallocMax = 8'000'000;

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
    if (!translucent) {
        return image;
    }
    // Blend in place the pixels that are not opaque; the bytes are B, G, R, A.
    const int red = background.red();
    const int green = background.green();
    const int blue = background.blue();
    for (int y = 0; y < image.height(); ++y) {
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) {
            const int alpha = pixel[3];
            if (alpha != 0xFF) {
                storeRgb(pixel, qRgb(blendChannel(pixel[2], alpha, red),
                                     blendChannel(pixel[1], alpha, green),
                                     blendChannel(pixel[0], alpha, blue)));
            }
        }
    }
    return image;
}

// ---- JPEG, through libjpeg ----

// libjpeg writes straight into QImage's RGB32 rows, which are B, G, R, X in
// memory on little-endian machines.
constexpr J_COLOR_SPACE kJpegRgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Real progressive files have a dozen or so scans; each scan costs a pass
// over the whole picture, so a file of thousands would stall the window.
constexpr int kJpegMaxScans = 1000;

struct JpegErrors {
    jpeg_error_mgr manager; // first, so libjpeg's pointer to it is ours too
    std::jmp_buf jump;
    int scans;
};

[[noreturn]] void failJpeg(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// libjpeg passes every warning and trace message through here.
void noteJpegMessage(j_common_ptr info, int level) {
    // At the end of the data libjpeg invents an end marker and fills the
    // rest with grey; a cut-off file is broken, so it shows nothing instead.
    // Other warnings (stray bytes between markers) are common in files
    // that display well and are let through.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        failJpeg(info);
    }
    if (info->err->msg_code == JTRC_SOS &&
        ++reinterpret_cast<JpegErrors*>(info->err)->scans > kJpegMaxScans) {
        failJpeg(info);
    }
}

void ignoreJpegOutput(j_common_ptr /*info*/) {}

struct JpegReader {
    JpegReader() {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = failJpeg;
        errors.manager.emit_message = noteJpegMessage;
        errors.manager.output_message = ignoreJpegOutput;
    }
    // Safe also when creation never ran or failed half-way: the structure
    // starts zeroed and libjpeg only frees what it allocated.
    ~JpegReader() { jpeg_destroy_decompress(&info); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    jpeg_decompress_struct info{};
    JpegErrors errors{};
};

// The smallest of 1/8, 1/4 and 1/2 scale that still covers the picture's
// shrink-to-fit placement in box; full size when none does or box is empty.
void chooseJpegScale(jpeg_decompress_struct& info, QSize box) {
    info.scale_num = 1;
    info.scale_denom = 1;
    if (box.isEmpty()) {
        return;
    }
    const Placement need =
        shrinkToFit(box.width(), box.height(), static_cast<int>(info.image_width),
                    static_cast<int>(info.image_height));
    for (const unsigned int denominator : {8U, 4U, 2U}) {
        info.scale_denom = denominator;
        jpeg_calc_output_dimensions(&info);
        if (static_cast<int>(info.output_width) >= need.width &&
            static_cast<int>(info.output_height) >= need.height) {
            return;
        }
    }
    info.scale_denom = 1;
}

void cmykRowToRgb(const JSAMPLE* in, uchar* out, JDIMENSION width, bool adobeInverted) {
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 4) {
        // Adobe writes CMYK inverted: the stored values are 255 - ink.
        const int k = adobeInverted ? in[3] : 255 - in[3];
        const auto channel = [&](JSAMPLE ink) {
            return (adobeInverted ? ink : 255 - ink) * k / 255;
        };
        storeRgb(out, qRgb(channel(in[0]), channel(in[1]), channel(in[2])));
    }
}

// Same rule as readPngPixels: libjpeg leaves by longjmp, so no local objects
// with destructors live here.
bool readJpegPixels(JpegReader& reader, std::string_view bytes, QSize targetBox, QImage& image,
                    QSize& naturalSize) {
    jpeg_decompress_struct& info = reader.info;
    if (setjmp(reader.errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    // Checked at full size: a progressive file keeps every coefficient of
    // the whole picture in memory whatever the output scale.
    if (!withinBudget(info.image_width, info.image_height)) {
        return false;
    }
    naturalSize = QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : kJpegRgb32;
    chooseJpegScale(info, targetBox);
    jpeg_start_decompress(&info);

    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB32);
    if (image.isNull()) {
        return false;
    }
    JSAMPARRAY cmykRow = nullptr;
    if (cmyk) {
        cmykRow = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                            info.output_width * 4, 1);
    }
    while (info.output_scanline < info.output_height) {
        uchar* line = image.scanLine(static_cast<int>(info.output_scanline));
        if (cmyk) {
            jpeg_read_scanlines(&info, cmykRow, 1);
            cmykRowToRgb(cmykRow[0], line, info.output_width, info.saw_Adobe_marker != 0);
        } else {
            JSAMPROW row = line;
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    // Every row is in; what follows the last scan does not change the picture.
    return true;
}

QImage decodeJpeg(std::string_view bytes, QSize targetBox, QSize& naturalSize) {
    JpegReader reader;
    QImage image;
    if (!readJpegPixels(reader, bytes, targetBox, image, naturalSize)) {
        return {};
    }
    return image;
}

// ---- PCX, our own decoder ----

constexpr std::size_t kPcxHeaderSize = 128;
// A 256-colour PCX ends with a marker byte and 256 RGB triplets.
constexpr std::size_t kPcxPaletteSize = 1 + 256 * 3;
constexpr unsigned char kPcxPaletteMarker = 0x0C;

unsigned readWord(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// PCX run-length data: a byte with both top bits set repeats the next byte
// (low six bits) times, any other byte stands for itself. Runs may carry
// over from one scan line to the next.
class PcxRuns {
public:
    explicit PcxRuns(std::string_view data) : data_(data) {}

    // Fills line completely, or fails when the data ends first.
    bool readLine(std::vector<unsigned char>& line) {
        for (unsigned char& out : line) {
            while (left_ == 0) {
                if (at_ >= data_.size()) {
                    return false;
                }
                const auto code = static_cast<unsigned char>(data_[at_++]);
                if ((code & 0xC0) != 0xC0) {
                    value_ = code;
                    left_ = 1;
                } else {
                    if (at_ >= data_.size()) {
                        return false;
                    }
                    value_ = static_cast<unsigned char>(data_[at_++]);
                    left_ = code & 0x3F; // a run of zero is skipped
                }
            }
            out = value_;
            --left_;
        }
        return true;
    }

private:
    std::string_view data_;
    std::size_t at_ = 0;
    unsigned left_ = 0;
    unsigned char value_ = 0;
};

QImage decodePcx(std::string_view bytes) {
    if (bytes.size() < kPcxHeaderSize) {
        return {};
    }
    const unsigned left = readWord(bytes, 4);
    const unsigned top = readWord(bytes, 6);
    const unsigned right = readWord(bytes, 8);
    const unsigned bottom = readWord(bytes, 10);
    if (right < left || bottom < top) {
        return {};
    }
    const int width = static_cast<int>(right - left + 1);
    const int height = static_cast<int>(bottom - top + 1);
    const int bitsPerPixel = static_cast<unsigned char>(bytes[3]);
    const int planes = static_cast<unsigned char>(bytes[65]);
    const std::size_t bytesPerLine = readWord(bytes, 66);
    const bool indexed8 = bitsPerPixel == 8 && planes == 1;
    const bool rgb24 = bitsPerPixel == 8 && planes == 3;
    const bool mono = bitsPerPixel == 1 && planes == 1;
    if (!(indexed8 || rgb24 || mono) || !withinBudget(width, height) ||
        bytesPerLine * 8 < static_cast<std::size_t>(width) * static_cast<unsigned>(bitsPerPixel)) {
        return {};
    }

    std::string_view data = bytes.substr(kPcxHeaderSize);
    std::array<QRgb, 256> palette{};
    if (indexed8) {
        if (data.size() < kPcxPaletteSize ||
            static_cast<unsigned char>(data[data.size() - kPcxPaletteSize]) != kPcxPaletteMarker) {
            return {};
        }
        const std::string_view triplets = data.substr(data.size() - kPcxPaletteSize + 1);
        for (std::size_t i = 0; i < palette.size(); ++i) {
            palette[i] = qRgb(static_cast<unsigned char>(triplets[3 * i]),
                              static_cast<unsigned char>(triplets[3 * i + 1]),
                              static_cast<unsigned char>(triplets[3 * i + 2]));
        }
        data.remove_suffix(kPcxPaletteSize);
    }

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    PcxRuns runs(data);
    std::vector<unsigned char> line(bytesPerLine * static_cast<unsigned>(planes));
    for (int y = 0; y < height; ++y) {
        if (!runs.readLine(line)) {
            return {};
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto column = static_cast<std::size_t>(x);
            if (indexed8) {
                out[x] = palette[line[column]];
            } else if (rgb24) {
                out[x] = qRgb(line[column], line[bytesPerLine + column],
                              line[2 * bytesPerLine + column]);
            } else {
                const bool set = (line[column / 8] >> (7 - column % 8) & 1) != 0;
                out[x] = set ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            }
        }
    }
    return image;
}

// ---- BMP, ICO, CUR and GIF, through Qt's readers ----

std::uint32_t readLong(std::string_view bytes, std::size_t at) {
    return readWord(bytes, at) | static_cast<std::uint32_t>(readWord(bytes, at + 2)) << 16;
}

// Qt shows an uncompressed bitmap whose pixel rows stop early with the
// missing rows blank; a cut-off file is broken, so it is refused here.
// Compressed bitmaps have no fixed size and are left to Qt's checks.
bool bmpPixelsComplete(std::string_view bytes) {
    constexpr std::size_t kFileHeaderSize = 14;
    if (bytes.size() < kFileHeaderSize + 12) {
        return false;
    }
    const std::uint32_t pixelsAt = readLong(bytes, 10);
    const std::uint32_t infoSize = readLong(bytes, 14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    unsigned bitsPerPixel = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12) { // OS/2 core header, always uncompressed
        width = readWord(bytes, 18);
        height = readWord(bytes, 20);
        bitsPerPixel = readWord(bytes, 24);
    } else {
        if (bytes.size() < kFileHeaderSize + 20) {
            return false;
        }
        width = static_cast<std::int32_t>(readLong(bytes, 18));
        height = static_cast<std::int32_t>(readLong(bytes, 22));
        bitsPerPixel = readWord(bytes, 28);
        compression = readLong(bytes, 30);
    }
    constexpr std::uint32_t kRgb = 0;
    constexpr std::uint32_t kBitFields = 3;
    constexpr std::uint32_t kAlphaBitFields = 6;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) {
        return true;
    }
    const std::int64_t rows = height < 0 ? -height : height; // negative: stored top-down
    if (!withinBudget(width, rows) || bitsPerPixel > 64) {
        return false; // refused later anyway; checked first so the sums below stay small
    }
    const std::int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return static_cast<std::int64_t>(bytes.size()) - pixelsAt >= rowBytes * rows;
}

QImage readWithQt(std::string_view bytes, const char* format) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    const QSize declared = reader.size();
    if (declared.isValid() && !withinBudget(declared.width(), declared.height())) {
        return {};
    }
    QImage image; // a GIF gives its first frame
    if (!reader.read(&image) || !withinBudget(image.width(), image.height())) {
        return {};
    }
    return image;
}

QImage decodeByFormat(std::string_view bytes, QColor background, QSize targetBox,
                      QSize& naturalSize) {
    switch (sniffPictureFormat(bytes)) {
    case PictureFormat::Png:
        return decodePng(bytes, background);
    case PictureFormat::Jpeg:
        return decodeJpeg(bytes, targetBox, naturalSize);
    case PictureFormat::Pcx8:
    case PictureFormat::Pcx1:
        return decodePcx(bytes);
    case PictureFormat::Bmp:
        if (!bmpPixelsComplete(bytes)) {
            return {};
        }
        return blendOverBackground(readWithQt(bytes, "bmp"), background);
    case PictureFormat::Ico:
        return blendOverBackground(readWithQt(bytes, "ico"), background);
    case PictureFormat::Cur:
        return blendOverBackground(readWithQt(bytes, "cur"), background);
    case PictureFormat::Gif:
        return blendOverBackground(readWithQt(bytes, "gif"), background);
    case PictureFormat::None:
        break;
    }
    return {};
}

} // namespace

QImage blendOverBackground(const QImage& image, QColor background) {
    if (image.isNull()) {
        return {};
    }
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_RGB32);
    }
    QImage blended = image.convertToFormat(QImage::Format_ARGB32);
    if (blended.isNull()) {
        return {};
    }
    const int red = background.red();
    const int green = background.green();
    const int blue = background.blue();
    for (int y = 0; y < blended.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(blended.scanLine(y));
        for (int x = 0; x < blended.width(); ++x) {
            const QRgb value = pixel[x];
            const int alpha = qAlpha(value);
            pixel[x] = qRgb(blendChannel(qRed(value), alpha, red),
                            blendChannel(qGreen(value), alpha, green),
                            blendChannel(qBlue(value), alpha, blue));
        }
    }
    blended.reinterpretAsFormat(QImage::Format_RGB32);
    return blended;
}

QImage decodePicture(std::string_view bytes, QColor background, QSize targetBox,
                     QSize* naturalSize) {
    if (naturalSize != nullptr) {
        *naturalSize = QSize();
    }
    QImage image;
    QSize natural;
    try {
        image = decodeByFormat(bytes, background, targetBox, natural);
    } catch (const std::bad_alloc&) {
        // Row tables and scan-line buffers are small next to the picture
        // itself, but a picture box must never bring the program down.
        return {};
    }
    if (image.isNull()) {
        return {};
    }
    if (naturalSize != nullptr) {
        *naturalSize = natural.isEmpty() ? image.size() : natural;
    }
    return image;
}

} // namespace dedidore
