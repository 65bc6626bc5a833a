// Where a picture box draws its picture and how transparent pixels meet its
// background: plain arithmetic, kept apart from the widget so it can be
// checked case by case.
#pragma once

#include <cstdint>

namespace dedidore {

struct Placement {
    int x, y, width, height;
};

// Shrink-to-fit inside a box of boxWidth x boxHeight: a picture that fits is
// drawn at its natural size, otherwise scaled by t = min(W / w, H / h) to the
// integer parts of w * t and h * t; either way centred with integer halving.
// Never enlarges. An empty box or picture gives an all-zero placement.
Placement shrinkToFit(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight);

// One colour channel of a pixel with the given alpha laid over the background:
// the integer part of a/255 * pixel + (1 - a/255) * background, clamped to 0..255.
std::uint8_t blendChannel(int pixel, int alpha, int background);

} // namespace dedidore
