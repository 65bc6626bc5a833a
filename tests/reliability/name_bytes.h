// Names made of every byte the program can carry into a file name: each
// ASCII byte but "/" and the zero byte, every GBK character, and GB18030
// characters that GBK lacks. All are GBK texts, as the program holds names.
#pragma once

#include <string>
#include <vector>

namespace dedidore::test {

// Each of 0x01-0x7F except "/" between two letters, so that no name begins
// or ends with a blank.
std::vector<std::string> asciiByteNames();

// Every two-byte GBK character, a few dozen to a name (a file name holds at
// most 255 bytes of UTF-8), optionally without the list separator "；".
std::vector<std::string> gbkCharacterNames(bool withListSeparator);

// Characters of GB18030 beyond GBK: four-byte sequences such as emoji and
// rare ideographs.
std::vector<std::string> beyondGbkNames();

// Whether every byte 0x01-0xFE except "/" occurs in one of names.
bool coversEveryByte(const std::vector<std::string>& names);

} // namespace dedidore::test
