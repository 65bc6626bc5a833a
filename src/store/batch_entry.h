// The rules of batch entry: pasted or typed text rewritten into the stored
// list form. Which names can be stored is the one name check's (name_check.h).
#pragma once

#include <string_view>

#include "text/text.h"

namespace dedidore {

// The two kinds of entry the batch window serves (GBK).
inline constexpr char kCategoryEntry[] = "\xB7\xD6\xC0\xE0"; // 分类
inline constexpr char kTagEntry[] = "tag";

// The preview of input: the Chinese-English separator becomes "，" first,
// then CR LF (when split by lines) or the parameter separator becomes "；".
Text previewText(std::string_view input, std::string_view chineseEnglishSeparator,
                 std::string_view parameterSeparator, bool splitByLines);

// The preview as one profile value: CR LF, a lone LF and a lone CR each
// become one "；", so every line stays an entry.
Text storedEntries(std::string_view preview);

} // namespace dedidore
