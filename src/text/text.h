// The byte-string rules every procedure is written with. Texts are GBK bytes;
// positions are 1-based byte positions and -1 means "not found".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dedidore {

using Text = std::string;
using TextArray = std::vector<Text>;

// -1, 0 or 1 by unsigned byte order; a prefix is smaller than the longer text.
int compareText(std::string_view a, std::string_view b);

Text joinTexts(std::initializer_list<std::string_view> parts);
template <typename... Parts> Text joinTexts(const Parts&... parts) {
    return joinTexts({std::string_view(parts)...});
}

// Leftmost match under two-byte character stepping, or -1.
int findText(std::string_view text, std::string_view pattern);

// The first count bytes (bytes, not characters).
Text leftText(std::string_view text, int count);

Text replaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);

// Pieces between separators; empty pieces are kept except a trailing one.
TextArray splitText(std::string_view text, std::string_view separator);

// True when the byte at position (from 0) is a GBK lead byte 0x81-0xFE.
bool isLeadByteAt(std::string_view text, int position);

// Byte length of the character starting at offset (from 0): a byte 0x80-0xFF
// takes the next byte with it.
inline std::size_t characterLength(std::string_view text, std::size_t offset) {
    const auto byte = static_cast<unsigned char>(text[offset]);
    return (byte >= 0x80 && offset + 1 < text.size()) ? 2 : 1;
}

} // namespace dedidore
