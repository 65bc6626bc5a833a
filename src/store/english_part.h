#pragma once

#include <string_view>

#include "text/text.h"

namespace dedidore {

// Full-width separators of the stored lists (GBK).
inline constexpr char kListSeparator[] = "\xA3\xBB"; // "；" ends every list element
inline constexpr char kItemSeparator[] = "\xA3\xAC"; // "，" joins a tag's two sides

// The English side of a tag item "English，中文" or "中文，English"; any item
// without exactly two pieces is used whole.
Text englishPart(std::string_view item);

} // namespace dedidore
