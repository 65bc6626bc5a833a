// Translation lists (tag,中文) without a header, as such lists are kept: a
// header would be taken for a tag. Items without an English side have
// nothing to translate and are left out, as are repeats.
#include <unordered_set>

#include "exchange/csv_reader.h"
#include "exchange/file_text.h"
#include "exchange/format_writers.h"
#include "store/english_part.h"

namespace dedidore {

std::string writeTranslations(const TagCollection& categories) {
    std::string out;
    std::unordered_set<Text> written;
    for (const CollectedCategory& category : categories) {
        for (const Text& item : category.items) {
            const TagParts parts = tagParts(item);
            if (parts.english.empty() || !written.insert(parts.english).second) {
                continue;
            }
            appendCsvField(out, parts.english);
            out += ',';
            appendCsvField(out, parts.chinese);
            out += '\n';
        }
    }
    return out;
}

} // namespace dedidore
