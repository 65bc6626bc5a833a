/*
 * Finds and edits tags around a cursor for tag completion, and formats post counts. Every function
 * except the count formatter first cuts the text with unitsOf into character units: two-byte
 * characters as one unit, a backslash together with what it escapes. Breaks and brackets bound a
 * word. tagWordAt gives the word being typed and the span it covers. insertTag turns that span
 * into a replacement, adding a "," unless one already follows. tagAt reads the tag under an offset
 * without its brackets or weight.
 */
#include "store/tag_word.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dedidore {

namespace {

enum class Kind : unsigned char {
    Word,  // any other character, and a backslash with the one it escapes
    Blank, // space, tab, the full-width space
    Break, // ",", "，", CR, LF: between tags
    Open,  // "(", "[", "{"
    Close, // ")", "]", "}"
    Colon,
};

// Byte offsets [begin, end) of one character, or of a backslash and the character it escapes, so
// an escaped bracket or comma is a plain Word.
struct Unit {
    std::size_t begin;
    std::size_t end;
    Kind kind;
};

// Takes the bytes of one unit; a two-byte character is a Word unless it is one of the two compared
// here, which count as a break and a blank.
Kind kindOf(std::string_view character) {
    if (character.size() == 2) {
        if (character == "\xA3\xAC") {
            return Kind::Break;
        }
        return character == "\xA1\xA1" ? Kind::Blank : Kind::Word;
    }
    switch (character[0]) {
    case ' ':
    case '\t':
        return Kind::Blank;
    case ',':
    case '\r':
    case '\n':
        return Kind::Break;
    case '(':
    case '[':
    case '{':
        return Kind::Open;
    case ')':
    case ']':
    case '}':
        return Kind::Close;
    case ':':
        return Kind::Colon;
    default:
        return Kind::Word;
    }
}

std::vector<Unit> unitsOf(std::string_view text) {
    std::vector<Unit> units;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t begin = pos;
        // A backslash at the very end of the text becomes a one-byte Word unit.
        if (text[pos] == '\\') {
            pos += 1;
            if (pos < text.size()) {
                pos += characterLength(text, pos);
            }
            units.push_back({begin, pos, Kind::Word});
            continue;
        }
        pos += characterLength(text, pos);
        units.push_back({begin, pos, kindOf(text.substr(begin, pos - begin))});
    }
    return units;
}

// A closing bracket ends a tag as well: what follows it is a new word even
// before a "," is typed.
bool startsWord(Kind kind) {
    return kind == Kind::Break || kind == Kind::Open || kind == Kind::Close;
}

// Words and blanks carry a word forward, so "long hair" stays one word, while a colon or bracket
// stops it and keeps a weight out of the word.
bool endsTypedWord(Kind kind) {
    return kind != Kind::Word && kind != Kind::Blank;
}

// Units [first, last) without the blanks at either end.
void trim(const std::vector<Unit>& units, std::size_t& first, std::size_t& last) {
    while (first < last && units[first].kind == Kind::Blank) {
        ++first;
    }
    while (last > first && units[last - 1].kind == Kind::Blank) {
        --last;
    }
}

bool isWeight(std::string_view text) {
    bool digits = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c != '.' && c != ' ' && c != '\t' && c != '+' && c != '-') {
            return false;
        }
    }
    return digits;
}

} // namespace

TagWord tagWordAt(std::string_view tagSet, std::size_t cursor) {
    const std::vector<Unit> units = unitsOf(tagSet);
    // The unit the cursor stands in or before; a cursor inside a character or
    // an escape stands after it.
    cursor = std::min(cursor, tagSet.size());
    // Counts the units whose begin lies before the cursor, so the unit at index at is the one the
    // cursor stands before.
    std::size_t at = 0; // the units before the cursor
    while (at < units.size() && units[at].begin < cursor) {
        ++at;
    }
    // A cursor inside a character or an escape stands after it.
    if (at > 0) {
        cursor = std::max(cursor, units[at - 1].end);
    }
    std::size_t first = at;
    while (first > 0 && !startsWord(units[first - 1].kind)) {
        --first;
    }
    std::size_t last = at;
    while (last < units.size() && !endsTypedWord(units[last].kind)) {
        ++last;
    }
    // The typed part runs only up to the cursor: in "cat, lo|ng hair" typed is "lo" while the word
    // spans "long hair".
    std::size_t typedFirst = first;
    std::size_t typedLast = at;
    trim(units, typedFirst, typedLast);

    // Blanks are left out, but never past the cursor.
    while (first < at && units[first].kind == Kind::Blank) {
        ++first;
    }
    while (last > at && units[last - 1].kind == Kind::Blank) {
        --last;
    }
    TagWord word;
    // With no units in the word, the span is empty at the cursor, so an insertion there adds
    // rather than replaces.
    word.begin = first < last ? units[first].begin : cursor;
    word.end = first < last ? units[last - 1].end : cursor;
    if (typedFirst < typedLast) {
        word.typed = Text(tagSet.substr(units[typedFirst].begin,
                                        units[typedLast - 1].end - units[typedFirst].begin));
    }
    return word;
}

// Any two-byte character is enough; otherwise two ASCII characters are needed, so "" and "a" give
// false.
bool worthLookingUp(std::string_view word) {
    std::size_t ascii = 0;
    for (std::size_t pos = 0; pos < word.size(); pos += characterLength(word, pos)) {
        if (characterLength(word, pos) == 2) {
            return true;
        }
        ++ascii;
    }
    return ascii >= 2;
}

TagInsertion insertTag(std::string_view tagSet, const TagWord& word, std::string_view tag) {
    // Clamped so that a word taken from a longer, earlier text still gives begin <= end <= size.
    const std::size_t end = std::min(word.end, tagSet.size());
    const std::size_t begin = std::min(word.begin, end);
    // Blanks after the word are skipped to see whether a separator already follows; only "," and
    // the two-byte comma count, so before a line break the tag still gets its ",".
    std::size_t next = end;
    while (next < tagSet.size()) {
        const std::size_t length = characterLength(tagSet, next);
        if (kindOf(tagSet.substr(next, length)) != Kind::Blank || tagSet[next] == '\\') {
            break;
        }
        next += length;
    }
    const std::string_view rest = tagSet.substr(next);
    const bool commaFollows = rest.starts_with(',') || rest.starts_with("\xA3\xAC");
    return {begin, end, commaFollows ? Text(tag) : joinTexts(tag, ",")};
}

std::optional<Text> tagAt(std::string_view tagSet, std::size_t offset) {
    const std::vector<Unit> units = unitsOf(tagSet);
    std::size_t at = 0;
    // Stops at the unit holding offset, the first whose end passes it; an offset on a blank,
    // bracket, break or colon, or at the end, gives nullopt.
    while (at < units.size() && units[at].end <= offset) {
        ++at;
    }
    if (at == units.size() || units[at].kind != Kind::Word) {
        return std::nullopt;
    }
    std::size_t first = at;
    while (first > 0 && !startsWord(units[first - 1].kind)) {
        --first;
    }
    std::size_t last = at + 1;
    while (last < units.size() &&
           (units[last].kind == Kind::Word || units[last].kind == Kind::Blank ||
            units[last].kind == Kind::Colon)) {
        ++last;
    }
    // A weight after the last colon is not part of the tag; a colon among
    // the words ("re:zero") is.
    for (std::size_t colon = last; colon > first; --colon) {
        if (units[colon - 1].kind != Kind::Colon) {
            continue;
        }
        const std::size_t after = units[colon - 1].end;
        if (isWeight(tagSet.substr(after, units[last - 1].end - after))) {
            last = colon - 1;
        }
        break;
    }
    trim(units, first, last);
    if (first == last) {
        return std::nullopt;
    }
    return Text(tagSet.substr(units[first].begin, units[last - 1].end - units[first].begin));
}

// Tenths are cut, not rounded: 1234 gives "1.2k", 1999 "1.9k", 1050 "1k"; from ten units up no
// decimal is shown, 10500 giving "10k" and 2000000 "2M".
Text postCountLabel(std::uint32_t count) {
    if (count < 1000) {
        return std::to_string(count);
    }
    const bool millions = count >= 1000000;
    const std::uint32_t unit = millions ? 1000000 : 1000;
    const char* suffix = millions ? "M" : "k";
    const std::uint32_t whole = count / unit;
    if (whole >= 10) {
        return std::to_string(whole) + suffix;
    }
    const std::uint32_t tenth = count % unit / (unit / 10);
    return tenth == 0 ? std::to_string(whole) + suffix
                      : joinTexts(std::to_string(whole), ".", std::to_string(tenth), suffix);
}

} // namespace dedidore
