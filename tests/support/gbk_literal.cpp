#include "support/gbk_literal.h"

#include <stdexcept>

#include "text/encoding.h"

namespace dedidore::test {

std::string gbk(std::string_view utf8) {
    auto converted = utf8ToGbkExact(utf8);
    if (!converted) {
        throw std::invalid_argument("not convertible to GBK");
    }
    return *converted;
}

std::string gbk(std::u8string_view utf8) {
    return gbk(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

} // namespace dedidore::test
