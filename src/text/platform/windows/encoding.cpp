// GB18030 <-> UTF-8 through UTF-16 with the Windows conversion functions.
// Where GB18030 is missing (Wine) GBK stands in: it converts every GBK text,
// only the four-byte GB18030 characters are lost.
#include <algorithm>

#include "text/platform/platform.h"
#include "text/platform/windows/wide_text.h"

namespace dedidore::platform {

namespace {

unsigned byteAt(std::string_view text, std::size_t offset) {
    return static_cast<unsigned char>(text[offset]);
}

// Length of the sequence a GB18030 character would take from offset.
std::size_t gb18030Length(std::string_view text, std::size_t offset) {
    const unsigned lead = byteAt(text, offset);
    if (lead < 0x81 || lead > 0xFE) {
        return 1;
    }
    if (offset + 1 < text.size() && byteAt(text, offset + 1) >= 0x30 &&
        byteAt(text, offset + 1) <= 0x39) {
        return 4;
    }
    return 2;
}

// Length of the sequence a UTF-8 character would take from offset.
std::size_t utf8Length(std::string_view text, std::size_t offset) {
    const unsigned lead = byteAt(text, offset);
    if (lead >= 0xF0 && lead <= 0xF7) {
        return 4;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xC0 && lead <= 0xDF) {
        return 2;
    }
    return 1;
}

std::optional<std::string> convertExact(std::string_view input, unsigned from, unsigned to) {
    const auto wide = toWide(from, input);
    if (!wide) {
        return std::nullopt;
    }
    return fromWide(to, *wide);
}

// The whole input at once, or, when some sequence does not convert, one
// character at a time the way iconv goes on: the replacement for the first
// byte of a sequence that does not convert, then on from the next byte.
std::optional<std::string>
convert(std::string_view input, std::string_view replacement, unsigned from, unsigned to,
        std::size_t (*characterLengthAt)(std::string_view, std::size_t)) {
    if (auto whole = convertExact(input, from, to)) {
        return whole;
    }
    if (replacement.empty()) {
        return std::nullopt;
    }
    std::string output;
    std::size_t offset = 0;
    while (offset < input.size()) {
        const std::size_t length =
            std::min(characterLengthAt(input, offset), input.size() - offset);
        if (auto piece = convertExact(input.substr(offset, length), from, to)) {
            output.append(*piece);
            offset += length;
        } else {
            output.append(replacement);
            offset += 1;
        }
    }
    return output;
}

} // namespace

std::optional<std::string> gb18030ToUtf8(std::string_view input, std::string_view replacement) {
    return convert(input, replacement, gbkCodePage(), kUtf8CodePage, gb18030Length);
}

std::optional<std::string> utf8ToGb18030(std::string_view input, std::string_view replacement) {
    return convert(input, replacement, kUtf8CodePage, gbkCodePage(), utf8Length);
}

} // namespace dedidore::platform
