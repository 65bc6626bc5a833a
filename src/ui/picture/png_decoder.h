// PNG, through libpng.
#pragma once

#include <QColor>
#include <QImage>
#include <string_view>

namespace dedidore {

// Any colour type, depth or interlacing; pixels that are not opaque are
// blended over background. Null when broken, truncated or over the budget.
QImage decodePng(std::string_view bytes, QColor background);

} // namespace dedidore
