/*
 * Text helpers the layout readers share: toText converts parsed UTF-8 to the program's GBK Text,
 * trimmed cuts ASCII white space from both ends of a view, addField appends a named field, and
 * appendUtf8 encodes one code point.
 */
#include "pictures/reader_texts.h"

#include <algorithm>

#include "text/encoding.h"

namespace dedidore::pictures {

Text toText(std::string_view utf8) {
    Text text = utf8ToGbk(utf8);
    std::erase(text, '\0');
    return text;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

void addField(GenerationParameters& parameters, std::string_view key, std::string_view value) {
    // The key is converted before the test, so a key that is empty only once converted, such as
    // one of nothing but zero characters, adds no field.
    if (Text name = toText(key); !name.empty()) {
        parameters.fields.emplace_back(std::move(name), toText(value));
    }
}

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // Code points below 0x10000 take three bytes: U+4E2D gives E4 B8 AD.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace dedidore::pictures
