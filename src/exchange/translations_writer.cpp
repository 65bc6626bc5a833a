// Translation lists (tag,中文) without a header, as such lists are kept: a
// header would be taken for a tag. Items without an English side have
// nothing to translate and are left out, as are repeats.
#include <unordered_set>

#include "exchange/file_text.h"
#include "exchange/format_writers.h"
#include "store/english_part.h"

namespace dedidore {

namespace {

void appendField(std::string& out, std::string_view gbk) {
    const std::string utf8 = utf8Of(gbk);
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char c : utf8) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

} // namespace

std::string writeTranslations(const TagCollection& categories) {
    std::string out;
    std::unordered_set<Text> written;
    for (const CollectedCategory& category : categories) {
        for (const Text& item : category.items) {
            const TagParts parts = tagParts(item);
            if (parts.english.empty() || !written.insert(parts.english).second) {
                continue;
            }
            appendField(out, parts.english);
            out += ',';
            appendField(out, parts.chinese);
            out += '\n';
        }
    }
    return out;
}

} // namespace dedidore
