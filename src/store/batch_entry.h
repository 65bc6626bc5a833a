// The rules of batch entry: pasted or typed text rewritten into the stored
// list form, and the names that cannot be stored as keys.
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

// A name that cannot be a profile key although it is one (see isWritableKey):
// it would read as a section header or a comment, split at its "=", or
// swallow the "=" after it. A name that is empty as a key (blank or control
// bytes only) is not such a name: it only ever stands inside a list value.
bool isUnholdableKey(std::string_view name);

// The entries of a "；" list that are unholdable keys. Categories are keys of
// their tag lists and tag items keys of their remarks.
TextArray unholdableKeys(std::string_view entries);

} // namespace dedidore
