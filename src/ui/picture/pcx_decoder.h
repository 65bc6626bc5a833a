// PCX, our own decoder.
#pragma once

#include <QImage>
#include <string_view>

namespace dedidore {

// 256-colour, 24-bit and monochrome pictures. Null for any other kind and
// when broken, truncated or over the budget.
QImage decodePcx(std::string_view bytes);

} // namespace dedidore
