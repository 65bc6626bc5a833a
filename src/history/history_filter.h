// The folded texts of the history in memory, for the filter that runs at
// every keystroke: one scan of one buffer, as fast as a bare substring search
// of the texts, where reading them out of the database each time is not.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/text.h"

namespace dedidore {

class HistoryFilter {
public:
    // An entry by its text folded as match.h folds (appendFolded), replacing
    // what was put under that id.
    void put(std::int64_t id, std::int64_t place, std::string_view foldedText);
    void setPlace(std::int64_t id, std::int64_t place);
    void remove(std::int64_t id);
    void clear();
    bool contains(std::int64_t id) const { return items_.count(id) != 0; }
    // Whether removed texts take so much of the buffer that it is worth reading anew.
    bool wasteful() const;

    // The ids of up to limit entries holding the folded query at a
    // character's start, highest place first.
    std::vector<std::int64_t> find(std::string_view foldedQuery, std::size_t limit) const;

    struct Found {
        std::vector<std::int64_t> ids; // highest place first
        std::size_t total = 0;         // every entry found, listed or not
    };
    // The entries holding any of the folded queries, each once.
    Found findAny(const std::vector<std::string_view>& foldedQueries, std::size_t limit) const;

private:
    struct Item {
        std::int64_t place = 0;
        std::size_t start = 0; // in buffer_
        bool live = true;
    };
    // Each text folded and after a zero byte, which no folded text holds.
    Text buffer_ = Text(1, '\0');
    std::vector<std::size_t> starts_;  // of every text put, in buffer order
    std::vector<std::int64_t> owners_; // the id of each of them
    std::unordered_map<std::int64_t, Item> items_;
    std::size_t deadBytes_ = 0;
};

} // namespace dedidore
