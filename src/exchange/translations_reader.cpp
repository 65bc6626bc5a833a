// Translation lists (tag,中文): one category named after the file, each tag
// turned into prompt text by the rule for Danbooru-style names.
#include "exchange/csv_reader.h"
#include "exchange/exchange_messages.h"
#include "exchange/format_readers.h"
#include "store/danbooru_name.h"

namespace dedidore {

namespace {

// Folds only ASCII capitals, so "Tag" and "PROMPT" match. Bytes of 0x80 and above stay as they
// are.
bool isHeaderWord(std::string_view field) {
    Text lower(field);
    for (char& c : lower) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower == "tag" || lower == "name" || lower == "english" || lower == "prompt";
}

} // namespace

void readTranslations(std::string_view text, std::string_view title, CollectionBuilder& builder,
                      const ReadingControl& control, Text& error) {
    CsvReader reader(text, guessDelimiter(text));
    // The one category, named by the title, is made before any row is read.
    const std::size_t category = builder.category(title, 0);
    std::vector<std::string> fields;
    bool first = true;
    std::size_t rows = 0;
    while (reader.next(fields)) {
        if (builder.stopped()) {
            return;
        }
        // Progress is given every 4096 rows, as the share of the text consumed.
        if (control.progress && ++rows % 4096 == 0) {
            control.progress(static_cast<double>(reader.position()) /
                             static_cast<double>(text.size()));
        }
        // Only the first row may be a header.
        const bool header = first && isHeaderWord(fields[0]);
        first = false;
        // A blank line comes back as one empty field.
        if (header || (fields.size() == 1 && fields[0].empty())) {
            continue;
        }
        // A row without a second column has an empty Chinese side, and columns past the second are
        // ignored.
        builder.addTag(category, promptTextOfDanbooruName(fields[0]),
                       fields.size() > 1 ? std::string_view(fields[1]) : std::string_view(),
                       reader.line());
    }
    // Rows before the unclosed quote were already added; readCollection discards them when it sees
    // the error.
    if (reader.failed()) {
        error = unclosedQuoteMessage(reader.errorLine());
    }
}

} // namespace dedidore
