#include "search/text_scan.h"

#include <algorithm>
#include <cstring>

namespace dedidore {

namespace {

bool isHigh(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The first occurrence of needle at or after from; npos when there is none.
std::size_t findBytes(std::string_view haystack, std::size_t from, std::string_view needle) {
#ifdef __GLIBC__
    // glibc's memmem skips through long haystacks far faster than a
    // first-byte scan when the first byte is common.
    const void* hit =
        ::memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return hit == nullptr
               ? std::string_view::npos
               : static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
#else
    return haystack.find(needle, from);
#endif
}

// Where a match found at pos stands: whether pos starts a character, and
// where the character before it starts. known is a character start before
// pos; the walk goes back only to it, or to a byte below 0x80 (after which a
// character always starts), so the walks of one scan take linear time.
struct Standing {
    bool aligned;
    std::size_t previous;
};
Standing standingOf(std::string_view buffer, std::size_t known, std::size_t pos) {
    std::size_t start = pos;
    while (start > known && isHigh(buffer[start - 1])) {
        --start;
    }
    if (start == pos) {
        --start; // the byte before pos may be the second byte of a character
        while (start > known && isHigh(buffer[start - 1])) {
            --start;
        }
    }
    std::size_t previous = start;
    std::size_t at = start;
    while (at < pos) {
        previous = at;
        // A byte 0x80-0xFF that ends its text (a zero byte follows) is one
        // character, as the last byte of a text is.
        at += (isHigh(buffer[at]) && buffer[at + 1] != '\0') ? 2 : 1;
    }
    return {at == pos, previous};
}

// The place of a match of length bytes at pos, which starts a character, in a
// buffer of texts that each stand between zero bytes; previous is the start of
// the character before it.
MatchPlace placeAt(std::string_view buffer, std::size_t pos, std::size_t length,
                   std::size_t previous) {
    if (buffer[pos - 1] == '\0') {
        return buffer[pos + length] == '\0' ? MatchPlace::Whole : MatchPlace::Prefix;
    }
    // A word starts after a blank or punctuation (ASCII, or full-width: GBK
    // rows A1-A9), and where Latin letters or digits meet Chinese characters.
    const bool currentTwoByte = isHigh(buffer[pos]) && buffer[pos + 1] != '\0';
    bool wordStart = false;
    if (pos - previous == 2) {
        const auto lead = static_cast<unsigned char>(buffer[previous]);
        wordStart = (lead >= 0xA1 && lead <= 0xA9) || !currentTwoByte;
    } else {
        wordStart = !isAsciiAlnum(buffer[previous]) || currentTwoByte;
    }
    return wordStart ? MatchPlace::WordStart : MatchPlace::Anywhere;
}

// The last n from `from` on with starts[n] <= pos; starts[from] <= pos holds.
// Hits come in order, so the search gallops forward from the last one.
std::size_t itemAt(const std::vector<std::uint32_t>& starts, std::size_t from, std::size_t pos) {
    const std::size_t items = starts.size() - 1;
    std::size_t step = 1;
    while (from + step < items && starts[from + step] <= pos) {
        from += step;
        step *= 2;
    }
    const auto end = starts.begin() + static_cast<std::ptrdiff_t>(std::min(from + step, items));
    return static_cast<std::size_t>(
        std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(from), end, pos) -
        starts.begin() - 1);
}

} // namespace

void scanTexts(std::string_view buffer, const std::vector<std::uint32_t>& starts,
               std::string_view query, std::uint8_t firstRank, std::uint8_t placeStep,
               std::vector<std::uint8_t>& ranks) {
    std::size_t item = 0;
    std::size_t known = 0; // buffer[0] is a zero byte, a character of its own
    std::size_t from = 1;
    std::size_t textEnd = 0; // the zero byte after the text of the last hit
    std::size_t budget = 0;
    while (from < buffer.size()) {
        const std::size_t pos = findBytes(buffer, from, query);
        if (pos == std::string_view::npos) {
            return;
        }
        // Each hit costs a search of the query's length, and a query such as
        // "aaaa" stands at every byte of a text of a's: the hits looked at in
        // one text are bounded so a scan stays linear in the texts' length.
        // Short queries (64 bytes or less) are never cut short, nor are
        // longer ones before they have overlapped themselves 64 times over.
        if (pos >= textEnd) {
            textEnd = buffer.find('\0', pos);
            budget = 64 + 64 * (textEnd - pos) / std::max<std::size_t>(query.size(), 64);
        }
        if (budget == 0) {
            from = textEnd + 1;
            continue;
        }
        --budget;
        const Standing standing = standingOf(buffer, known, pos);
        known = standing.previous;
        if (!standing.aligned) {
            from = pos + 1;
            continue;
        }
        item = itemAt(starts, item, pos);
        if (ranks[item] <= firstRank) {
            from = starts[item + 1]; // found as well as this buffer can find it
            continue;
        }
        const MatchPlace place = placeAt(buffer, pos, query.size(), standing.previous);
        const auto rank =
            static_cast<std::uint8_t>(firstRank + static_cast<std::uint8_t>(place) * placeStep);
        ranks[item] = std::min(ranks[item], rank);
        if (ranks[item] == firstRank) {
            from = starts[item + 1];
        } else if (ranks[item] ==
                   firstRank + static_cast<std::uint8_t>(MatchPlace::Anywhere) * placeStep) {
            from = pos + 1; // a word start may follow in the same text
        } else {
            // Only the start of the item's next text can do better.
            from = buffer.find('\0', pos + query.size()) + 1;
        }
    }
}

} // namespace dedidore
