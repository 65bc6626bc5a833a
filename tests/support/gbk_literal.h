#pragma once

#include <string>
#include <string_view>

namespace dedidore::test {

// Tests are written in UTF-8; the program's texts are GBK.
std::string gbk(std::string_view utf8);
std::string gbk(std::u8string_view utf8);

// Why the platform's texts cannot carry characters outside GBK, or nullptr
// when they can. Only Wine gives a reason: it has no code page 54936, so GBK
// stands in for GB18030 there. Windows always has it, so a GB18030 test that
// fails on Windows is a fault and must not be skipped.
const char* gb18030Missing();

} // namespace dedidore::test
