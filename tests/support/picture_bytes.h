// JPEG and WebP files built piece by piece, with the EXIF and XMP data
// generators write into them, for the tests of what a picture carries.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dedidore::test {

// value in `bytes` bytes, in the byte order asked for.
std::string number(std::uint32_t value, int bytes, bool bigEndianOrder);

// --- EXIF -------------------------------------------------------------------

// An IFD entry of one-byte elements (type 1 BYTE, 2 ASCII, 7 UNDEFINED).
struct TiffEntry {
    std::uint16_t tag;
    std::uint16_t type;
    std::string value;
};

// A TIFF structure: IFD0 at offset 8 holding ifd0, and when exifIfd is
// given, a pointer to an Exif IFD right after it holding those; the values
// that do not fit in their entries follow, in the order of the entries.
std::string tiff(const std::vector<TiffEntry>& ifd0,
                 const std::optional<std::vector<TiffEntry>>& exifIfd, bool bigEndianOrder);

// IFD0 holding only the Exif IFD pointer, the Exif IFD only the UserComment.
std::string exifTiff(std::string_view userComment, bool bigEndianOrder);

std::string utf16(std::u16string_view text, bool bigEndianOrder);
// A UserComment in UTF-16 with its character set named.
std::string unicodeComment(std::u16string_view text, bool bigEndianOrder);

// --- JPEG -------------------------------------------------------------------

std::string segment(char marker, std::string_view payload);
// APP1 with "Exif\0\0" and exifTiff(userComment).
std::string exifSegment(std::string_view userComment, bool bigEndianOrder);
// SOI, the segments, a start of scan with a few bytes of image data, EOI.
std::string jpeg(std::initializer_list<std::string> segments);

// --- WebP -------------------------------------------------------------------

// A RIFF chunk: its type, its size (little-endian) and its data, padded to
// an even length.
std::string riffChunk(std::string_view type, std::string_view data);
// A 1 × 1 lossless WebP (VP8X, VP8L) and then the chunks given, in a RIFF
// container whose size covers them.
std::string webp(std::initializer_list<std::string> chunks);

} // namespace dedidore::test
