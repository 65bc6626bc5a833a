#include "store/prompt_tags.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace dedidore {

namespace {

constexpr std::size_t kNoPartner = static_cast<std::size_t>(-1);
constexpr std::string_view kBreak = "BREAK";

enum class Kind : unsigned char { Character, Open, Close, Colon };

// One character of a tag as read: its bytes already folded (lower case, one
// kind of blank), or a bracket or colon the syntax gives a meaning to.
struct Unit {
    Kind kind = Kind::Character;
    char bytes[2] = {};
    unsigned char length = 1;
    std::size_t partner = kNoPartner; // brackets: the one it pairs with in the tag

    bool isBlank() const { return kind == Kind::Character && length == 1 && bytes[0] == ' '; }
    // A bracket without a partner belongs to a group that spans several tags,
    // or to nothing; either way it is not part of this tag's words.
    bool isLoneBracket() const {
        return (kind == Kind::Open || kind == Kind::Close) && partner == kNoPartner;
    }
    bool skippedAtEnds() const { return isBlank() || isLoneBracket(); }
    char single() const { return kind == Kind::Character && length == 1 ? bytes[0] : '\0'; }
};

bool isAsciiWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "BREAK" is a separator only as a word of its own, as the web UIs read it;
// a two-byte character next to it counts as a letter.
bool isWordByte(char c) {
    return isAsciiWordByte(c) || static_cast<unsigned char>(c) >= 0x80;
}

bool isNetworkNameByte(char c) {
    return isAsciiWordByte(c) || c == '-';
}

char closingOf(char open) {
    return open == '(' ? ')' : open == '[' ? ']' : '}';
}

Unit characterUnit(std::string_view character) {
    Unit unit;
    unit.length = static_cast<unsigned char>(character.size());
    unit.bytes[0] = character[0];
    if (unit.length == 2) {
        unit.bytes[1] = character[1];
        return unit; // a two-byte character is never folded
    }
    const char c = character[0];
    if (c >= 'A' && c <= 'Z') {
        unit.bytes[0] = static_cast<char>(c - 'A' + 'a');
    } else if (c == '_' || c == '\t' || c == '\r' || c == '\n') {
        unit.bytes[0] = ' ';
    }
    return unit;
}

// The first ">" that starts a character at or after a given character
// start. Remembered between calls, which come with starts that only grow,
// so a text of many "<" and no ">" is still read once.
class ClosingAngle {
public:
    explicit ClosingAngle(std::string_view text) : text_(text) {}

    std::size_t from(std::size_t start) {
        if (start >= searchedFrom_ && (found_ == std::string_view::npos || found_ >= start)) {
            return found_;
        }
        searchedFrom_ = start;
        found_ = std::string_view::npos;
        for (std::size_t pos = start; pos < text_.size(); pos += characterLength(text_, pos)) {
            if (text_[pos] == '>') {
                found_ = pos;
                break;
            }
        }
        return found_;
    }

private:
    std::string_view text_;
    std::size_t searchedFrom_ = std::string_view::npos;
    std::size_t found_ = std::string_view::npos;
};

// Where an extra network "<name:...>" that starts at pos ends, or 0 when
// none starts there.
std::size_t networkEnd(std::string_view text, std::size_t pos, ClosingAngle& closing) {
    std::size_t at = pos + 1;
    while (at < text.size() && isNetworkNameByte(text[at])) {
        ++at;
    }
    if (at == pos + 1 || at >= text.size() || text[at] != ':') {
        return 0;
    }
    const std::size_t close = closing.from(at + 1);
    return close == std::string_view::npos || close == at + 1 ? 0 : close + 1;
}

bool breakAt(std::string_view text, std::size_t pos, bool afterWord) {
    return !afterWord && text.substr(pos, kBreak.size()) == kBreak &&
           (pos + kBreak.size() == text.size() || !isWordByte(text[pos + kBreak.size()]));
}

void pairBrackets(std::vector<Unit>& units) {
    std::vector<std::size_t> open[3];
    const auto stackOf = [&open](char bracket) -> std::vector<std::size_t>& {
        return open[bracket == '(' ? 0 : bracket == '[' ? 1 : 2];
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit& unit = units[i];
        if (unit.kind == Kind::Open) {
            stackOf(unit.bytes[0]).push_back(i);
        } else if (unit.kind == Kind::Close) {
            auto& stack = stackOf(unit.bytes[0]);
            if (!stack.empty()) {
                unit.partner = stack.back();
                units[stack.back()].partner = i;
                stack.pop_back();
            }
        }
    }
}

// The start of a weight ":1.2" (blanks allowed around the number, a sign
// before it) that ends the units [first, last), or last when there is none.
std::size_t weightStart(const std::vector<Unit>& units, std::size_t first, std::size_t last) {
    std::size_t at = last;
    const auto skipBlanks = [&] {
        while (at > first && units[at - 1].isBlank()) {
            --at;
        }
    };
    skipBlanks();
    bool digit = false;
    while (at > first) {
        const char c = units[at - 1].single();
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c != '.') {
            break;
        }
        --at;
    }
    if (!digit) {
        return last;
    }
    if (at > first && (units[at - 1].single() == '+' || units[at - 1].single() == '-')) {
        --at;
    }
    skipBlanks();
    return at > first && units[at - 1].kind == Kind::Colon ? at - 1 : last;
}

// NovelAI's weights: "1.5::red hair, blue eyes::" weighs the words between.
// The end of a "1.5::" that starts the units [first, last), or first.
std::size_t leadingWeightEnd(const std::vector<Unit>& units, std::size_t first, std::size_t last) {
    std::size_t at = first;
    if (at < last && (units[at].single() == '+' || units[at].single() == '-')) {
        ++at;
    }
    bool digit = false;
    for (; at < last; ++at) {
        const char c = units[at].single();
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c != '.') {
            break;
        }
    }
    while (at < last && units[at].isBlank()) {
        ++at;
    }
    const bool twoColons =
        at + 1 < last && units[at].kind == Kind::Colon && units[at + 1].kind == Kind::Colon;
    return digit && twoColons ? at + 2 : first;
}

bool endsInTwoColons(const std::vector<Unit>& units, std::size_t first, std::size_t last) {
    return last - first >= 2 && units[last - 1].kind == Kind::Colon &&
           units[last - 2].kind == Kind::Colon;
}

// The bit of a tag in SortedTags' quick test (FNV-1a).
std::uint64_t hashBit(std::string_view tag) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : tag) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return std::uint64_t{1} << (hash >> 58);
}

// One tag's units into its normalised text: the brackets around it and its
// weights off, as long as either is there, then the words with blanks folded.
Text finishTag(std::vector<Unit>& units) {
    pairBrackets(units);
    std::size_t first = 0;
    std::size_t last = units.size();
    for (;;) {
        while (first < last && units[first].skippedAtEnds()) {
            ++first;
        }
        while (last > first && units[last - 1].skippedAtEnds()) {
            --last;
        }
        if (first == last) {
            return {};
        }
        if (units[first].kind == Kind::Open && units[first].partner == last - 1) {
            ++first;
            --last;
            continue;
        }
        if (const std::size_t words = leadingWeightEnd(units, first, last); words != first) {
            first = words;
            continue;
        }
        if (endsInTwoColons(units, first, last)) {
            last -= 2;
            continue;
        }
        const std::size_t weight = weightStart(units, first, last);
        if (weight == last) {
            break;
        }
        last = weight;
    }
    Text tag;
    bool blankPending = false;
    for (std::size_t i = first; i < last; ++i) {
        const Unit& unit = units[i];
        if (unit.isLoneBracket()) {
            continue;
        }
        if (unit.isBlank()) {
            blankPending = !tag.empty();
            continue;
        }
        if (blankPending) {
            tag += ' ';
            blankPending = false;
        }
        switch (unit.kind) {
        case Kind::Character:
        case Kind::Open:
            tag.append(unit.bytes, unit.length);
            break;
        case Kind::Close:
            tag += closingOf(unit.bytes[0]);
            break;
        case Kind::Colon:
            tag += ':';
            break;
        }
    }
    return tag;
}

} // namespace

TextArray promptTags(std::string_view prompt) {
    TextArray tags;
    std::unordered_set<Text> seen;
    std::vector<Unit> units;
    const auto endTag = [&] {
        Text tag = finishTag(units);
        units.clear();
        if (!tag.empty() && seen.insert(tag).second) {
            tags.push_back(std::move(tag));
        }
    };
    ClosingAngle closing(prompt);
    bool afterWord = false; // the character before was a letter, digit or "_"
    for (std::size_t pos = 0; pos < prompt.size();) {
        const char c = prompt[pos];
        const std::size_t length = characterLength(prompt, pos);
        const std::string_view character = prompt.substr(pos, length);
        if (c == '\\') {
            // The next character is part of the words; a backslash at the
            // very end is nothing.
            const std::size_t next = pos + 1;
            if (next < prompt.size()) {
                const std::size_t escaped = characterLength(prompt, next);
                units.push_back(characterUnit(prompt.substr(next, escaped)));
                afterWord = isWordByte(prompt[next]);
                pos = next + escaped;
            } else {
                pos = next;
            }
            continue;
        }
        if (c == ',' || c == '\r' || c == '\n' || character == "\xA3\xAC") {
            endTag();
            afterWord = false;
            pos += length;
            continue;
        }
        if (breakAt(prompt, pos, afterWord)) {
            endTag();
            afterWord = false;
            pos += kBreak.size();
            continue;
        }
        if (c == '<') {
            if (const std::size_t end = networkEnd(prompt, pos, closing); end != 0) {
                units.push_back(characterUnit(" ")); // it parts the words around it
                afterWord = false;
                pos = end;
                continue;
            }
        }
        Unit unit;
        switch (c) {
        case '(':
        case '[':
        case '{':
            unit.kind = Kind::Open;
            unit.bytes[0] = c;
            break;
        case ')':
        case ']':
        case '}':
            unit.kind = Kind::Close;
            unit.bytes[0] = c == ')' ? '(' : c == ']' ? '[' : '{';
            break;
        case ':':
            unit.kind = Kind::Colon;
            break;
        default:
            unit = characterUnit(character);
            break;
        }
        units.push_back(unit);
        afterWord = isWordByte(c);
        pos += length;
    }
    endTag();
    return tags;
}

SortedTags::SortedTags(const TextArray& tags) {
    std::vector<std::string_view> sorted(tags.begin(), tags.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::size_t total = 0;
    for (const std::string_view tag : sorted) {
        total += tag.size();
    }
    // Offsets of 32 bits keep a picture's entry small; no prompt comes near
    // 4 GB, and one that did would simply hold no tags.
    if (total > std::numeric_limits<std::uint32_t>::max()) {
        return;
    }
    count_ = static_cast<std::uint32_t>(sorted.size());
    buffer_.resize(sorted.size() * sizeof(std::uint32_t));
    buffer_.reserve(buffer_.size() + total);
    std::uint32_t end = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        end += static_cast<std::uint32_t>(sorted[i].size());
        std::memcpy(buffer_.data() + i * sizeof end, &end, sizeof end);
    }
    for (const std::string_view tag : sorted) {
        buffer_ += tag;
        hashBits_ |= hashBit(tag);
    }
}

std::uint32_t SortedTags::endOf(std::size_t index) const {
    std::uint32_t end = 0;
    std::memcpy(&end, buffer_.data() + index * sizeof end, sizeof end);
    return end;
}

std::string_view SortedTags::operator[](std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : endOf(index - 1);
    return std::string_view(buffer_).substr(count_ * sizeof(std::uint32_t) + begin,
                                            endOf(index) - begin);
}

bool SortedTags::contains(std::string_view tag) const {
    if ((hashBits_ & hashBit(tag)) == 0) {
        return false;
    }
    std::size_t low = 0;
    std::size_t high = count_;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const int order = (*this)[middle].compare(tag);
        if (order == 0) {
            return true;
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return false;
}

bool SortedTags::holdsEvery(const SortedTags& wanted) const {
    if (wanted.empty() || (wanted.hashBits_ & ~hashBits_) != 0) {
        return false;
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!contains(wanted[i])) {
            return false;
        }
    }
    return true;
}

} // namespace dedidore
