#include "text/text.h"

#include <cstdint>
#include <cstring>

namespace dedidore {

namespace {

// Finds the occurrences of a pattern that start a character, left to right.
// A plain byte search proposes candidates; a cursor that only moves forward, character by
// character, tells whether a candidate starts a character. Every byte is
// stepped over at most once, so a search stays linear however many
// candidates fall on second bytes.
class CharacterMatcher {
public:
    CharacterMatcher(std::string_view text, std::string_view pattern)
        : text_(text), pattern_(pattern) {}

    // The offset of the next occurrence at or after from that starts a
    // character, or npos. from must itself start a character.
    std::size_t next(std::size_t from) {
        if (cursor_ < from) {
            cursor_ = from;
        }
        while (from + pattern_.size() <= text_.size()) {
            const std::size_t at = text_.find(pattern_, from);
            if (at == std::string_view::npos) {
                return std::string_view::npos;
            }
            while (cursor_ < at) {
                // Eight bytes below 0x80 are eight characters: skip them at once.
                std::uint64_t word = 0;
                if (at - cursor_ >= sizeof word) {
                    std::memcpy(&word, text_.data() + cursor_, sizeof word);
                    if ((word & 0x8080808080808080ULL) == 0) {
                        cursor_ += sizeof word;
                        continue;
                    }
                }
                cursor_ += characterLength(text_, cursor_);
            }
            if (cursor_ == at) {
                return at;
            }
            from = at + 1;
        }
        return std::string_view::npos;
    }

    // A match ends where the next character starts.
    void restartAt(std::size_t offset) { cursor_ = offset; }

private:
    std::string_view text_;
    std::string_view pattern_;
    std::size_t cursor_ = 0;
};

} // namespace

int compareText(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    const int byBytes = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (byBytes != 0) {
        return byBytes < 0 ? -1 : 1;
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

Text joinTexts(std::initializer_list<std::string_view> parts) {
    std::size_t total = 0;
    for (auto part : parts) {
        total += part.size();
    }
    Text joined;
    joined.reserve(total);
    for (auto part : parts) {
        joined.append(part);
    }
    return joined;
}

int findText(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) {
        return text.empty() ? -1 : 1;
    }
    const std::size_t at = CharacterMatcher(text, pattern).next(0);
    return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

Text leftText(std::string_view text, int count) {
    if (count <= 0) {
        return {};
    }
    return Text(text.substr(0, static_cast<std::size_t>(count)));
}

Text replaceAll(std::string_view text, std::string_view pattern, std::string_view replacement) {
    if (text.empty() || pattern.empty()) {
        return Text(text);
    }
    Text result;
    result.reserve(text.size());
    CharacterMatcher matcher(text, pattern);
    std::size_t copied = 0;
    for (std::size_t at = matcher.next(0); at != std::string_view::npos;
         at = matcher.next(copied)) {
        result.append(text.substr(copied, at - copied)).append(replacement);
        copied = at + pattern.size();
        matcher.restartAt(copied);
    }
    result.append(text.substr(copied));
    return result;
}

TextArray splitText(std::string_view text, std::string_view separator) {
    TextArray pieces;
    if (text.empty()) {
        return pieces;
    }
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    CharacterMatcher matcher(text, separator);
    std::size_t pieceStart = 0;
    for (std::size_t at = matcher.next(0); at != std::string_view::npos;
         at = matcher.next(pieceStart)) {
        pieces.emplace_back(text.substr(pieceStart, at - pieceStart));
        pieceStart = at + separator.size();
        matcher.restartAt(pieceStart);
    }
    if (pieceStart < text.size()) {
        pieces.emplace_back(text.substr(pieceStart));
    }
    return pieces;
}

bool isLeadByteAt(std::string_view text, int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= text.size()) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(text[static_cast<std::size_t>(position)]);
    return byte >= 0x81 && byte <= 0xFE;
}

} // namespace dedidore
