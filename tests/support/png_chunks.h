// PNG files built chunk by chunk, for the tests and benchmarks of what a
// picture carries ahead of its image data.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dedidore::test {

// value in its last `bytes` bytes, most significant first.
std::string bigEndian(std::uint32_t value, int bytes);

// A chunk with its length and checksum.
std::string pngChunk(std::string_view type, std::string_view data);

// zlib's format, as zTXt, compressed iTXt and IDAT hold it.
std::string deflated(std::string_view bytes);
// gzip's format.
std::string gzipped(std::string_view bytes);

// Text chunks: keyword, then the text as given.
std::string tEXt(std::string_view keyword, std::string_view text);
std::string zTXt(std::string_view keyword, std::string_view text);
// Language "en" and translated keyword "x": fields a reader must step over.
std::string iTXt(std::string_view keyword, std::string_view utf8, bool compressed);

// A 1 × 1 8-bit grey PNG with the chunks between its header and its image
// data: pngStart() + chunks + pngEnd().
std::string png(std::initializer_list<std::string> chunks);
std::string pngStart(); // the signature and the header
std::string pngEnd();   // the image data and the end

// A non-interlaced PNG of the given samples (row after row, each row's
// pixels with the colour type's channels of bitDepth / 8 bytes each, most
// significant byte first), with chunks between its header and image data.
std::string pngOfPixels(std::uint32_t width, std::uint32_t height, int colourType, int bitDepth,
                        std::string_view samples, std::initializer_list<std::string> chunks = {});

} // namespace dedidore::test
