#include "search/match.h"

#include <array>

namespace dedidore {

namespace {

// What each byte below 0x80 folds to.
constexpr auto kFolded = [] {
    std::array<char, 0x80> table{};
    for (int c = 0; c < 0x80; ++c) {
        table[static_cast<std::size_t>(c)] = static_cast<char>(c);
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        table[static_cast<std::size_t>(c)] = static_cast<char>(c - 'A' + 'a');
    }
    table['_'] = ' ';
    table[0] = '\x01';
    return table;
}();

} // namespace

void appendFolded(std::string_view text, std::string& out) {
    const std::size_t start = out.size();
    out.append(text);
    auto* bytes = reinterpret_cast<unsigned char*>(out.data() + start);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (bytes[i] < 0x80) {
            bytes[i] = static_cast<unsigned char>(kFolded[bytes[i]]);
        } else if (++i < text.size() && bytes[i] == 0) {
            // A two-byte character is kept whole, but a zero byte (no
            // second byte of GBK, only of damaged text) must not end a text.
            bytes[i] = 0x01;
        }
    }
}

Text folded(std::string_view text) {
    Text out;
    appendFolded(text, out);
    return out;
}

bool isBlankQuery(std::string_view foldedQuery) {
    return foldedQuery.find_first_not_of(' ') == std::string_view::npos;
}

} // namespace dedidore
