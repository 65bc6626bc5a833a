// How a fuzzer's bytes are cut into the arguments of one call: fields end at
// a zero byte, which no text of the program can hold, so seed files are
// plain readable text and mutations keep the fields apart.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dedidore::fuzz {

// count fields; the last takes all that is left, zero bytes included.
// Fields that the data does not reach are empty.
inline std::vector<std::string_view> splitFields(std::string_view data, std::size_t count) {
    std::vector<std::string_view> fields;
    while (fields.size() + 1 < count) {
        const std::size_t end = data.find('\0');
        if (end == std::string_view::npos) {
            break;
        }
        fields.push_back(data.substr(0, end));
        data.remove_prefix(end + 1);
    }
    fields.push_back(data);
    fields.resize(count);
    return fields;
}

// The text for a failure message: printable ASCII as it is, every other
// byte as \xHH, so GBK bytes and cut characters show exactly.
inline std::string quoted(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
    }
    return out + "\"";
}

} // namespace dedidore::fuzz
