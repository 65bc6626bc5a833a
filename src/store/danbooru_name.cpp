/*
 * Turns a tag name into prompt text in one pass over whole characters, after counting characters
 * to tell faces from names. Underscores are swapped and brackets escaped.
 */
#include "store/danbooru_name.h"

namespace dedidore {

namespace {

constexpr std::size_t kFaceCharacters = 3;

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) {
        ++count;
    }
    return count;
}

} // namespace

Text promptTextOfDanbooruName(std::string_view name) {
    const bool face = characterCount(name) <= kFaceCharacters;
    Text text;
    text.reserve(name.size() + 4);
    bool afterBackslash = false;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = characterLength(name, at);
        const char c = name[at];
        if (length == 1 && c == '_' && !face) {
            text += ' ';
        } else if (length == 1 && (c == '(' || c == ')') && !afterBackslash) {
            text += '\\';
            text += c;
        } else {
            text.append(name, at, length);
        }
        // A backslash escapes only the next character, and a doubled one escapes nothing: in "\\("
        // the second backslash clears the flag, so the bracket is still escaped.
        afterBackslash = length == 1 && c == '\\' && !afterBackslash;
        at += length;
    }
    return text;
}

} // namespace dedidore
