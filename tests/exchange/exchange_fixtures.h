// Small fixtures for the exchange tests, written in UTF-8 as the files are.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "exchange/tag_exchange.h"
#include "support/gbk_literal.h"

namespace dedidore::test {

// Copies the char8_t units byte for byte without any conversion, so the result holds the same
// UTF-8 bytes.
inline std::string utf8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

inline CollectedCategory
category(std::u8string_view name, std::initializer_list<std::u8string_view> items,
         std::initializer_list<std::pair<std::u8string_view, std::u8string_view>> remarks = {}) {
    // Name, items and remarks all go through gbk, so the expected category compares equal to what
    // readCollection produces.
    CollectedCategory result{gbk(name), {}, {}};
    for (std::u8string_view item : items) {
        result.items.push_back(gbk(item));
    }
    for (const auto& [item, remark] : remarks) {
        result.remarks.emplace_back(gbk(item), gbk(remark));
    }
    return result;
}

inline CollectionReading readFile(std::u8string_view file, std::u8string_view name,
                                  const ReadingControl& control = {}) {
    // The file goes in as raw UTF-8 bytes and the name as GBK, as readCollection takes them.
    return readCollection(utf8(file), gbk(name), control);
}

} // namespace dedidore::test
