/*
 * Rewrites batch-entry text by repeated replaceAll passes: separators become the stored item and
 * list separators, and line breaks become list separators.
 */
#include "store/batch_entry.h"

#include "store/english_part.h"

namespace dedidore {

namespace {

constexpr char kCrLf[] = "\r\n";

} // namespace

Text previewText(std::string_view input, std::string_view chineseEnglishSeparator,
                 std::string_view parameterSeparator, bool splitByLines) {
    const Text text = replaceAll(input, chineseEnglishSeparator, kItemSeparator);
    return replaceAll(text, splitByLines ? std::string_view(kCrLf) : parameterSeparator,
                      kListSeparator);
}

Text storedEntries(std::string_view preview) {
    // Order matters: replacing a lone CR before CR LF would turn each CR LF into two entries.
    return replaceAll(replaceAll(replaceAll(preview, kCrLf, "\n"), "\r", "\n"), "\n",
                      kListSeparator);
}

} // namespace dedidore
