// Favourites as JSON files (UTF-8), the program's own layout and the
// favourites and history files of the web UI's prompt manager:
//
//   {"format": "dedidore-favourites", "version": 1,
//    "favourites": [{"name": "...", "group": "...", "text": "...",
//                    "time": "2026-12-13T22:30:00Z"}, ...]}
//
// "group" may be empty (no group) and "time" is UTC. The web UI's files are
// an array of objects with "name" and "prompt", or with "tags", an array of
// {"value": "..."} joined by ", "; its "time" is in milliseconds since 1970.
// Texts are GBK inside the program and go through GB18030, so nothing a
// user typed is lost either way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace dedidore {

// Seconds since 1970-01-01 00:00 UTC.
using HistoryTime = std::int64_t;

struct FavouriteRecord {
    Text name;
    Text group;
    Text text;
    HistoryTime time = 0;
    bool operator==(const FavouriteRecord&) const = default;
};

// Larger files or more entries are refused: such a file is no one's favourites.
inline constexpr std::size_t kMaxImportBytes = 64u << 20;
inline constexpr std::size_t kMaxImportEntries = 1'000'000;

struct FavouritesReading {
    std::vector<FavouriteRecord> records; // in the file's order
    Text error;                           // GBK; empty when the file was read
};

// The favourites of a file's bytes. Entries without a text are passed over;
// an entry without a name is named by proposedFavouriteName, one without a
// time is given now. A file that is no JSON, not one of the layouts, holds no
// entry at all, or passes the limits above gives an error and no records.
FavouritesReading readFavouritesJson(std::string_view bytes, HistoryTime now);

// The program's layout, records in the given order.
std::string writeFavouritesJson(const std::vector<FavouriteRecord>& records);

// The name a favourite is first offered: its first three tags, joined by ", ".
Text proposedFavouriteName(std::string_view text);

// "2026-12-13T22:30:00Z", and back; false for anything else. Times from
// 1970 to the end of 9999; others are written as the nearest of those.
std::string formatUtcTime(HistoryTime time);
bool parseUtcTime(std::string_view text, HistoryTime& time);

} // namespace dedidore
