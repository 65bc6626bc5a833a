// One database as the tag index holds it: its items back to back in a few
// large buffers, so a search runs over long stretches of memory rather than
// one small string per item. Never changed once built, so several indexes
// (an index and its refreshed copy) share it across threads.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/pinyin.h"
#include "text/files.h"
#include "text/text.h"

namespace dedidore {

struct IndexedDatabase {
    Text name;
    std::optional<FileStamp> stamp; // of the file when it was read
    TextArray categories;
    // Item n belongs to the last category whose first item is at most n.
    std::vector<std::uint32_t> categoryFirstItem;

    // The items as read, back to back: item n is items[itemStart[n]] up to
    // items[itemStart[n + 1]].
    std::string items;
    std::vector<std::uint32_t> itemStart;

    // The folded text of each item: each side (or the whole item) followed
    // by a zero byte, after one leading zero byte, so that every side lies
    // between two zero bytes. Item n's sides begin at texts[textStart[n]].
    std::string texts;
    std::vector<std::uint32_t> textStart;

    // The folded remarks laid out the same way; an item without a remark
    // takes no room: remarkStart[n] == remarkStart[n + 1].
    std::string remarks;
    std::vector<std::uint32_t> remarkStart;

    std::vector<PinyinLetters> pinyinLetters; // of each item's text

    std::size_t itemCount() const { return itemStart.size() - 1; }
    std::string_view item(std::size_t n) const {
        return std::string_view(items).substr(itemStart[n], itemStart[n + 1] - itemStart[n]);
    }
};

// The database listed as name, from its file content; stamp is kept with it.
// stopRequested is asked every few thousand items: nothing once it says to
// stop, so that a large file holds a stop request back only briefly and a
// database read in part is never taken for the whole.
std::optional<IndexedDatabase> indexDatabase(Text name, std::string_view content,
                                             std::optional<FileStamp> stamp,
                                             const std::function<bool()>& stopRequested = {});

} // namespace dedidore
