/*
 * Builds PNG files and their pieces with zlib. Numbers in them are big-endian, written by
 * bigEndian. pngChunk frames every chunk with its length and CRC-32. The text-chunk helpers lay
 * out their NUL-separated fields. png and pngOfPixels assemble the signature, IHDR, the caller's
 * chunks, IDAT and IEND, in the order PNG requires.
 */
#include "support/png_chunks.h"

#include <zlib.h>

namespace dedidore::test {

namespace {

// A one-byte NUL: appending the literal "\0" would append nothing.
const std::string kZero(1, '\0');

} // namespace

std::string bigEndian(std::uint32_t value, int bytes) {
    std::string out;
    // Writes the low `bytes` bytes, most significant first: bigEndian(258, 4) gives 00 00 01 02.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
    return out;
}

std::string pngChunk(std::string_view type, std::string_view data) {
    std::string body(type);
    body += data;
    // The CRC covers the type and the data, not the length.
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    std::string out = bigEndian(static_cast<std::uint32_t>(data.size()), 4);
    out += body;
    out += bigEndian(static_cast<std::uint32_t>(crc), 4);
    return out;
}

std::string deflated(std::string_view bytes) {
    // compressBound is the largest possible output; compress2 lowers size to what it wrote, at
    // level 9.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 9);
    out.resize(size);
    return out;
}

std::string gzipped(std::string_view bytes) {
    z_stream stream{};
    // A windowBits of 16 + MAX_WBITS makes zlib write a gzip header and trailer instead of its
    // own.
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer, sized by deflateBound, down to the bytes deflate produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string tEXt(std::string_view keyword, std::string_view text) {
    std::string data(keyword);
    data += kZero;
    data += text;
    return pngChunk("tEXt", data);
}

std::string zTXt(std::string_view keyword, std::string_view text) {
    std::string data(keyword);
    // The keyword's terminator, then compression method 0, deflate.
    data += kZero + kZero;
    data += deflated(text);
    return pngChunk("zTXt", data);
}

std::string iTXt(std::string_view keyword, std::string_view utf8, bool compressed) {
    std::string data(keyword);
    data += kZero;
    // The compression flag; the next line adds method 0, language "en" and translated keyword "x",
    // each ended by NUL.
    data += compressed ? "\1" : kZero;
    data += kZero + "en" + kZero + "x" + kZero;
    data += compressed ? deflated(utf8) : std::string(utf8);
    return pngChunk("iTXt", data);
}

std::string pngStart() {
    std::string out("\x89PNG\r\n\x1A\n", 8);
    // Width 1, height 1, bit depth 8, colour type 0 (grey), then zero compression, filter and
    // interlace.
    out += pngChunk("IHDR", bigEndian(1, 4) + bigEndian(1, 4) + std::string("\x08\0\0\0\0", 5));
    return out;
}

std::string pngEnd() {
    // The filter byte and the one grey pixel.
    return pngChunk("IDAT", deflated(std::string("\0\x80", 2))) + pngChunk("IEND", "");
}

std::string png(std::initializer_list<std::string> chunks) {
    std::string out = pngStart();
    for (const std::string& chunk : chunks) {
        out += chunk;
    }
    return out + pngEnd();
}

std::string pngOfPixels(std::uint32_t width, std::uint32_t height, int colourType, int bitDepth,
                        std::string_view samples, std::initializer_list<std::string> chunks) {
    std::string out("\x89PNG\r\n\x1A\n", 8);
    out +=
        pngChunk("IHDR", bigEndian(width, 4) + bigEndian(height, 4) + static_cast<char>(bitDepth) +
                             static_cast<char>(colourType) + std::string(3, '\0'));
    for (const std::string& chunk : chunks) {
        out += chunk;
    }
    // Each row behind its filter byte, 0: the samples as they are.
    const std::size_t rowBytes = height == 0 ? 0 : samples.size() / height;
    std::string rows;
    rows.reserve(samples.size() + height);
    for (std::uint32_t y = 0; y < height; ++y) {
        rows += '\0';
        rows += samples.substr(y * rowBytes, rowBytes);
    }
    return out + pngChunk("IDAT", deflated(rows)) + pngChunk("IEND", "");
}

} // namespace dedidore::test
