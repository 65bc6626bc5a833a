// WebP, through libwebp.
#pragma once

#include <QColor>
#include <QImage>
#include <string_view>

namespace dedidore {

// Lossy or lossless, with or without alpha; of an animation, its first frame
// as the animation shows it. Pixels that are not opaque are blended over
// background. Null when broken, cut off or over the budget.
QImage decodeWebp(std::string_view bytes, QColor background);

} // namespace dedidore
