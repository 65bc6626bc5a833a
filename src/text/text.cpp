#include "text/text.h"

#include <cstring>

namespace dedidore {

namespace {

bool matchesAt(std::string_view text, std::size_t offset, std::string_view pattern) {
    return std::memcmp(text.data() + offset, pattern.data(), pattern.size()) == 0;
}

bool isHighByte(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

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
    const char first = pattern.front();
    std::size_t pos = 0;
    while (text.size() - pos >= pattern.size()) {
        if (text[pos] == first && matchesAt(text, pos, pattern)) {
            return static_cast<int>(pos) + 1;
        }
        if (isHighByte(text[pos])) {
            if (pos + 1 == text.size()) {
                break;
            }
            pos += 2;
        } else {
            pos += 1;
        }
    }
    return -1;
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
    // The text between matches is copied in one piece, not character by
    // character: a pasted text of many megabytes is rewritten at every key.
    const char first = pattern.front();
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (pos < text.size() && text.size() - pos >= pattern.size()) {
        if (text[pos] == first && matchesAt(text, pos, pattern)) {
            result.append(text.substr(copied, pos - copied)).append(replacement);
            pos += pattern.size();
            copied = pos;
        } else {
            pos += characterLength(text, pos);
        }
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
    std::size_t pieceStart = 0;
    std::size_t pos = 0;
    while (pos < text.size() && text.size() - pos >= separator.size()) {
        if (matchesAt(text, pos, separator)) {
            pieces.emplace_back(text.substr(pieceStart, pos - pieceStart));
            pos += separator.size();
            pieceStart = pos;
        } else if (isHighByte(text[pos])) {
            if (pos + 1 == text.size()) {
                break;
            }
            pos += 2;
        } else {
            pos += 1;
        }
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
