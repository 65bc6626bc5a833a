#include "search/tag_index.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "search/indexed_database.h"
#include "search/pinyin.h"
#include "text/file_search.h"

namespace dedidore {

namespace {

constexpr std::string_view kDatabasePattern = "*.ini";

// A rank per item: 0-3 are the places of a match in the text or pinyin, 4-7
// the same places in the remark, kNotFound none.
constexpr std::uint8_t kRemarkRanks = 4;
constexpr std::uint8_t kRanks = 8;
constexpr std::uint8_t kNotFound = kRanks;

bool isHigh(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The first occurrence of needle at or after from; npos when there is none.
std::size_t findBytes(std::string_view haystack, std::size_t from, std::string_view needle) {
#ifdef __GLIBC__
    // glibc's memmem skips through long haystacks far faster than a
    // first-byte scan when the first byte is common.
    const void* hit =
        ::memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return hit == nullptr
               ? std::string_view::npos
               : static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
#else
    return haystack.find(needle, from);
#endif
}

// Where a match found at pos stands: whether pos starts a character, and
// where the character before it starts. known is a character start before
// pos; the walk goes back only to it, or to a byte below 0x80 (after which a
// character always starts), so the walks of one scan take linear time.
struct Standing {
    bool aligned;
    std::size_t previous;
};
Standing standingOf(std::string_view buffer, std::size_t known, std::size_t pos) {
    std::size_t start = pos;
    while (start > known && isHigh(buffer[start - 1])) {
        --start;
    }
    if (start == pos) {
        --start; // the byte before pos may be the second byte of a character
        while (start > known && isHigh(buffer[start - 1])) {
            --start;
        }
    }
    std::size_t previous = start;
    std::size_t at = start;
    while (at < pos) {
        previous = at;
        // A byte 0x80-0xFF that ends its text (a zero byte follows) is one
        // character, as the last byte of a text is.
        at += (isHigh(buffer[at]) && buffer[at + 1] != '\0') ? 2 : 1;
    }
    return {at == pos, previous};
}

// The place of a match of length bytes at pos, which starts a character, in a
// buffer of texts that each stand between zero bytes; previous is the start of
// the character before it.
MatchPlace placeAt(std::string_view buffer, std::size_t pos, std::size_t length,
                   std::size_t previous) {
    if (buffer[pos - 1] == '\0') {
        return buffer[pos + length] == '\0' ? MatchPlace::Whole : MatchPlace::Prefix;
    }
    // A word starts after a blank or punctuation (ASCII, or full-width: GBK
    // rows A1-A9), and where Latin letters or digits meet Chinese characters.
    const bool currentTwoByte = isHigh(buffer[pos]) && buffer[pos + 1] != '\0';
    bool wordStart = false;
    if (pos - previous == 2) {
        const auto lead = static_cast<unsigned char>(buffer[previous]);
        wordStart = (lead >= 0xA1 && lead <= 0xA9) || !currentTwoByte;
    } else {
        wordStart = !isAsciiAlnum(buffer[previous]) || currentTwoByte;
    }
    return wordStart ? MatchPlace::WordStart : MatchPlace::Anywhere;
}

// The last n from `from` on with starts[n] <= pos; starts[from] <= pos holds.
// Hits come in order, so the search gallops forward from the last one.
std::size_t itemAt(const std::vector<std::uint32_t>& starts, std::size_t from, std::size_t pos) {
    const std::size_t items = starts.size() - 1;
    std::size_t step = 1;
    while (from + step < items && starts[from + step] <= pos) {
        from += step;
        step *= 2;
    }
    const auto end = starts.begin() + static_cast<std::ptrdiff_t>(std::min(from + step, items));
    return static_cast<std::size_t>(
        std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(from), end, pos) -
        starts.begin() - 1);
}

// Ranks every item whose texts in buffer hold the query; firstRank is added
// to the place.
void scanTexts(std::string_view buffer, const std::vector<std::uint32_t>& starts,
               std::string_view query, std::uint8_t firstRank, std::vector<std::uint8_t>& ranks) {
    std::size_t item = 0;
    std::size_t known = 0; // buffer[0] is a zero byte, a character of its own
    std::size_t from = 1;
    std::size_t textEnd = 0; // the zero byte after the text of the last hit
    std::size_t budget = 0;
    while (from < buffer.size()) {
        const std::size_t pos = findBytes(buffer, from, query);
        if (pos == std::string_view::npos) {
            return;
        }
        // Each hit costs a search of the query's length, and a query such as
        // "aaaa" stands at every byte of a text of a's: the hits looked at in
        // one text are bounded so a scan stays linear in the texts' length.
        // Short queries (64 bytes or less) are never cut short, nor are
        // longer ones before they have overlapped themselves 64 times over.
        if (pos >= textEnd) {
            textEnd = buffer.find('\0', pos);
            budget = 64 + 64 * (textEnd - pos) / std::max<std::size_t>(query.size(), 64);
        }
        if (budget == 0) {
            from = textEnd + 1;
            continue;
        }
        --budget;
        const Standing standing = standingOf(buffer, known, pos);
        known = standing.previous;
        if (!standing.aligned) {
            from = pos + 1;
            continue;
        }
        item = itemAt(starts, item, pos);
        if (ranks[item] <= firstRank) {
            from = starts[item + 1]; // found as well as this buffer can find it
            continue;
        }
        const MatchPlace place = placeAt(buffer, pos, query.size(), standing.previous);
        const auto rank = static_cast<std::uint8_t>(firstRank + static_cast<std::uint8_t>(place));
        ranks[item] = std::min(ranks[item], rank);
        if (ranks[item] == firstRank) {
            from = starts[item + 1];
        } else if (ranks[item] == firstRank + static_cast<std::uint8_t>(MatchPlace::Anywhere)) {
            from = pos + 1; // a word start may follow in the same text
        } else {
            // Only the start of the item's next text can do better.
            from = buffer.find('\0', pos + query.size()) + 1;
        }
    }
}

void rankPinyin(const IndexedDatabase& db, const PinyinQuery& query,
                std::vector<std::uint8_t>& ranks) {
    const std::string_view texts(db.texts);
    for (std::size_t item = 0; item < db.itemCount(); ++item) {
        if (ranks[item] == 0 || !query.mayMatch(db.pinyinLetters[item])) {
            continue;
        }
        // Each text of the item up to its zero byte.
        std::size_t start = db.textStart[item];
        const std::size_t end = db.textStart[item + 1];
        while (start < end) {
            const std::size_t stop = texts.find('\0', start);
            if (const auto place = query.place(texts.substr(start, stop - start))) {
                ranks[item] = std::min(ranks[item], static_cast<std::uint8_t>(*place));
            }
            start = stop + 1;
        }
    }
}

struct Found {
    std::uint32_t database;
    std::uint32_t item;
};

} // namespace

TagIndex::TagIndex() = default;
TagIndex::~TagIndex() = default;
TagIndex::TagIndex(const TagIndex&) = default;
TagIndex::TagIndex(TagIndex&&) noexcept = default;
TagIndex& TagIndex::operator=(const TagIndex&) = default;
TagIndex& TagIndex::operator=(TagIndex&&) noexcept = default;

TagIndex TagIndex::build(std::string_view runDirectory) {
    return *build(runDirectory, {});
}

std::optional<TagIndex> TagIndex::build(std::string_view runDirectory,
                                        const std::function<bool()>& stopRequested) {
    TagIndex index;
    index.runDirectory_ = Text(runDirectory);
    return index.refreshed(stopRequested);
}

TagIndex TagIndex::fromContents(const std::vector<std::pair<Text, Bytes>>& databases) {
    TagIndex index;
    for (const auto& [name, content] : databases) {
        index.databases_.push_back(
            std::make_shared<const IndexedDatabase>(*indexDatabase(name, content, std::nullopt)));
    }
    return index;
}

TagIndex TagIndex::refreshed() const {
    return *refreshed({});
}

std::optional<TagIndex> TagIndex::refreshed(const std::function<bool()>& stopRequested) const {
    TagIndex fresh;
    fresh.runDirectory_ = runDirectory_;
    if (runDirectory_.empty()) {
        return fresh;
    }
    // Listed as refreshDatabaseList lists them, so the order is the window's.
    FileSearch search;
    for (Text name = findFile(joinTexts(runDirectory_, kPathSeparator, kDatabasePattern),
                              SearchFilter::Files, search);
         !name.empty(); name = findFile({}, SearchFilter::Files, search)) {
        if (stopRequested && stopRequested()) {
            closeSearch(search);
            return std::nullopt;
        }
        const Text path = joinTexts(runDirectory_, kPathSeparator, name);
        // The stamp is taken before the content is read: a write in between
        // makes the next refresh read the file again rather than miss it.
        const auto stamp = fileStamp(path);
        const auto old = std::find_if(databases_.begin(), databases_.end(),
                                      [&](const auto& db) { return db->name == name; });
        if (stamp && old != databases_.end() && (*old)->stamp == stamp) {
            fresh.databases_.push_back(*old);
            continue;
        }
        std::optional<IndexedDatabase> db =
            indexDatabase(name, readFile(path), stamp, stopRequested);
        if (!db) {
            closeSearch(search);
            return std::nullopt;
        }
        fresh.databases_.push_back(std::make_shared<const IndexedDatabase>(std::move(*db)));
    }
    closeSearch(search);
    return fresh;
}

const Text& TagIndex::databaseName(std::size_t database) const {
    return databases_.at(database)->name;
}

const TextArray& TagIndex::categories(std::size_t database) const {
    return databases_.at(database)->categories;
}

std::size_t TagIndex::itemCount() const {
    std::size_t count = 0;
    for (const auto& db : databases_) {
        count += db->itemCount();
    }
    return count;
}

SearchResults TagIndex::search(std::string_view query, std::size_t limit) const {
    SearchResults results;
    const Text wanted = folded(query);
    if (isBlankQuery(wanted)) {
        return results;
    }
    const PinyinQuery pinyin(wanted);
    // Items are visited in database, category and stored order, so the first
    // limit items of each rank are the best limit of that rank.
    std::array<std::vector<Found>, kRanks> best;
    std::vector<std::uint8_t> ranks;
    for (std::size_t d = 0; d < databases_.size(); ++d) {
        const IndexedDatabase& db = *databases_[d];
        ranks.assign(db.itemCount(), kNotFound);
        scanTexts(db.texts, db.textStart, wanted, 0, ranks);
        if (!pinyin.matchesNothing()) {
            rankPinyin(db, pinyin, ranks);
        }
        scanTexts(db.remarks, db.remarkStart, wanted, kRemarkRanks, ranks);
        for (std::size_t item = 0; item < ranks.size(); ++item) {
            const std::uint8_t rank = ranks[item];
            if (rank == kNotFound) {
                continue;
            }
            ++results.total;
            if (best[rank].size() < limit) {
                best[rank].push_back(
                    {static_cast<std::uint32_t>(d), static_cast<std::uint32_t>(item)});
            }
        }
    }
    for (std::uint8_t rank = 0; rank < kRanks && results.hits.size() < limit; ++rank) {
        for (const Found& found : best[rank]) {
            if (results.hits.size() == limit) {
                break;
            }
            const IndexedDatabase& db = *databases_[found.database];
            const auto category =
                static_cast<std::size_t>(std::upper_bound(db.categoryFirstItem.begin(),
                                                          db.categoryFirstItem.end(), found.item) -
                                         db.categoryFirstItem.begin() - 1);
            SearchHit hit;
            hit.database = found.database;
            hit.category = category;
            hit.position = found.item - db.categoryFirstItem[category];
            hit.item = Text(db.item(found.item));
            hit.databaseName = db.name;
            hit.categoryName = db.categories[category];
            hit.place = static_cast<MatchPlace>(rank % kRemarkRanks);
            hit.byRemark = rank >= kRemarkRanks;
            results.hits.push_back(std::move(hit));
        }
    }
    return results;
}

} // namespace dedidore
