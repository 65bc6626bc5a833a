// Wildcard files: one prompt per line, "#" starting a comment line.
#include "exchange/format_readers.h"

namespace dedidore {

// Each pass takes one line, trims it, drops blank and "#" lines and adds the rest to the one
// category named by title.
void readWildcards(std::string_view text, std::string_view title, CollectionBuilder& builder) {
    const std::size_t category = builder.category(title, 0);
    // Every line is counted, blank and comment lines too, so the number passed with an item is its
    // 1-based line in the file.
    std::size_t line = 0;
    while (!text.empty()) {
        ++line;
        const std::size_t end = text.find('\n');
        std::string_view prompt = text.substr(0, end);
        // With no newline left, the whole remainder is this line and the loop ends after it.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!prompt.empty() && (prompt.front() == ' ' || prompt.front() == '\t')) {
            prompt.remove_prefix(1);
        }
        // A trailing "\r" is trimmed with the blanks, so CRLF files give the same prompts as LF
        // files.
        while (!prompt.empty() &&
               (prompt.back() == ' ' || prompt.back() == '\t' || prompt.back() == '\r')) {
            prompt.remove_suffix(1);
        }
        if (prompt.empty() || prompt.front() == '#') {
            continue;
        }
        // The stop is checked only before an item is added.
        if (builder.stopped()) {
            return;
        }
        builder.addItem(category, prompt, line);
    }
}

} // namespace dedidore
