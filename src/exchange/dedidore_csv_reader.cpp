// Dedidore's own CSV: the item exactly as stored in 条目, its remark in 备注;
// a row with an empty 条目 is a category, so empty categories come back too.
// The first two columns are for other tools and are not read back.
#include "exchange/csv_reader.h"
#include "exchange/exchange_messages.h"
#include "exchange/format_readers.h"

namespace dedidore {

void readDedidoreCsv(std::string_view text, CollectionBuilder& builder, Text& error) {
    CsvReader reader(text);
    std::vector<std::string> fields;
    reader.next(fields); // the header
    while (reader.next(fields)) {
        if (builder.stopped()) {
            return;
        }
        if (fields.size() == 1 && fields[0].empty()) {
            continue;
        }
        if (fields.size() < 4) {
            builder.skip(kMalformedRowReason, reader.line());
            continue;
        }
        const std::size_t category = builder.category(fields[2], reader.line());
        if (!fields[3].empty()) {
            builder.addStoredItem(category, fields[3],
                                  fields.size() > 4 ? std::string_view(fields[4]) : "",
                                  reader.line());
        }
    }
    if (reader.failed()) {
        error = unclosedQuoteMessage(reader.errorLine());
    }
}

} // namespace dedidore
