#include "text/encoding.h"

#include "text/platform/platform.h"

namespace dedidore {

namespace {

constexpr char kUnicodeReplacement[] = "\xEF\xBF\xBD";

// Most names and captions are plain ASCII, which is the same in both encodings.
bool isAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> gbkToUtf8Exact(std::string_view gbk) {
    if (isAscii(gbk)) {
        return std::string(gbk);
    }
    return platform::gb18030ToUtf8(gbk, {});
}

std::optional<std::string> utf8ToGbkExact(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    return platform::utf8ToGb18030(utf8, {});
}

std::string gbkToUtf8(std::string_view gbk) {
    if (isAscii(gbk)) {
        return std::string(gbk);
    }
    return platform::gb18030ToUtf8(gbk, kUnicodeReplacement).value_or(std::string());
}

std::string utf8ToGbk(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    return platform::utf8ToGb18030(utf8, "?").value_or(std::string());
}

std::optional<std::string> fileSystemName(std::string_view gbkPath) {
    return gbkToUtf8Exact(gbkPath);
}

std::optional<std::string> textFromFileSystemName(std::string_view name) {
    return utf8ToGbkExact(name);
}

} // namespace dedidore
