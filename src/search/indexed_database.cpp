#include "search/indexed_database.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "search/match.h"
#include "store/english_part.h"
#include "store/tag_database.h"
#include "text/profile.h"

namespace dedidore {

namespace {

// Offsets are 32-bit: a database past 4 GB is indexed as far as they reach.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() - 1;

// What an item costs the index besides its bytes (offsets, pinyin letters).
constexpr std::size_t kItemCost = 24;

// Items indexed between two questions whether to stop: well under a
// millisecond of work, and the question costs nothing beside it.
constexpr std::size_t kItemsBetweenStopChecks = 4096;

static_assert(std::string_view(kListSeparator) == "\xA3\xBB" &&
              std::string_view(kItemSeparator) == "\xA3\xAC");

// An item of a tag list: where it ends (at its "；" or the end of the list)
// and the first two "，" in it, found in one walk by characters.
struct ItemShape {
    std::size_t end = 0;
    std::size_t commas[2] = {0, 0};
    int commaCount = 0;
};

// The item that starts at pos, as splitText(value, "；") would cut it; the
// same walk finds the "，" that splitText(item, "，") would cut at, so a
// list is walked once rather than once per rule.
ItemShape shapeOf(std::string_view value, std::size_t pos) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
    const std::size_t size = value.size();
    ItemShape shape;
    while (pos < size) {
        if (bytes[pos] < 0x80) {
            ++pos;
            continue;
        }
        if (pos + 1 == size) {
            break; // a byte 0x80-0xFF that is the last byte ends the walk
        }
        if (bytes[pos] == 0xA3) {
            if (bytes[pos + 1] == 0xBB) { // "；"
                shape.end = pos;
                return shape;
            }
            if (bytes[pos + 1] == 0xAC) { // "，"
                if (shape.commaCount < 2) {
                    shape.commas[shape.commaCount] = pos;
                }
                ++shape.commaCount;
            }
        }
        pos += 2;
    }
    shape.end = size;
    return shape;
}

// The two sides of an item that splitText cuts at "，" into exactly two
// pieces, the rule englishPart decides by: one "，" with text after it, or
// two with the second at the very end ("a，b，" is a and b, as a trailing
// separator adds no piece). Nothing for any other item.
std::optional<std::pair<std::string_view, std::string_view>>
sidesOf(std::string_view value, std::size_t start, const ItemShape& shape) {
    const std::size_t separator = std::string_view(kItemSeparator).size();
    const std::size_t first = shape.commas[0];
    std::size_t secondEnd = 0;
    if (shape.commaCount == 1 && first + separator != shape.end) {
        secondEnd = shape.end;
    } else if (shape.commaCount == 2 && shape.commas[1] + separator == shape.end) {
        secondEnd = shape.commas[1];
    } else {
        return std::nullopt;
    }
    return std::pair(value.substr(start, first - start),
                     value.substr(first + separator, secondEnd - first - separator));
}

class Builder {
public:
    // budget: the bytes the index of this database may take. A category
    // list that names one long tag list a hundred thousand times would
    // otherwise make the index of a small file larger than any memory.
    Builder(IndexedDatabase& db, std::size_t budget) : db_(db), budget_(budget) {
        db_.texts.push_back('\0');
        db_.remarks.push_back('\0');
    }

    // Room for a database whose tag lists take listBytes, of at most
    // itemCount items: the buffers are made once, at about their final size.
    void reserve(std::size_t listBytes, std::size_t itemCount, std::size_t remarkBytes) {
        db_.items.reserve(listBytes);
        db_.remarks.reserve(remarkBytes);
        db_.texts.reserve(listBytes + itemCount + 1);
        db_.itemStart.reserve(itemCount + 1);
        db_.textStart.reserve(itemCount + 1);
        db_.remarkStart.reserve(itemCount + 1);
        db_.pinyinLetters.reserve(itemCount);
    }

    // False when the buffers are full.
    bool add(std::string_view item,
             const std::optional<std::pair<std::string_view, std::string_view>>& sides,
             std::string_view remark) {
        const std::size_t cost = 2 * item.size() + remark.size() + kItemCost;
        if (cost > budget_ || db_.items.size() + item.size() > kMaxBytes ||
            db_.texts.size() + item.size() + 2 > kMaxBytes ||
            db_.remarks.size() + remark.size() + 1 > kMaxBytes) {
            return false;
        }
        budget_ -= cost;
        db_.itemStart.push_back(static_cast<std::uint32_t>(db_.items.size()));
        db_.items.append(item);

        db_.textStart.push_back(static_cast<std::uint32_t>(db_.texts.size()));
        if (sides) {
            appendFolded(sides->first, db_.texts);
            db_.texts.push_back('\0');
            appendFolded(sides->second, db_.texts);
        } else {
            appendFolded(item, db_.texts);
        }
        db_.texts.push_back('\0');

        db_.remarkStart.push_back(static_cast<std::uint32_t>(db_.remarks.size()));
        if (!remark.empty()) {
            appendFolded(remark, db_.remarks);
            db_.remarks.push_back('\0');
        }

        PinyinLetters letters;
        addPinyinLetters(item, letters);
        db_.pinyinLetters.push_back(letters);
        return true;
    }

    void finish() {
        db_.itemStart.push_back(static_cast<std::uint32_t>(db_.items.size()));
        db_.textStart.push_back(static_cast<std::uint32_t>(db_.texts.size()));
        db_.remarkStart.push_back(static_cast<std::uint32_t>(db_.remarks.size()));
        // The index lives long: room left over by a growth is given back.
        // The reservations above are close, so this copies nothing as a rule.
        shrink(db_.items);
        shrink(db_.texts);
        shrink(db_.remarks);
        shrink(db_.itemStart);
        shrink(db_.textStart);
        shrink(db_.remarkStart);
        shrink(db_.pinyinLetters);
    }

private:
    template <typename Buffer> static void shrink(Buffer& buffer) {
        if (buffer.capacity() - buffer.size() > buffer.size() / 8 + 64) {
            buffer.shrink_to_fit();
        }
    }

    IndexedDatabase& db_;
    std::size_t budget_;
};

// How much room the tag lists need: their bytes, and at most one item for
// each byte BB (the second byte of every "；") and one more for each list;
// counted only as far as the budget goes.
std::pair<std::size_t, std::size_t> listSizes(const std::vector<std::string_view>& lists,
                                              std::size_t budget) {
    std::size_t bytes = 0, items = 0;
    for (const std::string_view list : lists) {
        if (2 * bytes + items * kItemCost > budget) {
            break;
        }
        bytes += list.size();
        items += 1 + static_cast<std::size_t>(std::count(list.begin(), list.end(), '\xBB'));
    }
    return {std::min(bytes, budget / 2), std::min(items, budget / kItemCost)};
}

// readProfile gives nothing for a key that is empty once its leading
// control bytes are skipped, whatever the file holds.
std::string_view valueOf(const ProfileSection& section, std::string_view key) {
    if (profileName(key).empty()) {
        return {};
    }
    return section.value(key).value_or(std::string_view());
}

} // namespace

std::optional<IndexedDatabase> indexDatabase(Text name, std::string_view content,
                                             std::optional<FileStamp> stamp,
                                             const std::function<bool()>& stopRequested) {
    IndexedDatabase db;
    db.name = std::move(name);
    db.stamp = stamp;
    db.categories = splitText(profileValue(content, kOtherSection, kCategoriesKey).value_or(Text()),
                              kListSeparator);
    // Each section is read once for all its keys: a database of 20 000 tags
    // has as many remarks, and a lookup per item would scan the file each time.
    const ProfileSection tagLists(content, kTagsSection);
    const ProfileSection remarks(content, kRemarksSection);
    std::vector<std::string_view> lists;
    for (const Text& category : db.categories) {
        lists.push_back(valueOf(tagLists, category));
    }
    // Eight times the file and 16 MB more: a file whose categories share
    // their tag lists a few times over is indexed whole.
    const std::size_t budget = 8 * content.size() + (std::size_t{1} << 24);
    Builder builder(db, budget);
    const auto [listBytes, itemCount] = listSizes(lists, budget);
    std::size_t remarkBytes = 1;
    for (const auto& entry : remarks.entries()) {
        remarkBytes += entry.value.size() + 1;
    }
    builder.reserve(listBytes, itemCount, std::min(remarkBytes, budget));
    bool room = true;
    std::size_t untilStopCheck = kItemsBetweenStopChecks;
    for (const std::string_view list : lists) {
        db.categoryFirstItem.push_back(static_cast<std::uint32_t>(db.itemStart.size()));
        for (std::size_t pos = 0; room && pos < list.size();) {
            if (--untilStopCheck == 0) {
                untilStopCheck = kItemsBetweenStopChecks;
                if (stopRequested && stopRequested()) {
                    return std::nullopt;
                }
            }
            const ItemShape shape = shapeOf(list, pos);
            const std::string_view item = list.substr(pos, shape.end - pos);
            room = builder.add(item, sidesOf(list, pos, shape), valueOf(remarks, item));
            pos = shape.end + std::string_view(kListSeparator).size();
        }
    }
    builder.finish();
    return db;
}

} // namespace dedidore
