/*
 * composeTagSet either appends an item's English part or brackets the occurrences already present.
 * withPromptAppended is withPromptInserted at the end, and insertion adds a "," only where the
 * neighbouring text lacks one.
 */
#include "store/tag_set_composition.h"

#include <algorithm>

#include "store/english_part.h"

namespace dedidore {

Text composeTagSet(std::string_view tagSet, std::string_view item, std::string_view emphasis) {
    const Text tag = englishPart(item);
    // When absent, the tag is appended followed by ","; "cat," with item "dog" gives "cat,dog,".
    if (findText(tagSet, tag) == -1) {
        return joinTexts(tagSet, tag, ",");
    }
    // Any emphasis text other than "()" gives braces.
    const bool parentheses = compareText(emphasis, "()") == 0;
    const char* open = parentheses ? "(" : "{";
    const char* close = parentheses ? ")" : "}";
    return replaceAll(tagSet, tag, joinTexts(open, tag, close));
}

namespace {

bool isBlankOrBreak(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && isBlankOrBreak(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

Text withPromptAppended(std::string_view tagSet, std::string_view prompt) {
    return withPromptInserted(tagSet, tagSet.size(), prompt);
}

Text withPromptInserted(std::string_view tagSet, std::size_t at, std::string_view prompt) {
    prompt = withoutTrailingBlanks(prompt);
    at = std::min(at, tagSet.size());
    if (prompt.empty()) {
        return Text(tagSet);
    }
    const std::string_view before = tagSet.substr(0, at);
    std::string_view after = tagSet.substr(at);
    Text result(before);
    const std::string_view kept = withoutTrailingBlanks(before);
    // Trailing blanks are ignored, so "a, " counts as ending with a comma; empty text before gets
    // no leading comma.
    if (!kept.empty() && kept.back() != ',') {
        result += ',';
    }
    result.append(prompt);
    std::string_view next = after;
    while (!next.empty() && isBlankOrBreak(next.front())) {
        next.remove_prefix(1);
    }
    // "a,b" at 1 with prompt "x": "a" becomes "a,x", and since the rest ",b" starts with a comma,
    // none is added, giving "a,x,b".
    if (result.back() != ',' && (next.empty() || next.front() != ',')) {
        result += ',';
    }
    result.append(after);
    return result;
}

Text withTagPlaced(std::string_view tagSet, std::size_t at, std::string_view tag) {
    at = std::min(at, tagSet.size());
    // No "," is added before the tag; "a,b," at 2 with "c" gives "a,c,b,".
    return joinTexts(tagSet.substr(0, at), tag, ",", tagSet.substr(at));
}

} // namespace dedidore
