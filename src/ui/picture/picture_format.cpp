#include "ui/picture/picture_format.h"

#include <cstdint>

namespace dedidore {
namespace {

std::uint8_t byteAt(std::string_view bytes, std::size_t index) {
    return static_cast<std::uint8_t>(bytes[index]);
}

bool startsWith(std::string_view bytes, std::string_view signature) {
    return bytes.substr(0, signature.size()) == signature;
}

// Icons and cursors share one header; only the type word and a non-zero
// image count tell them from any other file starting with zeros.
bool isIconDirectory(std::string_view bytes, std::uint8_t type) {
    return byteAt(bytes, 0) == 0 && byteAt(bytes, 1) == 0 && byteAt(bytes, 2) == type &&
           byteAt(bytes, 3) == 0 && (byteAt(bytes, 4) != 0 || byteAt(bytes, 5) != 0);
}

} // namespace

PictureFormat sniffPictureFormat(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (bytes.size() < 6) {
        return PictureFormat::None;
    }
    if (startsWith(bytes, "BM"sv)) {
        return PictureFormat::Bmp;
    }
    if (startsWith(bytes, "\xFF\xD8"sv)) {
        return PictureFormat::Jpeg;
    }
    if (startsWith(bytes, "\x89PNG"sv)) {
        return PictureFormat::Png;
    }
    if (isIconDirectory(bytes, 1)) {
        return PictureFormat::Ico;
    }
    if (isIconDirectory(bytes, 2)) {
        return PictureFormat::Cur;
    }
    if (startsWith(bytes, "GIF8"sv) && (bytes[4] == '7' || bytes[4] == '9') && bytes[5] == 'a') {
        return PictureFormat::Gif;
    }
    if (byteAt(bytes, 0) == 0x0A && byteAt(bytes, 1) <= 5 && byteAt(bytes, 2) == 1 &&
        byteAt(bytes, 3) == 8) {
        return PictureFormat::Pcx8;
    }
    if (startsWith(bytes, "\x0A\x03\x01\x01"sv)) {
        return PictureFormat::Pcx1;
    }
    // A RIFF container of any length whose form type is WEBP.
    if (bytes.size() >= 12 && startsWith(bytes, "RIFF"sv) && bytes.substr(8, 4) == "WEBP"sv) {
        return PictureFormat::WebP;
    }
    return PictureFormat::None;
}

} // namespace dedidore
