// The favourites import on any bytes: a file is either refused with a reason
// and no records, or read to records that each hold a text and a name when
// their text has a tag; written out in the program's own layout, those
// records read back the same.
#include <string>

#include "checks.h"
#include "fuzz_input.h"
#include "history/favourites_json.h"

namespace dedidore::fuzz {

std::string checkFavourites(std::string_view data) {
    constexpr HistoryTime kNow = 1'765'665'000;
    const FavouritesReading reading = readFavouritesJson(data, kNow);
    if (!reading.error.empty()) {
        return reading.records.empty() ? "" : "refused, yet records were given";
    }
    if (reading.records.empty()) {
        return "read, yet no records";
    }
    for (const FavouriteRecord& record : reading.records) {
        if (record.text.empty()) {
            return "a record without a text";
        }
        if (record.name.empty() && !proposedFavouriteName(record.text).empty()) {
            return "a record without a name: " + quoted(record.text);
        }
    }
    const FavouritesReading again = readFavouritesJson(writeFavouritesJson(reading.records), 0);
    if (!again.error.empty()) {
        return "its own export refused";
    }
    if (again.records != reading.records) {
        return "its own export read back differently";
    }
    return "";
}

} // namespace dedidore::fuzz
