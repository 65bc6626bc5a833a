// The tag index: every tag item of every database in the program folder,
// with its remark, held so that one keystroke searches them all. It is built
// off the window thread and handed over whole; refreshed() reads only the
// files that changed, so a refresh never re-reads the whole folder.
//
// A query is found in an item, ignoring ASCII letter case and with "_" and
// " " taken as one:
//  - in its text: each side of the "，" of an item that has exactly two
//    sides (englishPart's rule), else the whole item;
//  - in the pinyin of the Chinese characters of that text (search/pinyin.h);
//  - in its remark.
// Items found by text or pinyin come first, by the place of their best match
// (whole, prefix, word start, anywhere); items found only in their remark
// follow, ordered the same way; ties keep database, category and stored
// order. A query that is empty or holds only blanks finds nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "search/match.h"
#include "text/files.h"
#include "text/text.h"

namespace dedidore {

struct IndexedDatabase;

struct SearchHit {
    std::size_t database = 0; // in the database list (TagIndex::databaseName)
    std::size_t category = 0; // in that database's category list
    std::size_t position = 0; // in that category's tag list, as stored
    Text item;                // the tag item, bytes as read
    Text databaseName;        // its list name, "常用提示词.ini"
    Text categoryName;        // bytes as read
    MatchPlace place = MatchPlace::Anywhere;
    bool byRemark = false; // found in its remark only
};

struct SearchResults {
    std::vector<SearchHit> hits; // the best, best first
    std::size_t total = 0;       // every item found
};

class TagIndex {
public:
    TagIndex();
    ~TagIndex();
    TagIndex(const TagIndex&);
    TagIndex(TagIndex&&) noexcept;
    TagIndex& operator=(const TagIndex&);
    TagIndex& operator=(TagIndex&&) noexcept;

    // Every database of the folder, listed as the main window lists them
    // ("*.ini" files, in findFile's order) and read as the store reads them.
    static TagIndex build(std::string_view runDirectory);
    // The same, asking stopRequested between files and every few thousand
    // items: nothing once it says to stop, so an index cut short is never
    // taken for the folder's.
    static std::optional<TagIndex> build(std::string_view runDirectory,
                                         const std::function<bool()>& stopRequested);

    // Databases given as list name and file content, in list order.
    static TagIndex fromContents(const std::vector<std::pair<Text, Bytes>>& databases);

    // The same folder listed afresh: a database whose file kept its size and
    // last-write time is taken over as it is (shared, not copied); the others
    // are read again, new ones added and removed ones dropped. This index is
    // not changed, so the window can go on searching it meanwhile.
    TagIndex refreshed() const;
    // The same, stopped as build is.
    std::optional<TagIndex> refreshed(const std::function<bool()>& stopRequested) const;

    // The best limit items for the query and how many were found.
    SearchResults search(std::string_view query, std::size_t limit = 200) const;

    // Whether both hold the very same databases, read once (a refresh that
    // found no file changed).
    bool sameFilesAs(const TagIndex& other) const { return databases_ == other.databases_; }

    std::size_t databaseCount() const { return databases_.size(); }
    const Text& databaseName(std::size_t database) const;
    const IndexedDatabase& database(std::size_t database) const { return *databases_.at(database); }
    const TextArray& categories(std::size_t database) const;
    std::size_t itemCount() const;

private:
    Text runDirectory_;
    std::vector<std::shared_ptr<const IndexedDatabase>> databases_;
};

} // namespace dedidore
