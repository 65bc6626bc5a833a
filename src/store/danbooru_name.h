// The one way a Danbooru-style tag name ("long_hair", "ganyu_(genshin_impact)")
// is written as prompt text, wherever such a name enters a tag set: a
// proposal taken from a dictionary and the import of tag lists alike.
#pragma once

#include <string_view>

#include "text/text.h"

namespace dedidore {

// Underscores become blanks, except in names of at most 3 characters, which
// are faces such as "^_^" and keep them; "(" and ")" are escaped as "\(" and
// "\)" so the generators do not take them for emphasis (one already escaped
// is left as it is). Steps over GBK characters whole: a trail byte is never
// taken for "_", "\" or a bracket.
Text promptTextOfDanbooruName(std::string_view name);

} // namespace dedidore
