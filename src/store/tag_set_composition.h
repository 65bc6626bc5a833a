// Composing the tag set: a double-clicked tag is appended with "," or, when
// the tag set holds it already, every occurrence gets one more bracket pair.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/text.h"

namespace dedidore {

// emphasis is the chooser's text: "()" or "{}".
Text composeTagSet(std::string_view tagSet, std::string_view item, std::string_view emphasis);

// A picture's prompt added at the end of the tag set as its own tags: one ","
// between them (none added when the tag set ends with one, blanks after it
// aside) and one at the end, as composing leaves it. Blanks and line breaks
// at the prompt's end go; an empty prompt leaves the tag set as it is.
Text withPromptAppended(std::string_view tagSet, std::string_view prompt);

// The same at a byte offset of the tag set (a character start, at most its
// size): a "," before the prompt unless the text before ends with one or is
// empty, and one after it unless the text after begins with one, blanks
// aside either way.
Text withPromptInserted(std::string_view tagSet, std::size_t at, std::string_view prompt);

// A tag placed at a byte offset of the tag set (a character start, at most
// its size), followed by ",": put where it is dropped, whether or not the tag
// set holds it already.
Text withTagPlaced(std::string_view tagSet, std::size_t at, std::string_view tag);

} // namespace dedidore
