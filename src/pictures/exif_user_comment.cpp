#include "pictures/exif_user_comment.h"

#include <cstdint>

#include "pictures/embedded_texts.h"
#include "pictures/reader_texts.h"

namespace dedidore::pictures {

namespace {

constexpr std::uint16_t kExifIfdPointer = 0x8769;
constexpr std::uint16_t kUserComment = 0x9286;
// IFD0's texts that ComfyUI's savers fill with "prompt:{...}" and "workflow:{...}".
constexpr std::uint16_t kGraphTags[] = {0x010E, 0x010F, 0x0110};

// Reads of a TIFF structure in its own byte order; every read is bounded.
class Tiff {
public:
    Tiff(std::string_view bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    bool bigEndian() const { return bigEndian_; }

    std::optional<std::uint32_t> u16(std::uint64_t offset) const { return number(offset, 2); }
    std::optional<std::uint32_t> u32(std::uint64_t offset) const { return number(offset, 4); }

    std::optional<std::string_view> bytes(std::uint64_t offset, std::uint64_t length) const {
        if (offset > bytes_.size() || length > bytes_.size() - offset) {
            return std::nullopt;
        }
        return bytes_.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    }

    // The offset of the 12-byte entry of that tag in the IFD at ifd.
    std::optional<std::uint64_t> entry(std::uint64_t ifd, std::uint16_t tag) const {
        const auto count = u16(ifd);
        if (!count) {
            return std::nullopt;
        }
        for (std::uint64_t i = 0; i < *count; ++i) {
            const std::uint64_t at = ifd + 2 + 12 * i;
            const auto entryTag = u16(at);
            if (!entryTag || !bytes(at, 12)) {
                return std::nullopt; // the rest of the directory is missing
            }
            if (*entryTag == tag) {
                return at;
            }
        }
        return std::nullopt;
    }

    // The value of an entry of one-byte elements (BYTE, ASCII, UNDEFINED):
    // in the entry itself when it fits in four bytes, else where it points.
    std::optional<std::string_view> oneByteValue(std::uint64_t entryAt) const {
        const auto type = u16(entryAt + 2);
        const auto count = u32(entryAt + 4);
        if (!type || !count || (*type != 1 && *type != 2 && *type != 7)) {
            return std::nullopt;
        }
        const auto at = *count <= 4 ? std::optional<std::uint64_t>(entryAt + 8)
                                    : std::optional<std::uint64_t>(u32(entryAt + 8));
        return at ? bytes(*at, *count) : std::nullopt;
    }

private:
    std::optional<std::uint32_t> number(std::uint64_t offset, std::size_t size) const {
        const auto field = bytes(offset, size);
        if (!field) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const auto byte = static_cast<unsigned char>((*field)[bigEndian_ ? i : size - 1 - i]);
            value = (value << 8) | byte;
        }
        return value;
    }

    std::string_view bytes_;
    bool bigEndian_;
};

// The byte order of UTF-16 text. EXIF says the TIFF's order, but
// piexif (and with it the web UIs) writes big-endian whatever the TIFF says.
// Prompts are mostly ASCII, whose high bytes are zero: the side of each pair
// that holds more zero bytes is the high byte. A tie (all Chinese, say)
// keeps the TIFF's order.
bool utf16BigEndian(std::string_view text, bool tiffBigEndian) {
    std::size_t zeroFirst = 0, zeroSecond = 0;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        zeroFirst += text[i] == '\0' ? 1 : 0;
        zeroSecond += text[i + 1] == '\0' ? 1 : 0;
    }
    if (zeroFirst != zeroSecond) {
        return zeroFirst > zeroSecond;
    }
    return tiffBigEndian;
}

std::string utf8FromUtf16(std::string_view text, bool tiffBigEndian) {
    bool bigEndian = utf16BigEndian(text, tiffBigEndian);
    if (text.size() >= 2 && (text.substr(0, 2) == "\xFE\xFF" || text.substr(0, 2) == "\xFF\xFE")) {
        bigEndian = text[0] == '\xFE';
        text.remove_prefix(2);
    }
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(text[i]);
        const auto second = static_cast<unsigned char>(text[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (first << 8) | second
                                                    : (second << 8) | first);
    };
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        std::uint32_t code = unit(i);
        if (code == 0) {
            break; // the end of the text; what follows is padding
        }
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < text.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(out, code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
    }
    return out;
}

std::string_view untilZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// A UserComment's value: eight bytes naming the character set, then the text.
std::optional<std::string> userCommentText(std::string_view value, bool tiffBigEndian) {
    // A value without them (some programs leave them out) is taken as text
    // of its own.
    const std::string_view charset = value.substr(0, 8);
    const std::string_view text = value.size() >= 8 ? value.substr(8) : std::string_view();
    if (charset == std::string_view("UNICODE\0", 8)) {
        return utf8FromUtf16(text, tiffBigEndian);
    }
    if (charset == std::string_view("ASCII\0\0\0", 8) ||
        charset == std::string_view("\0\0\0\0\0\0\0\0", 8)) {
        return utf8FromLatin1OrUtf8(untilZero(text));
    }
    if (charset == std::string_view("JIS\0\0\0\0\0", 8)) {
        return std::nullopt;
    }
    return utf8FromLatin1OrUtf8(untilZero(value));
}

// "prompt:" in any case, blanks, then the graph; nullopt for any other text.
std::optional<std::string> graphText(std::string_view value) {
    constexpr std::string_view kPrefix = "prompt:";
    value = untilZero(value);
    if (value.size() < kPrefix.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kPrefix.size(); ++i) {
        const char c = value[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kPrefix[i]) {
            return std::nullopt;
        }
    }
    value.remove_prefix(kPrefix.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
    }
    return utf8FromLatin1OrUtf8(value);
}

} // namespace

ExifTexts exifTexts(std::string_view tiffBytes) {
    constexpr std::string_view kExifHeader("Exif\0\0", 6);
    if (tiffBytes.starts_with(kExifHeader)) {
        tiffBytes.remove_prefix(kExifHeader.size());
    }
    ExifTexts texts;
    const std::string_view order = tiffBytes.substr(0, 2);
    if (order != "MM" && order != "II") {
        return texts;
    }
    const Tiff tiff(tiffBytes, order == "MM");
    const auto firstIfd = tiff.u32(4);
    if (tiff.u16(2) != 42u || !firstIfd) {
        return texts;
    }
    const auto pointer = tiff.entry(*firstIfd, kExifIfdPointer);
    const auto exifIfd = pointer ? tiff.u32(*pointer + 8) : std::nullopt;
    auto comment = exifIfd ? tiff.entry(*exifIfd, kUserComment) : std::nullopt;
    if (!comment) {
        comment = tiff.entry(*firstIfd, kUserComment);
    }
    // The type should be UNDEFINED; any type of one-byte elements is read.
    if (const auto value = comment ? tiff.oneByteValue(*comment) : std::nullopt) {
        texts.userComment = userCommentText(*value, tiff.bigEndian());
    }
    for (const std::uint16_t tag : kGraphTags) {
        const auto entry = tiff.entry(*firstIfd, tag);
        const auto value = entry ? tiff.oneByteValue(*entry) : std::nullopt;
        if (value && (texts.graph = graphText(*value))) {
            break;
        }
    }
    return texts;
}

} // namespace dedidore::pictures
