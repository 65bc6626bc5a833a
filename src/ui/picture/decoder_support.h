// Small pieces the picture decoders share: the pixel budget check, storing an
// RGB32 pixel, blending decoded B, G, R, A bytes and reading little-endian
// numbers from a file's header.
#pragma once

#include <QColor>
#include <QImage>
#include <QRgb>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ui/picture/picture_decode.h"
#include "ui/picture/picture_geometry.h"

namespace dedidore {

inline bool withinBudget(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kPicturePixelBudget / height;
}

inline void storeRgb(uchar* pixel, QRgb value) {
    std::memcpy(pixel, &value, sizeof value);
}

// An RGB32 image whose bytes a decoder filled as B, G, R, A: the pixels that
// are not opaque are blended over background in place, so the fourth byte
// ends up 0xFF everywhere, as RGB32 wants it.
inline void blendBgraOverBackground(QImage& image, QColor background) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 pixels are B, G, R, X in memory");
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
}

inline unsigned readWord(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

inline std::uint32_t readLong(std::string_view bytes, std::size_t at) {
    return readWord(bytes, at) | static_cast<std::uint32_t>(readWord(bytes, at + 2)) << 16;
}

} // namespace dedidore
