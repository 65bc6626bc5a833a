#include "store/tag_set_composition.h"

#include "store/english_part.h"

namespace dedidore {

Text composeTagSet(std::string_view tagSet, std::string_view item, std::string_view emphasis) {
    const Text tag = englishPart(item);
    if (findText(tagSet, tag) == -1) {
        return joinTexts(tagSet, tag, ",");
    }
    const bool parentheses = compareText(emphasis, "()") == 0;
    const char* open = parentheses ? "(" : "{";
    const char* close = parentheses ? ")" : "}";
    return replaceAll(tagSet, tag, joinTexts(open, tag, close));
}

} // namespace dedidore
