#pragma once

#include <string>
#include <string_view>

namespace dedidore::test {

// Tests are written in UTF-8; the program's texts are GBK.
std::string gbk(std::string_view utf8);
std::string gbk(std::u8string_view utf8);

} // namespace dedidore::test
