// Small pieces the picture decoders share: the pixel budget check, storing an
// RGB32 pixel and reading little-endian numbers from a file's header.
#pragma once

#include <QRgb>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ui/picture/picture_decode.h"

namespace dedidore {

inline bool withinBudget(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kPicturePixelBudget / height;
}

inline void storeRgb(uchar* pixel, QRgb value) {
    std::memcpy(pixel, &value, sizeof value);
}

inline unsigned readWord(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

inline std::uint32_t readLong(std::string_view bytes, std::size_t at) {
    return readWord(bytes, at) | static_cast<std::uint32_t>(readWord(bytes, at + 2)) << 16;
}

} // namespace dedidore
