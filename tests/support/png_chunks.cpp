#include "support/png_chunks.h"

#include <zlib.h>

namespace dedidore::test {

namespace {

const std::string kZero(1, '\0');

} // namespace

std::string bigEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
    return out;
}

std::string pngChunk(std::string_view type, std::string_view data) {
    std::string body(type);
    body += data;
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    std::string out = bigEndian(static_cast<std::uint32_t>(data.size()), 4);
    out += body;
    out += bigEndian(static_cast<std::uint32_t>(crc), 4);
    return out;
}

std::string deflated(std::string_view bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 9);
    out.resize(size);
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
    data += kZero + kZero;
    data += deflated(text);
    return pngChunk("zTXt", data);
}

std::string iTXt(std::string_view keyword, std::string_view utf8, bool compressed) {
    std::string data(keyword);
    data += kZero;
    data += compressed ? "\1" : kZero;
    data += kZero + "en" + kZero + "x" + kZero;
    data += compressed ? deflated(utf8) : std::string(utf8);
    return pngChunk("iTXt", data);
}

std::string pngStart() {
    std::string out("\x89PNG\r\n\x1A\n", 8);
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

} // namespace dedidore::test
