// Composing the tag set: a double-clicked tag is appended with "," or, when
// the tag set holds it already, every occurrence gets one more bracket pair.
#pragma once

#include <string_view>

#include "text/text.h"

namespace dedidore {

// emphasis is the chooser's text: "()" or "{}".
Text composeTagSet(std::string_view tagSet, std::string_view item, std::string_view emphasis);

} // namespace dedidore
