/*
 * Reads and writes favourites as JSON through nlohmann::json, turning the program's GBK texts into
 * the file's UTF-8 and back. readFavouritesJson refuses oversized or too deeply nested bytes
 * before parsing, picks the layout by a "format" member and turns each entry into a
 * FavouriteRecord through recordOf, which draws on memberText, joinedTags and timeOf.
 * writeFavouritesJson writes the program's own layout, each time through formatUtcTime, which
 * parseUtcTime reads back. proposedFavouriteName gives the name of an entry that has none.
 */
#include "history/favourites_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>

#include "history/history_messages.h"
#include "text/encoding.h"

namespace dedidore {

namespace {

using nlohmann::json;

// The header of the program's own layout: a file with this format and a version above kVersion is
// refused.
constexpr char kFormat[] = "dedidore-favourites";
constexpr int kVersion = 1;
// Deeper nesting than any of the layouts has: refused before parsing, so no
// file can make the parser or the value's destruction recurse without end.
constexpr int kMaxDepth = 64;

// Counts brackets outside strings and skips the byte after each backslash, so an escaped quote
// does not end a string. Example: 65 nested "[" return true at the 65th.
bool nestsTooDeep(std::string_view bytes) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Nullopt for a value that is not a string; otherwise whatever utf8ToGbkExact gives.
std::optional<Text> gbkString(const json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return utf8ToGbkExact(value.get_ref<const std::string&>());
}

// A missing key, a value that is not a string, or one gbkString turns down all give the empty
// text, which callers treat as absent.
Text memberText(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return {};
    }
    return gbkString(*found).value_or(Text());
}

// The web UI's tags, each {"value": "..."}, joined as its prompt joins them.
Text joinedTags(const json& tags) {
    Text text;
    if (!tags.is_array()) {
        return text;
    }
    // Tags that are not objects, or that have empty values, leave no gap:
    // [{"value":"a"},{},{"value":"b"}] gives "a, b".
    for (const json& tag : tags) {
        if (!tag.is_object()) {
            continue;
        }
        const Text value = memberText(tag, "value");
        if (value.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += value;
    }
    return text;
}

// From 1970 to the end of 9999: the times formatUtcTime writes.
constexpr HistoryTime kLastTime = 253'402'300'799;

// A missing time, or one that is neither a parsable text nor an integer in range, falls back to
// now.
HistoryTime timeOf(const json& object, HistoryTime now) {
    const auto found = object.find("time");
    if (found == object.end()) {
        return now;
    }
    HistoryTime time = 0;
    if (found->is_string() && parseUtcTime(found->get_ref<const std::string&>(), time)) {
        return time;
    }
    if (found->is_number_integer()) {
        time = found->get<std::int64_t>();
        // The web UI writes JavaScript's milliseconds.
        if (time > 100'000'000'000) {
            time /= 1000;
        }
        if (time >= 0 && time <= kLastTime) {
            return time;
        }
    }
    return now;
}

// The own layout reads "text"; the web UI's reads "prompt", then the joined "tags". An entry left
// without a text gives nullopt and is dropped by the caller.
std::optional<FavouriteRecord> recordOf(const json& entry, bool ownLayout, HistoryTime now) {
    if (!entry.is_object()) {
        return std::nullopt;
    }
    FavouriteRecord record;
    if (ownLayout) {
        record.text = memberText(entry, "text");
    } else {
        record.text = memberText(entry, "prompt");
        if (record.text.empty()) {
            // "tags" is read only after contains, because operator[] on a const json object with a
            // missing key is not allowed.
            record.text = joinedTags(entry.contains("tags") ? entry["tags"] : json());
        }
    }
    if (record.text.empty()) {
        return std::nullopt;
    }
    record.name = memberText(entry, "name");
    if (record.name.empty()) {
        record.name = proposedFavouriteName(record.text);
    }
    record.group = memberText(entry, "group");
    record.time = timeOf(entry, now);
    return record;
}

FavouritesReading refused(const char* message) {
    return {{}, message};
}

std::string utf8Of(std::string_view gbk) {
    // A text that is not well-formed GBK (damaged bytes) cannot be written
    // exactly; it is written as the window shows it.
    if (auto exact = gbkToUtf8Exact(gbk)) {
        return std::move(*exact);
    }
    return gbkToUtf8(gbk);
}

} // namespace

// The checks run in this order: size, nesting, parse, layout, entry count, records. Each refusal
// carries one message and no records.
FavouritesReading readFavouritesJson(std::string_view bytes, HistoryTime now) {
    if (bytes.size() > kMaxImportBytes) {
        return refused(kImportTooLargeMessage);
    }
    if (nestsTooDeep(bytes)) {
        return refused(kImportNotJsonMessage);
    }
    try {
        // With exceptions off, malformed input gives a discarded value instead of throwing.
        const json document = json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (document.is_discarded()) {
            return refused(kImportNotJsonMessage);
        }
        const json* entries = nullptr;
        bool ownLayout = false;
        // Only an object whose "format" is the string kFormat counts as the own layout. Anything
        // else is taken as the web UI's array, and the array check below refuses it if it is not
        // one.
        const auto format = document.is_object() ? document.find("format") : document.end();
        if (format != document.end() && format->is_string() && *format == kFormat) {
            const auto version = document.find("version");
            const auto favourites = document.find("favourites");
            if (version == document.end() || !version->is_number_integer() ||
                version->get<std::int64_t>() > kVersion || favourites == document.end()) {
                return refused(kImportWrongLayoutMessage);
            }
            entries = &*favourites;
            ownLayout = true;
        } else {
            entries = &document;
        }
        if (!entries->is_array()) {
            return refused(kImportWrongLayoutMessage);
        }
        if (entries->size() > kMaxImportEntries) {
            return refused(kImportTooManyMessage);
        }
        FavouritesReading reading;
        for (const json& entry : *entries) {
            if (auto record = recordOf(entry, ownLayout, now)) {
                reading.records.push_back(std::move(*record));
            }
        }
        // A file in which no entry had a text is refused as the wrong layout.
        if (reading.records.empty()) {
            return refused(kImportWrongLayoutMessage);
        }
        return reading;
    } catch (const std::exception&) {
        // Out of memory, or a value of a type the checks above let through.
        return refused(kImportNotJsonMessage);
    }
}

// Records keep their order under the header that readFavouritesJson recognises, so the file reads
// back as the own layout.
std::string writeFavouritesJson(const std::vector<FavouriteRecord>& records) {
    json favourites = json::array();
    for (const FavouriteRecord& record : records) {
        favourites.push_back({{"name", utf8Of(record.name)},
                              {"group", utf8Of(record.group)},
                              {"text", utf8Of(record.text)},
                              {"time", formatUtcTime(record.time)}});
    }
    const json document = {
        {"format", kFormat}, {"version", kVersion}, {"favourites", std::move(favourites)}};
    // Replacing what cannot be written keeps a damaged text from failing the
    // whole file; utf8Of already made every text UTF-8.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Splits on commas, trims spaces, tabs and line breaks from each piece, drops empty pieces and
// keeps at most three. Example: " a, ,b ,c,d" gives "a, b, c".
Text proposedFavouriteName(std::string_view text) {
    Text name;
    int tags = 0;
    for (const Text& piece : splitText(text, ",")) {
        const std::size_t first = piece.find_first_not_of(" \t\r\n");
        if (first == Text::npos) {
            continue;
        }
        const std::size_t last = piece.find_last_not_of(" \t\r\n");
        if (!name.empty()) {
            name += ", ";
        }
        name.append(piece, first, last - first + 1);
        if (++tags == 3) {
            break;
        }
    }
    return name;
}

// Clamping keeps the year within four digits: -5 is written as 1970-01-01T00:00:00Z. The date
// comes from flooring to days, the clock from the remainder.
std::string formatUtcTime(HistoryTime time) {
    using namespace std::chrono;
    time = std::clamp<HistoryTime>(time, 0, kLastTime);
    const sys_seconds moment{seconds(time)};
    const sys_days day = floor<days>(moment);
    const year_month_day date(day);
    const hh_mm_ss clock(moment - day);
    char out[40];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return out;
}

bool parseUtcTime(std::string_view text, HistoryTime& time) {
    // Exactly "YYYY-MM-DDTHH:MM:SSZ".
    constexpr std::string_view pattern = "0000-00-00T00:00:00Z";
    // The length and pattern checks come first, so number() below reads only digits.
    if (text.size() != pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == '0' ? !digit : text[i] != pattern[i]) {
            return false;
        }
    }
    const auto number = [&](std::size_t from, std::size_t length) {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    using namespace std::chrono;
    const year_month_day date{year(number(0, 4)), month(static_cast<unsigned>(number(5, 2))),
                              day(static_cast<unsigned>(number(8, 2)))};
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    // Before 1970 is no time a favourite was kept: formatUtcTime writes none.
    if (!date.ok() || date.year() < year(1970) || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    // Days since 1970, in seconds, plus the time of day.
    time = (sys_days(date).time_since_epoch() + hours(hour) + minutes(minute) + seconds(second))
               .count();
    return true;
}

} // namespace dedidore
