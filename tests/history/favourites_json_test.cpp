// Favourites files: the program's own layout and the web UI prompt
// manager's, read to GBK records, and what is refused.
#include "history/favourites_json.h"

#include <gtest/gtest.h>

#include "history/history_messages.h"
#include "support/gbk_literal.h"

namespace dedidore {
namespace {

using test::gbk;

std::string utf8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

TEST(FavouritesJson, ReadsTheWebUiPromptManagersShapes) {
    const std::string file = utf8(u8R"([
        {"name": "人像", "prompt": "1girl, 长发", "time": 1765665000000},
        {"name": "tags", "tags": [{"value": "cat"}, {"value": "草地", "localValue": "grass"},
                                  {"nothing": 1}, {"value": ""}]},
        {"prompt": "a, b, c, d"},
        {"name": "empty", "prompt": ""},
        {"name": "number", "prompt": 12},
        "not an object",
        {"name": "group", "prompt": "x", "group": "组", "time": "soon"}
    ])");
    // 42 is the time given to entries with no numeric time, including "soon". A millisecond time
    // becomes seconds, 1765665000000 to 1765665000. The tags list joins each non-empty value with
    // ", ", preferring value over localValue. A missing name becomes the prompt's first three
    // tags. Entries with an empty or non-string prompt, or that are not objects, are dropped.
    // group fills the second field.
    const FavouritesReading reading = readFavouritesJson(file, 42);
    EXPECT_EQ(reading.error, "");
    const std::vector<FavouriteRecord> expected = {
        {gbk(u8"人像"), "", gbk(u8"1girl, 长发"), 1765665000},
        {"tags", "", gbk(u8"cat, 草地"), 42},
        {"a, b, c", "", "a, b, c, d", 42},
        {"group", gbk(u8"组"), "x", 42},
    };
    EXPECT_EQ(reading.records, expected);
}

TEST(FavouritesJson, OwnLayoutRoundTripsEveryText) {
    // Control characters, quotes, a backslash and GB18030 four-byte sequences must all survive a
    // write and read-back. Each record carries its own time, so the fallback of 1 is never used.
    const std::vector<FavouriteRecord> records = {
        {gbk(u8"人像"), gbk(u8"人物"), gbk(u8"1girl, 长发"), 1'800'000'000},
        {"ctl", "", "a\tb\nc\x01\"\\", 0},
        {"gb18030", "g", "\x81\x30\x81\x30\x95\x32\x82\x36", 253'402'300'799},
    };
    const std::string file = writeFavouritesJson(records);
    EXPECT_NE(file.find("\"format\": \"dedidore-favourites\""), std::string::npos);
    EXPECT_NE(file.find("\"time\": \"2027-01-15T08:00:00Z\""), std::string::npos);
    EXPECT_NE(file.find(utf8(u8"长发")), std::string::npos); // UTF-8, not escapes
    const FavouritesReading reading = readFavouritesJson(file, 1);
    EXPECT_EQ(reading.error, "");
    EXPECT_EQ(reading.records, records);
}

TEST(FavouritesJson, RefusesWhatIsNoFavouritesFile) {
    struct Case {
        std::string bytes;
        const char* error;
    };
    // Empty, cut-off, non-UTF-8 and 100-deep input count as not JSON. Valid JSON of the wrong
    // shape counts as the wrong layout: an object of another kind, an empty array, or an entry
    // with a name but no prompt. The own layout is also refused if its version differs, its
    // favourites are not an array or its format is not a string. One byte past the limit is too
    // large.
    const Case cases[] = {
        {"", kImportNotJsonMessage},
        {"[{\"name\": \"a\"", kImportNotJsonMessage},
        {"[\"\xFF\"]", kImportNotJsonMessage}, // no UTF-8
        {std::string(100, '[') + std::string(100, ']'), kImportNotJsonMessage},
        {"{\"a\": 1}", kImportWrongLayoutMessage},
        {"[]", kImportWrongLayoutMessage},
        {"[{\"name\": \"only a name\"}]", kImportWrongLayoutMessage},
        {"{\"format\": \"dedidore-favourites\", \"version\": 2, \"favourites\": []}",
         kImportWrongLayoutMessage},
        {"{\"format\": \"dedidore-favourites\", \"version\": 1, \"favourites\": {}}",
         kImportWrongLayoutMessage},
        {"{\"format\": 1, \"favourites\": []}", kImportWrongLayoutMessage},
        {std::string(kMaxImportBytes + 1, ' '), kImportTooLargeMessage},
    };
    for (const Case& c : cases) {
        const FavouritesReading reading = readFavouritesJson(c.bytes, 1);
        EXPECT_EQ(reading.error, c.error) << c.bytes.substr(0, 80);
        EXPECT_TRUE(reading.records.empty());
    }
}

TEST(FavouritesJson, RefusesTooManyEntries) {
    std::string file = "[";
    // Runs i from 0 to kMaxImportEntries inclusive, one entry past the limit. Empty objects alone
    // would be the wrong layout, so the too-many message shows the count is checked first.
    for (std::size_t i = 0; i <= kMaxImportEntries; ++i) {
        file += i == 0 ? "{}" : ",{}";
    }
    file += "]";
    EXPECT_EQ(readFavouritesJson(file, 1).error, kImportTooManyMessage);
}

TEST(FavouritesJson, ProposesTheFirstThreeTagsAsAName) {
    // The text is split on commas, each piece trimmed and empty pieces dropped, and at most three
    // are joined with ", ". Only commas give "".
    const std::pair<std::string, std::string> cases[] = {
        {"1girl, long hair, smile, outdoors", "1girl, long hair, smile"},
        {" a ,, b ,c", "a, b, c"},
        {"solo", "solo"},
        {",,", ""},
    };
    for (const auto& [text, name] : cases) {
        EXPECT_EQ(proposedFavouriteName(text), name) << text;
    }
}

TEST(FavouritesJson, UtcTimesReadBackAndOddOnesAreRefused) {
    for (const HistoryTime time : {HistoryTime{0}, HistoryTime{951'782'400}, // 2000-02-29
                                   HistoryTime{1'765'665'000}}) {
        // Set to -1 so that a parse that never writes its output fails the comparison.
        HistoryTime read = -1;
        EXPECT_TRUE(parseUtcTime(formatUtcTime(time), read));
        EXPECT_EQ(read, time);
    }
    EXPECT_EQ(formatUtcTime(1'765'665'000), "2025-12-13T22:30:00Z");
    HistoryTime time = 0;
    // Refused: day 29 of February in a non-leap year, a space in place of 'T', hour 24, a missing
    // 'Z', a non-digit in the year, and a time before 1970.
    for (const char* odd :
         {"2025-02-29T00:00:00Z", "2025-12-13 22:30:00Z", "2025-12-13T24:00:00Z",
          "2025-12-13T22:30:00", "x025-12-13T22:30:00Z", "1969-12-31T23:59:59Z"}) {
        EXPECT_FALSE(parseUtcTime(odd, time)) << odd;
    }
}

} // namespace
} // namespace dedidore
