#include "exchange/file_text.h"

#include <cstring>

#include "exchange/exchange_messages.h"
#include "text/encoding.h"

namespace dedidore {

FileText decodeFileText(std::string_view bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    FileText text;
    const bool bom = bytes.substr(0, kBom.size()) == kBom;
    if (bom) {
        bytes.remove_prefix(kBom.size());
    }
    // A zero byte is in no text file of any tool; UTF-16 and pictures have many.
    if (std::memchr(bytes.data(), 0, bytes.size()) != nullptr) {
        text.error = kNotTextMessage;
        return text;
    }
    if (isUtf8(bytes)) {
        text.utf8 = std::string(bytes);
        return text;
    }
    if (!bom) {
        if (std::optional<std::string> utf8 = gbkToUtf8Exact(bytes)) {
            text.utf8 = std::move(*utf8);
            return text;
        }
    }
    text.error = kNotTextMessage;
    return text;
}

Text gbkOf(std::string_view utf8) {
    // Every code point has a GB18030 sequence, so the exact conversion of
    // valid UTF-8 does not fail; the display one stands in should it.
    if (std::optional<std::string> gbk = utf8ToGbkExact(utf8)) {
        return std::move(*gbk);
    }
    return utf8ToGbk(utf8);
}

std::string utf8Of(std::string_view gbk) {
    if (std::optional<std::string> utf8 = gbkToUtf8Exact(gbk)) {
        return std::move(*utf8);
    }
    return gbkToUtf8(gbk);
}

} // namespace dedidore
