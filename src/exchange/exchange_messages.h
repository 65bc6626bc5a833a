// What a reading of a collection file tells the user (GBK).
#pragma once

#include <cstddef>
#include <string_view>

#include "text/text.h"

namespace dedidore {

extern const char kNotTextMessage[];
extern const char kTooLargeMessage[];
extern const char kNothingToImportMessage[];
extern const char kStoppedMessage[];

// Errors naming the line they were met on ("第 N 行：…"; no prefix for 0).
Text unclosedQuoteMessage(std::size_t line);
Text yamlErrorMessage(std::size_t line);
Text jsonErrorMessage(std::size_t line);
Text tooDeepMessage(std::size_t line, std::size_t depth);
Text keyNotTextMessage(std::size_t line);
Text keywordGroupsLayoutMessage(std::size_t line);
// A warning: the key appears twice in one map; both are imported.
Text duplicateKeyMessage(std::size_t line, std::string_view key);

// Why entries were skipped.
extern const char kEmptyNameReason[];
extern const char kUnstorableNameReason[];
extern const char kUnstorableCategoryReason[];
extern const char kDuplicateItemReason[];
extern const char kMalformedRowReason[];

} // namespace dedidore
