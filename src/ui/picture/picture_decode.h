// Turns a picture box's bytes into pixels. The format is told by content
// (see picture_format.h); anything unrecognised, broken, truncated or larger
// than the pixel budget gives a null image and never throws.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <string_view>

namespace dedidore {

// No decoder allocates a picture of more pixels than this; the declared
// dimensions are checked before any pixel memory is taken, so a small file
// that claims a huge picture costs nothing.
inline constexpr std::int64_t kPicturePixelBudget = 100'000'000;

// An opaque picture: transparent pixels are blended over background with
// blendChannel. When targetBox is not empty, a JPEG is decoded at 1/2, 1/4 or
// 1/8 scale as long as the result still covers its shrink-to-fit placement in
// that box, so the image can be smaller than the picture; naturalSize, when
// given, receives the picture's own size (empty for a null result).
QImage decodePicture(std::string_view bytes, QColor background, QSize targetBox = {},
                     QSize* naturalSize = nullptr);

// The image with every pixel's alpha blended over background by blendChannel;
// for frames that come from elsewhere (an animation) in the same way.
QImage blendOverBackground(const QImage& image, QColor background);

} // namespace dedidore
