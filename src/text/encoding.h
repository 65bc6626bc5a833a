// The one place where GBK texts meet other encodings: the file system's names
// and, through UTF-8, the toolkit's strings. File names are UTF-8 here on
// every platform; on Windows the platform code takes them on to UTF-16.
// GB18030 is used because it is byte-identical to GBK on GBK text and can
// still carry every character a user types or a file name holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dedidore {

// Exact conversions: nullopt when a byte sequence has no counterpart.
std::optional<std::string> gbkToUtf8Exact(std::string_view gbk);
std::optional<std::string> utf8ToGbkExact(std::string_view utf8);
// The same, appended to out; false, and out as it was, when it does not convert.
bool appendUtf8AsGbk(std::string_view utf8, std::string& out);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF), as the exact conversion takes them.
bool isUtf8(std::string_view text);

// Display conversions: a byte that does not convert becomes U+FFFD ("?" in GBK);
// a lone 0x80 is the euro sign, as code page 936 shows it.
std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);

// A GBK path as the file system names it, and an enumerated name as a GBK text.
std::optional<std::string> fileSystemName(std::string_view gbkPath);
std::optional<std::string> textFromFileSystemName(std::string_view name);

} // namespace dedidore
