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

// A tag item's two sides for editing, and the order they are stored in. An
// item that is not two pieces is one side: Chinese when it starts with a
// Chinese character, English otherwise.
struct TagParts {
    Text english;
    Text chinese;
    bool chineseFirst = false;
};
TagParts tagParts(std::string_view item);
// The item again: both sides joined by "，" in the stored order, or the one
// that is not empty.
Text joinTagParts(const TagParts& parts);

} // namespace dedidore
