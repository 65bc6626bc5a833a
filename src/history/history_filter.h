// The folded texts of the history in memory, for the filter that runs at
// every keystroke: the texts are scanned newest first and the scan stops once
// the entries asked for are found, as a bare substring search of the texts
// would, where reading them out of the database each time is slow.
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
    // what was put under that id. Entries are fastest put in the order of
    // their places.
    void put(std::int64_t id, std::int64_t place, std::string_view foldedText);
    void setPlace(std::int64_t id, std::int64_t place);
    void remove(std::int64_t id);
    void clear();
    bool contains(std::int64_t id) const { return slotOf_.count(id) != 0; }
    // Whether removed texts take so much of the buffer that it is worth reading anew.
    bool wasteful() const;

    // The ids of up to limit entries holding the folded query at a
    // character's start, highest place first.
    std::vector<std::int64_t> find(std::string_view foldedQuery, std::size_t limit) const;

    struct Found {
        std::vector<std::int64_t> ids; // highest place first
        // Every entry found when complete; otherwise the scan stopped at the
        // first entry past the limit, and more may hold the queries.
        std::size_t total = 0;
        bool complete = true;
    };
    // The entries holding any of the folded queries, each once.
    Found findAny(const std::vector<std::string_view>& foldedQueries, std::size_t limit) const;

private:
    // One text put, in buffer order; a text put again or removed stays, dead.
    struct Slot {
        std::size_t start = 0; // in buffer_
        std::size_t end = 0;   // of its text, at its zero byte
        std::int64_t id = 0;
        std::int64_t place = 0;
        bool live = true;
    };
    void kill(std::size_t slot);
    // The live slots by place, lowest first, made again when a change put
    // one out of order.
    const std::vector<std::uint32_t>& order() const;

    // Each text folded and after a zero byte, which no folded text holds.
    Text buffer_ = Text(1, '\0');
    std::vector<Slot> slots_;
    std::unordered_map<std::int64_t, std::size_t> slotOf_; // of each live id
    std::size_t deadBytes_ = 0;
    // Slots by place, lowest first; an entry naming a slot that died or
    // moved since is passed over.
    mutable std::vector<std::uint32_t> order_;
    mutable std::vector<std::int64_t> orderPlaces_; // the place each entry was put at
    mutable bool orderStale_ = false;
};

} // namespace dedidore
