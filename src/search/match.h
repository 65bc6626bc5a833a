// The rule by which a query is found in an item's texts, shared by the tag
// index and the pinyin matcher: texts are compared in a folded form in which
// ASCII letter case and the difference between "_" and " " are gone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/text.h"

namespace dedidore {

// Where a match lies in the text it was found in; earlier places rank first.
enum class MatchPlace : std::uint8_t {
    Whole,     // the match is the whole text
    Prefix,    // the text starts with it
    WordStart, // it starts a word (see isWordStart)
    Anywhere,
};

// Appends text folded: in one-byte characters, A-Z become a-z and "_"
// becomes " "; two-byte characters are kept, so their second bytes never
// fold. A zero byte, anywhere, becomes 0x01, so that a zero byte can end a
// folded text in a buffer.
void appendFolded(std::string_view text, std::string& out);
Text folded(std::string_view text);

// Whether a query folded so has nothing to look for: empty or only blanks.
bool isBlankQuery(std::string_view foldedQuery);

} // namespace dedidore
