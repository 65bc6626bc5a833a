/*
 * Builds and searches an index over the "*.ini" databases of the run directory. build sets the
 * directory on an empty index and calls refreshed. refreshed lists the folder and shares each
 * database whose stamp is unchanged from the old index; it reads the others with indexDatabase.
 * search works one database at a time and gives each item a rank from 0 to 7 from its text, its
 * pinyin and its remark. It keeps the first limit items in each rank's bucket, then merges the
 * buckets best first.
 */
#include "search/tag_index.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "search/indexed_database.h"
#include "search/pinyin.h"
#include "search/text_scan.h"
#include "text/file_search.h"

namespace dedidore {

namespace {

constexpr std::string_view kDatabasePattern = "*.ini";

// A rank per item: 0-3 are the places of a match in the text or pinyin, 4-7
// the same places in the remark, kNotFound none.
constexpr std::uint8_t kRemarkRanks = 4;
constexpr std::uint8_t kRanks = 8;
// kNotFound is one past the last bucket, so any real rank is lower and std::min replaces it.
constexpr std::uint8_t kNotFound = kRanks;

// Items already at rank 0 are skipped because nothing can beat them. Items whose pinyinLetters the
// query cannot match are also skipped. An item's texts run from textStart[item] to textStart[item
// + 1], so textStart holds one more entry than there are items.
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
                // The place found here (0-3) is the rank itself, kept only when it beats what the
                // text scan gave.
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
    // stopRequested is left empty, so the loop's stop check never fires.
    return *build(runDirectory, {});
}

std::optional<TagIndex> TagIndex::build(std::string_view runDirectory,
                                        const std::function<bool()>& stopRequested) {
    TagIndex index;
    // The new index has no databases, so refreshed has nothing to take over and reads every file.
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
    // An index with no directory, such as one from fromContents, refreshes to one with no
    // databases.
    if (runDirectory_.empty()) {
        return fresh;
    }
    // Listed as refreshDatabaseList lists them, so the order is the window's.
    FileSearch search;
    for (Text name = findFile(joinTexts(runDirectory_, kPathSeparator, kDatabasePattern),
                              SearchFilter::Files, search);
         !name.empty(); name = findFile({}, SearchFilter::Files, search)) {
        if (stopRequested && stopRequested()) {
            // The search handle is closed on every way out of the loop.
            closeSearch(search);
            return std::nullopt;
        }
        const Text path = joinTexts(runDirectory_, kPathSeparator, name);
        // The stamp is taken before the content is read: a write in between
        // makes the next refresh read the file again rather than miss it.
        const auto stamp = fileStamp(path);
        const auto old = std::find_if(databases_.begin(), databases_.end(),
                                      [&](const auto& db) { return db->name == name; });
        // A database is only taken over when both stamps exist and are equal; a file whose stamp
        // cannot be taken is always read again.
        if (stamp && old != databases_.end() && (*old)->stamp == stamp) {
            fresh.databases_.push_back(*old);
            continue;
        }
        std::optional<IndexedDatabase> db =
            indexDatabase(name, readFile(path), stamp, stopRequested);
        // When indexDatabase gives nothing, the refresh gives nothing too, rather than an index
        // missing this file.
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
        // The ranks are reset for each database and sized to its items.
        ranks.assign(db.itemCount(), kNotFound);
        // Text is scanned before pinyin, so rankPinyin can skip items the text already ranked 0.
        // Remark ranks are offset by kRemarkRanks, so they fall at 4-7, after every text or pinyin
        // rank.
        scanTexts(db.texts, db.textStart, wanted, 0, 1, ranks);
        if (!pinyin.matchesNothing()) {
            rankPinyin(db, pinyin, ranks);
        }
        scanTexts(db.remarks, db.remarkStart, wanted, kRemarkRanks, 1, ranks);
        for (std::size_t item = 0; item < ranks.size(); ++item) {
            const std::uint8_t rank = ranks[item];
            if (rank == kNotFound) {
                continue;
            }
            // total counts every found item, including those beyond the buckets' limit.
            ++results.total;
            if (best[rank].size() < limit) {
                best[rank].push_back(
                    {static_cast<std::uint32_t>(d), static_cast<std::uint32_t>(item)});
            }
        }
    }
    // Buckets are taken from rank 0 upward until limit hits are gathered.
    for (std::uint8_t rank = 0; rank < kRanks && results.hits.size() < limit; ++rank) {
        for (const Found& found : best[rank]) {
            if (results.hits.size() == limit) {
                break;
            }
            const IndexedDatabase& db = *databases_[found.database];
            // upper_bound finds the first category starting after the item, and one before it is
            // the item's category. For example, with categoryFirstItem {0,5,9}, item 7 gives
            // category 1 and position 7-5=2.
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
            // For example, rank 6 gives place 2 with byRemark set.
            hit.place = static_cast<MatchPlace>(rank % kRemarkRanks);
            hit.byRemark = rank >= kRemarkRanks;
            results.hits.push_back(std::move(hit));
        }
    }
    return results;
}

} // namespace dedidore
