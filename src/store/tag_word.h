// The word being typed in a tag set and the tag under a place in it: what the
// proposals look up, where a chosen tag goes, and which tag a hover describes.
// Texts are GBK bytes and offsets are byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace dedidore {

// The word around a cursor: it starts after the last ",", "，", bracket or
// line break before the cursor and ends at the first of those, ")",
// "]", "}" or ":" from the cursor on, so a weight after it stays. A
// backslash takes the next character into the word: "\(" is part of it.
// Blanks at either end are left out unless the cursor stands among them.
struct TagWord {
    std::size_t begin = 0; // [begin, end) is what a chosen tag replaces
    std::size_t end = 0;
    Text typed; // from begin up to the cursor, blanks trimmed: what is looked up
};
TagWord tagWordAt(std::string_view tagSet, std::size_t cursor);

// Long enough to look up: two ASCII characters, or one Chinese (two-byte)
// character.
bool worthLookingUp(std::string_view word);

// A chosen tag put in place of the word: bytes [begin, end) of the tag set
// become text, the tag followed by "," unless a "," or "，" follows already
// after blanks. The cursor goes to begin + text.size().
struct TagInsertion {
    std::size_t begin = 0;
    std::size_t end = 0;
    Text text;
};
TagInsertion insertTag(std::string_view tagSet, const TagWord& word, std::string_view tag);

// The tag under the character at offset as written, without the brackets
// and weight around it: "long hair" anywhere in "((long hair:1.2))"; escapes
// stay as written. Nothing on a separator, a bracket or a blank between tags.
std::optional<Text> tagAt(std::string_view tagSet, std::size_t offset);

// A post count the way tag completion shows it: "999", "3.4k", "12k",
// "1.2M", "12M"; one decimal under 10, cut rather than rounded, so that a
// count is never shown larger than it is.
Text postCountLabel(std::uint32_t count);

} // namespace dedidore
