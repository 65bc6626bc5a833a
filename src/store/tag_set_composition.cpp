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
    prompt = withoutTrailingBlanks(prompt);
    if (prompt.empty()) {
        return Text(tagSet);
    }
    Text result(tagSet);
    const std::string_view kept = withoutTrailingBlanks(tagSet);
    if (!kept.empty() && kept.back() != ',') {
        result += ',';
    }
    result.append(prompt);
    if (result.back() != ',') {
        result += ',';
    }
    return result;
}

} // namespace dedidore
