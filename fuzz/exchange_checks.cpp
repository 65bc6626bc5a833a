// The collection import on any bytes: a file is refused with a reason and
// nothing read, or read to categories whose names and items can all be
// stored; written out as Dedidore's own CSV, they read back the same.
#include <string>

#include "checks.h"
#include "exchange/tag_exchange.h"
#include "fuzz_input.h"
#include "store/name_check.h"

namespace dedidore::fuzz {

std::string checkExchange(std::string_view data) {
    // The first byte picks the file's extension, so every layout is reached.
    static constexpr const char* kNames[] = {"x.csv", "x.txt", "x.yaml", "x.json", "x.tsv", "x"};
    const std::string_view name =
        data.empty() ? "x" : kNames[static_cast<unsigned char>(data[0]) % 6];
    if (!data.empty()) {
        data.remove_prefix(1);
    }
    const CollectionReading reading = readCollection(data, name);
    if (!reading.error.empty()) {
        return reading.categories.empty() && reading.tags == 0
                   ? ""
                   : "refused, yet categories were given";
    }
    if (reading.categories.empty()) {
        return "read, yet no categories";
    }
    std::size_t tags = 0;
    for (const CollectedCategory& category : reading.categories) {
        const EditOutcome check = checkName(category.name, NameKind::Category);
        if (check != EditOutcome::Done) {
            return "a category that cannot be stored: " + quoted(category.name);
        }
        for (const Text& item : category.items) {
            const EditOutcome itemCheck = checkName(item, NameKind::Tag);
            if (itemCheck != EditOutcome::Done && itemCheck != EditOutcome::ItemHasTwoCommas) {
                return "an item that cannot be stored: " + quoted(item);
            }
        }
        tags += category.items.size();
    }
    if (tags != reading.tags) {
        return "the tags counted wrongly";
    }
    const CollectionReading again =
        readCollection(writeCollection(reading.categories, CollectionFormat::DedidoreCsv), "x.csv");
    if (!again.error.empty()) {
        return "its own export refused";
    }
    if (again.categories != reading.categories) {
        return "its own export read back differently";
    }
    return "";
}

} // namespace dedidore::fuzz
