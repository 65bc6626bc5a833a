// Windows names are UTF-16; these turn byte texts into them and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dedidore::platform {

// CP_UTF8.
inline constexpr unsigned kUtf8CodePage = 65001;

// The code page that GBK texts are converted with: GB18030 (54936), which is
// byte-identical to GBK on GBK text and carries every other character too;
// GBK itself (936) where GB18030 is missing, as under Wine.
unsigned gbkCodePage();

// Exact conversions: nullopt when a sequence does not convert.
std::optional<std::wstring> toWide(unsigned codePage, std::string_view bytes);
std::optional<std::string> fromWide(unsigned codePage, std::wstring_view wide);

// A GBK path as Windows names it.
std::optional<std::wstring> wideName(std::string_view gbkPath);

// A GBK path as the file functions take it: made absolute the way Windows
// would (current folder, "." and "..", "/" as "\") and then given the
// \\?\ prefix, so a path past MAX_PATH (260) works as well as a short one.
// A device name (\\.\CON) and the empty path stay as they are.
std::optional<std::wstring> widePath(std::string_view gbkPath);

// UTF-8 for display: a lone surrogate, which a file name may hold, becomes U+FFFD.
std::string utf8ForDisplay(std::wstring_view wide);

} // namespace dedidore::platform
