#include "ui/picture/picture_geometry.h"

#include <algorithm>

namespace dedidore {

Placement shrinkToFit(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight) {
    if (boxWidth <= 0 || boxHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) {
        return {0, 0, 0, 0};
    }
    // 64-bit products keep every ratio exact: comparing W/w with H/h as
    // W*h against H*w, and w*t as w*H/h, avoids the floating-point rounding
    // that could lose a pixel off a side that should fill the box exactly.
    const std::int64_t boxW = boxWidth;
    const std::int64_t boxH = boxHeight;
    const std::int64_t w = pictureWidth;
    const std::int64_t h = pictureHeight;
    std::int64_t width = w;
    std::int64_t height = h;
    if (w > boxW || h > boxH) {
        if (boxW * h <= boxH * w) { // t = W / w
            width = boxW;
            height = h * boxW / w;
        } else { // t = H / h
            width = w * boxH / h;
            height = boxH;
        }
    }
    return {static_cast<int>((boxW - width) / 2), static_cast<int>((boxH - height) / 2),
            static_cast<int>(width), static_cast<int>(height)};
}

std::uint8_t blendChannel(int pixel, int alpha, int background) {
    // Over a common denominator of 255 the formula is exact in integers;
    // the division truncates, which is the integer part for the sums that
    // survive the clamp.
    const std::int64_t a = alpha;
    const std::int64_t sum = a * pixel + (255 - a) * background;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(sum / 255, 0, 255));
}

} // namespace dedidore
