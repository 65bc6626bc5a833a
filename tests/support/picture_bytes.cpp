/*
 * Builds EXIF blocks, JPEG files and WebP files as byte strings. The EXIF data is a TIFF structure
 * that tiff lays out in one pass: it works out every offset before writing the header, then IFD0,
 * then an optional Exif IFD, then the values too long for their entries. exifSegment puts exifTiff
 * into a JPEG APP1 segment. jpeg and webp wrap the pieces they are given in each format's own
 * framing.
 */
#include "support/picture_bytes.h"

#include "support/png_chunks.h"

namespace dedidore::test {

std::string number(std::uint32_t value, int bytes, bool bigEndianOrder) {
    std::string out = bigEndian(value, bytes);
    // Little-endian is bigEndian's output reversed: number(0x1234, 2, false) gives "\x34\x12".
    return bigEndianOrder ? out : std::string(out.rbegin(), out.rend());
}

std::string tiff(const std::vector<TiffEntry>& ifd0,
                 const std::optional<std::vector<TiffEntry>>& exifIfd, bool bigEndianOrder) {
    const auto n = [&](std::uint32_t value, int bytes) {
        return number(value, bytes, bigEndianOrder);
    };
    const auto ifdSize = [](std::size_t entries) {
        // A 2-byte entry count, 12 bytes per entry and a 4-byte next-IFD offset; one entry takes
        // 18 bytes.
        return static_cast<std::uint32_t>(2 + 12 * entries + 4);
    };
    // IFD0 gets one more entry, the Exif IFD pointer, when an Exif IFD is given.
    const std::uint32_t ifd0Entries = static_cast<std::uint32_t>(ifd0.size() + (exifIfd ? 1 : 0));
    // The 8-byte header comes first and the Exif IFD follows IFD0 directly: for exifTiff, exifAt =
    // 8 + 18 = 26.
    const std::uint32_t exifAt = 8 + ifdSize(ifd0Entries);
    // Out-of-line values start after both IFDs; for exifTiff, valueAt = 26 + 18 = 44.
    std::uint32_t valueAt = exifAt + (exifIfd ? ifdSize(exifIfd->size()) : 0);
    std::string values;
    const auto entries = [&](const std::vector<TiffEntry>& list) {
        std::string out;
        for (const TiffEntry& e : list) {
            const auto count = static_cast<std::uint32_t>(e.value.size());
            out += n(e.tag, 2) + n(e.type, 2) + n(count, 4);
            // count is the value's length in bytes, so this holds only for one-byte types. Up to 4
            // bytes sit in the entry itself, padded with zeros.
            if (count <= 4) {
                out += e.value + std::string(4 - count, '\0');
            } else {
                // The offset is valueAt plus what values already holds, so values land in entry
                // order. IFD0's entries must therefore be built before the Exif IFD's, as the
                // statements below do.
                out += n(valueAt + static_cast<std::uint32_t>(values.size()), 4);
                values += e.value;
            }
        }
        return out;
    };
    std::string out = std::string(bigEndianOrder ? "MM" : "II") + n(42, 2) + n(8, 4);
    out += n(ifd0Entries, 2) + entries(ifd0);
    if (exifIfd) {
        // Tag 0x8769, type 4 (LONG), count 1, value the Exif IFD's offset; it is the last entry of
        // IFD0.
        out += n(0x8769, 2) + n(4, 2) + n(1, 4) + n(exifAt, 4);
    }
    out += n(0, 4);
    if (exifIfd) {
        out += n(static_cast<std::uint32_t>(exifIfd->size()), 2) + entries(*exifIfd) + n(0, 4);
    }
    return out + values;
}

std::string exifTiff(std::string_view userComment, bool bigEndianOrder) {
    return tiff({}, std::vector<TiffEntry>{{0x9286, 7, std::string(userComment)}}, bigEndianOrder);
}

std::string utf16(std::u16string_view text, bool bigEndianOrder) {
    std::string out;
    for (const char16_t unit : text) {
        out += number(unit, 2, bigEndianOrder);
    }
    return out;
}

std::string unicodeComment(std::u16string_view text, bool bigEndianOrder) {
    return std::string("UNICODE\0", 8) + utf16(text, bigEndianOrder);
}

std::string segment(char marker, std::string_view payload) {
    // The length counts its own two bytes and the payload, not the marker.
    return std::string("\xFF") + marker +
           bigEndian(static_cast<std::uint32_t>(payload.size() + 2), 2) + std::string(payload);
}

std::string exifSegment(std::string_view userComment, bool bigEndianOrder) {
    return segment('\xE1', std::string("Exif\0\0", 6) + exifTiff(userComment, bigEndianOrder));
}

std::string jpeg(std::initializer_list<std::string> segments) {
    std::string out = "\xFF\xD8";
    for (const auto& s : segments) {
        out += s;
    }
    // A start of scan and a few bytes of image data.
    return out + segment('\xDA', std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "\x12\x34\xFF\xD9";
}

std::string riffChunk(std::string_view type, std::string_view data) {
    std::string out(type);
    // The size is little-endian and leaves out the padding byte.
    out += number(static_cast<std::uint32_t>(data.size()), 4, false);
    out += data;
    if (data.size() % 2 != 0) {
        out += '\0';
    }
    return out;
}

std::string webp(std::initializer_list<std::string> chunks) {
    // Flags EXIF and XMP, a canvas of 1 × 1 (each less one, in 24 bits).
    std::string body = "WEBP" + riffChunk("VP8X", std::string("\x0C\0\0\0\0\0\0\0\0\0", 10));
    // One grey pixel, as libwebp encodes it losslessly.
    body += riffChunk("VP8L", std::string("\x2F\x00\x00\x00\x00\x07\x50\xC0\x02\x16\xB0\xFF\x81"
                                          "\x88\xE8\x7F\x00",
                                          17));
    for (const auto& c : chunks) {
        body += c;
    }
    // The RIFF size covers "WEBP" and every chunk, but not "RIFF" or the size field itself.
    return "RIFF" + number(static_cast<std::uint32_t>(body.size()), 4, false) + body;
}

} // namespace dedidore::test
