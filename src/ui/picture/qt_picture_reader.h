// BMP, ICO, CUR and GIF, through Qt's readers.
#pragma once

#include <QImage>
#include <string_view>

namespace dedidore {

// False when an uncompressed bitmap's pixel rows stop before the picture ends.
bool bmpPixelsComplete(std::string_view bytes);

// The picture (a GIF's first frame) read by Qt's reader for format, as Qt
// gives it, alpha and all. Null when unreadable or over the budget.
QImage readWithQt(std::string_view bytes, const char* format);

} // namespace dedidore
