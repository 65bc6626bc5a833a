// Dedidore's own CSV, RFC 4180 with CRLF and a byte order mark, so that
// spreadsheet programs open it as UTF-8.
#include "exchange/csv_reader.h"
#include "exchange/file_text.h"
#include "exchange/format_readers.h"
#include "exchange/format_writers.h"
#include "store/english_part.h"

namespace dedidore {

namespace {

// Columns follow the header: english, 中文, category, item, remark, each turned from GBK into a
// UTF-8 field; CRLF ends the row.
void appendRow(std::string& out, std::string_view english, std::string_view chinese,
               std::string_view category, std::string_view item, std::string_view remark) {
    appendCsvField(out, english);
    out += ',';
    appendCsvField(out, chinese);
    out += ',';
    appendCsvField(out, category);
    out += ',';
    appendCsvField(out, item);
    out += ',';
    appendCsvField(out, remark);
    out += "\r\n";
}

} // namespace

std::string writeDedidoreCsv(const TagCollection& categories) {
    std::string out = "\xEF\xBB\xBF";
    out += kDedidoreCsvHeader;
    out += "\r\n";
    for (const CollectedCategory& category : categories) {
        // An empty category is one row with an empty item, which readDedidoreCsv reads back as a
        // category with nothing in it.
        if (category.items.empty()) {
            appendRow(out, {}, {}, category.name, {}, {});
            continue;
        }
        for (const Text& item : category.items) {
            std::string_view remark;
            // The first remark whose item matches is used; an item without one gets an empty
            // remark field.
            for (const auto& [remarked, text] : category.remarks) {
                if (remarked == item) {
                    remark = text;
                    break;
                }
            }
            // The first two columns hold the item split in two for other tools; the item column
            // keeps it whole, and only that is read back.
            const TagParts parts = tagParts(item);
            appendRow(out, parts.english, parts.chinese, category.name, item, remark);
        }
    }
    return out;
}

} // namespace dedidore
