// JPEG, through libjpeg.
#pragma once

#include <QImage>
#include <QSize>
#include <string_view>

namespace dedidore {

// Any colour space libjpeg reads, CMYK and YCCK included. When targetBox is not
// empty the picture is decoded at 1/2, 1/4 or 1/8 scale as long as the result
// still covers its shrink-to-fit placement in that box; naturalSize receives
// the picture's own size once its header is read. Null when broken, cut off
// or over the budget.
QImage decodeJpeg(std::string_view bytes, QSize targetBox, QSize& naturalSize);

} // namespace dedidore
