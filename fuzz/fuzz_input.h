// How a fuzzer's bytes are cut into the arguments of one call: fields end at
// a zero byte, which no text of the program can hold, so seed files are
// plain readable text and mutations keep the fields apart.
#pragma once

#include <cstddef>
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

} // namespace dedidore::fuzz
