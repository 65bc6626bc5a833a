/*
 * Builds image files as byte strings for the picture tests. PNG goes through libpng, JPEG through
 * libjpeg and still or animated WebP through libwebp. GIF, PCX and raw PNG or RIFF chunks are
 * assembled by hand, so tests can splice chunks or patch bytes to make edge-case files. The
 * encoder-backed writers mostly throw std::runtime_error when the library reports failure, while
 * JPEG errors go to libjpeg's standard handler. The shared helpers at the top append fixed-width
 * integers and compute the PNG CRC.
 */
#include "picture/picture_fixtures.h"

#include <QBuffer>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>
#include <webp/encode.h>
#include <webp/mux.h>

namespace dedidore::test {
namespace {

// libpng write callback: png_set_write_fn in writePng makes the io pointer the output string, so
// every block libpng emits is appended there.
void appendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Output stays in memory, so there is nothing to flush.
void flushNothing(png_structp /*png*/) {}

// Reflected bitwise CRC-32 with an all-ones start and a final inversion, the checksum PNG chunks
// carry.
std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // 0U - (crc & 1U) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is XORed in only for odd values, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

// Most significant byte first: 13 gives 00 00 00 0D.
void appendBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>(value >> shift & 0xFF));
    }
}

// Only the low 16 bits are kept: 300 gives 2C 01.
void appendLittleEndian16(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

// Low half first, giving four bytes least significant first.
void appendLittleEndian32(std::string& out, std::uint32_t value) {
    appendLittleEndian16(out, static_cast<int>(value & 0xFFFF));
    appendLittleEndian16(out, static_cast<int>(value >> 16));
}

// ARGB32 is B, G, R, A in memory on the little-endian machines the tests run
// on: libwebp's BGRA entry points take its rows as they are.
QImage bgraOf(const QImage& image) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "ARGB32 pixels are B, G, R, A in memory");
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// spec.rows holds unfiltered packed pixel rows, back to back, exactly png_get_rowbytes bytes per
// row.
std::string writePng(const PngSpec& spec) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::string out;
    // libpng long-jumps back here on any error; the structs are released before throwing.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("writePng: bad fixture");
    }
    png_set_write_fn(png, &out, appendPngBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width),
                 static_cast<png_uint_32>(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) {
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    }
    if (!spec.transparency.empty()) {
        if (spec.colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, reinterpret_cast<png_const_bytep>(spec.transparency.data()),
                         static_cast<int>(spec.transparency.size()), nullptr);
        } else {
            // For non-palette images only the first transparency entry is used, as the grey key;
            // the colour fields of the key stay zero.
            png_color_16 key{};
            key.gray = static_cast<png_uint_16>(spec.transparency[0]);
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // Width 3 at 8-bit RGB gives 9 bytes per row, so a 2-row image needs exactly 18 bytes.
    if (spec.rows.size() != rowBytes * static_cast<std::size_t>(spec.height)) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("writePng: rows do not match the size");
    }
    // Returns 7 for Adam7 and 1 otherwise; each pass is fed the full rows and libpng picks out
    // that pass's pixels.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < spec.height; ++y) {
            png_write_row(png, reinterpret_cast<png_const_bytep>(
                                   spec.rows.data() + rowBytes * static_cast<std::size_t>(y)));
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Length of the data only, then type and data, then a CRC over type and data but not the length.
// An empty "IEND" gives 00 00 00 00, "IEND", then its CRC.
std::string pngChunk(std::string_view type, std::string_view data) {
    std::string chunk;
    appendBigEndian32(chunk, static_cast<std::uint32_t>(data.size()));
    std::string body(type);
    body += data;
    chunk += body;
    appendBigEndian32(chunk, crc32(body));
    return chunk;
}

// fillRow is called once per scanline, top to bottom, and must fill width * components bytes. One
// component is greyscale, three is RGB and any other count is treated as CMYK.
std::string writeJpeg(int width, int height, int components,
                      const std::function<void(int y, unsigned char* row)>& fillRow, int quality,
                      bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors); // a broken fixture ends the test run loudly
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the memory buffer; it is copied into the string before being released with
    // free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline-compatible values.
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width * components));
    while (info.next_scanline < info.image_height) {
        fillRow(static_cast<int>(info.next_scanline), row.data());
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// Every row gets the same RGB triple; the alpha of colour is ignored.
std::string flatJpeg(int width, int height, QRgb colour) {
    return writeJpeg(width, height, 3, [&](int, unsigned char* row) {
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<unsigned char>(qRed(colour));
            row[3 * x + 1] = static_cast<unsigned char>(qGreen(colour));
            row[3 * x + 2] = static_cast<unsigned char>(qBlue(colour));
        }
    });
}

// A returned size of zero means libwebp failed. quality only matters for the lossy path.
std::string writeWebp(const QImage& image, bool lossless, float quality) {
    const QImage pixels = bgraOf(image);
    std::uint8_t* encoded = nullptr;
    const std::size_t size =
        lossless ? WebPEncodeLosslessBGRA(pixels.constBits(), pixels.width(), pixels.height(),
                                          static_cast<int>(pixels.bytesPerLine()), &encoded)
                 : WebPEncodeBGRA(pixels.constBits(), pixels.width(), pixels.height(),
                                  static_cast<int>(pixels.bytesPerLine()), quality, &encoded);
    if (size == 0) {
        throw std::runtime_error("writeWebp: bad fixture");
    }
    std::string out(reinterpret_cast<const char*>(encoded), size);
    WebPFree(encoded);
    return out;
}

// The canvas size comes from the first frame, and every picture is declared at that size.
// frames.at(0) throws std::out_of_range on an empty list. Frame i starts at i * delay.
std::string animatedWebp(const std::vector<QImage>& frames, int delay) {
    const int width = frames.at(0).width();
    const int height = frames.at(0).height();
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    // Once a step fails, short-circuiting skips later imports and adds, but the loop still frees
    // each picture.
    bool added = encoder != nullptr;
    for (const QImage& frame : frames) {
        const QImage pixels = bgraOf(frame);
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        added = added &&
                WebPPictureImportBGRA(&picture, pixels.constBits(),
                                      static_cast<int>(pixels.bytesPerLine())) != 0 &&
                WebPAnimEncoderAdd(encoder, &picture, timestamp, &config) != 0;
        WebPPictureFree(&picture);
        timestamp += delay;
    }
    WebPData data;
    WebPDataInit(&data);
    // The closing add with no picture marks the end time, which gives the last frame a duration of
    // delay.
    added = added && WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr) != 0 &&
            WebPAnimEncoderAssemble(encoder, &data) != 0;
    WebPAnimEncoderDelete(encoder);
    if (!added) {
        WebPDataClear(&data);
        throw std::runtime_error("animatedWebp: bad fixture");
    }
    std::string out(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    return out;
}

// The size field counts only the data, not the pad byte added for odd lengths: 3 bytes of data
// give size 3 plus one zero byte.
std::string riffChunk(std::string_view type, std::string_view data) {
    std::string out(type);
    appendLittleEndian32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    if (data.size() % 2 != 0) {
        out.push_back('\0');
    }
    return out;
}

std::string webpFile(std::string_view chunks) {
    std::string out = "RIFF";
    // The RIFF size counts "WEBP" and the chunks but not the 8-byte RIFF header, so 10 bytes of
    // chunks give 14.
    appendLittleEndian32(out, static_cast<std::uint32_t>(4 + chunks.size()));
    out += "WEBP";
    out += chunks;
    return out;
}

std::string withWebpCanvas(std::string webp, int width, int height) {
    // The RIFF header (12 bytes), "VP8X" and its length (8), its flags (4),
    // then each side less one in three little-endian bytes.
    if (webp.compare(12, 4, "VP8X") != 0) {
        throw std::runtime_error("withWebpCanvas: no extended header");
    }
    std::string sides;
    for (const int side : {width - 1, height - 1}) {
        for (int shift = 0; shift < 24; shift += 8) {
            sides.push_back(static_cast<char>(side >> shift & 0xFF));
        }
    }
    // Bytes 24 to 29 are overwritten: width 300 becomes 299, written as 2B 01 00.
    webp.replace(24, 6, sides);
    return webp;
}

// An empty string signals that Qt could not write the format.
std::string encodeWithQt(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) {
        return {};
    }
    return data.toStdString();
}

// Each frame string holds one palette index per pixel, width * height bytes, each 0 to 3, since
// only the 4-entry global table exists.
std::string makeGif(int width, int height, const std::vector<QRgb>& palette,
                    const std::vector<std::string>& frames, int transparentIndex, int delay) {
    std::string gif = "GIF89a";
    appendLittleEndian16(gif, width);
    appendLittleEndian16(gif, height);
    gif += '\x91'; // global table of 2^(1+1) = 4 colours
    gif += '\0';   // background index
    gif += '\0';   // aspect ratio
    for (int i = 0; i < 4; ++i) {
        // Missing palette entries are padded with black.
        const QRgb colour = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        gif += static_cast<char>(qRed(colour));
        gif += static_cast<char>(qGreen(colour));
        gif += static_cast<char>(qBlue(colour));
    }
    // The NETSCAPE2.0 block with loop count 0 is added only for animations.
    if (frames.size() > 1) {
        gif += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    }
    for (const std::string& frame : frames) {
        gif += "\x21\xF9\x04";
        // Disposal method 1 in bits 2 to 4, plus the transparency flag when an index is given.
        gif += static_cast<char>(0x04 | (transparentIndex >= 0 ? 0x01 : 0x00));
        appendLittleEndian16(gif, delay);
        gif += static_cast<char>(transparentIndex >= 0 ? transparentIndex : 0);
        gif += '\0';
        gif += '\x2C';
        appendLittleEndian16(gif, 0);
        appendLittleEndian16(gif, 0);
        appendLittleEndian16(gif, width);
        appendLittleEndian16(gif, height);
        // Packed field zero: no local colour table, not interlaced.
        gif += '\0';
        // LZW with a clear code before every pixel: the code table never
        // grows, so every code stays three bits wide.
        gif += '\x02';
        std::string packed;
        std::uint32_t bits = 0;
        int count = 0;
        // Codes are packed least significant bit first, three at a time. Clear code 4 then index 2
        // fill bits 100 then 010, and a byte is flushed whenever eight bits are ready.
        const auto put = [&](int code) {
            bits |= static_cast<std::uint32_t>(code) << count;
            count += 3;
            while (count >= 8) {
                packed += static_cast<char>(bits & 0xFF);
                bits >>= 8;
                count -= 8;
            }
        };
        for (const char index : frame) {
            put(4);
            put(index);
        }
        // 5 is the end-of-information code for a minimum code size of 2; leftover bits are flushed
        // as a final partial byte.
        put(5);
        if (count > 0) {
            packed += static_cast<char>(bits & 0xFF);
        }
        // Data goes out in sub-blocks of at most 255 bytes, each with a length prefix; the zero
        // byte after the loop ends the image data.
        for (std::size_t at = 0; at < packed.size(); at += 255) {
            const std::string block = packed.substr(at, 255);
            gif += static_cast<char>(block.size());
            gif += block;
        }
        gif += '\0';
    }
    gif += '\x3B';
    return gif;
}

// 128-byte header, encoding 1 (RLE). The window runs from 0,0 to width-1,height-1 at offset 4, the
// plane count sits at 65, bytes per line at 66 and palette info 1 at 68. Every other field,
// including the 16-colour header palette, stays zero.
std::string pcxHeader(int version, int bitsPerPixel, int planes, int width, int height,
                      int bytesPerLine) {
    std::string header(128, '\0');
    header[0] = '\x0A';
    header[1] = static_cast<char>(version);
    header[2] = '\x01';
    header[3] = static_cast<char>(bitsPerPixel);
    std::string words;
    appendLittleEndian16(words, 0);
    appendLittleEndian16(words, 0);
    appendLittleEndian16(words, width - 1);
    appendLittleEndian16(words, height - 1);
    header.replace(4, words.size(), words);
    header[65] = static_cast<char>(planes);
    std::string perLine;
    appendLittleEndian16(perLine, bytesPerLine);
    header.replace(66, 2, perLine);
    header[68] = '\x01';
    return header;
}

// A run count lives in the low six bits of a byte with the top two bits set, so runs stop at 63.
std::string pcxRuns(std::string_view raw) {
    std::string out;
    for (std::size_t at = 0; at < raw.size();) {
        std::size_t run = 1;
        while (at + run < raw.size() && run < 63 && raw[at + run] == raw[at]) {
            ++run;
        }
        const auto value = static_cast<unsigned char>(raw[at]);
        // A lone byte with both top bits set would read as a count, so it is written as a run of
        // one: C5 becomes C1 C5, while AAA becomes C3 41.
        if (run > 1 || (value & 0xC0) == 0xC0) {
            out += static_cast<char>(0xC0 | run);
        }
        out += static_cast<char>(value);
        at += run;
    }
    return out;
}

// Trailing 256-colour palette: marker 0x0C, then 768 bytes. Entries past the given colours stay
// zero, and colours beyond 256 are dropped.
std::string pcxPalette(const std::vector<QRgb>& colours) {
    std::string out(1 + 256 * 3, '\0');
    out[0] = '\x0C';
    for (std::size_t i = 0; i < colours.size() && i < 256; ++i) {
        out[1 + 3 * i] = static_cast<char>(qRed(colours[i]));
        out[2 + 3 * i] = static_cast<char>(qGreen(colours[i]));
        out[3 + 3 * i] = static_cast<char>(qBlue(colours[i]));
    }
    return out;
}

} // namespace dedidore::test
