#include "history/history_filter.h"

#include <algorithm>
#include <utility>

namespace dedidore {

void HistoryFilter::put(std::int64_t id, std::int64_t place, std::string_view foldedText) {
    remove(id);
    const std::size_t start = buffer_.size();
    buffer_ += foldedText;
    buffer_ += '\0';
    starts_.push_back(start);
    owners_.push_back(id);
    items_[id] = {place, start, true};
}

void HistoryFilter::setPlace(std::int64_t id, std::int64_t place) {
    const auto found = items_.find(id);
    if (found != items_.end()) {
        found->second.place = place;
    }
}

void HistoryFilter::remove(std::int64_t id) {
    const auto found = items_.find(id);
    if (found == items_.end()) {
        return;
    }
    // The text stays in the buffer, owned by no live entry.
    const std::size_t start = found->second.start;
    deadBytes_ += buffer_.find('\0', start) - start + 1;
    items_.erase(found);
}

void HistoryFilter::clear() {
    buffer_.assign(1, '\0');
    starts_.clear();
    owners_.clear();
    items_.clear();
    deadBytes_ = 0;
}

bool HistoryFilter::wasteful() const {
    return deadBytes_ > (1u << 20) && deadBytes_ > buffer_.size() / 2;
}

std::vector<std::int64_t> HistoryFilter::find(std::string_view foldedQuery,
                                              std::size_t limit) const {
    return findAny({foldedQuery}, limit).ids;
}

HistoryFilter::Found HistoryFilter::findAny(const std::vector<std::string_view>& foldedQueries,
                                            std::size_t limit) const {
    std::vector<std::pair<std::int64_t, std::int64_t>> found; // place, id
    // With several queries a text may hold more than one: it is listed once.
    std::vector<bool> listed(foldedQueries.size() > 1 ? starts_.size() : 0, false);
    const std::string_view buffer(buffer_);
    for (const std::string_view foldedQuery : foldedQueries) {
        std::size_t at = foldedQuery.empty() ? std::string_view::npos : buffer.find(foldedQuery);
        while (at != std::string_view::npos) {
            const std::size_t index = static_cast<std::size_t>(
                std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin() - 1);
            const std::size_t start = starts_[index];
            // Bytes of 0x80 and above before the match, back to one below 0x80
            // (which always ends a character) or the text's start: an even
            // number of them ends a character, so the match starts one.
            std::size_t high = 0;
            while (at - high > start && static_cast<unsigned char>(buffer[at - high - 1]) >= 0x80) {
                ++high;
            }
            std::size_t next = at + 1;
            if (high % 2 == 0) {
                const auto item = items_.find(owners_[index]);
                const bool fresh = listed.empty() || !listed[index];
                if (fresh && item != items_.end() && item->second.start == start) {
                    found.emplace_back(item->second.place, owners_[index]);
                    if (!listed.empty()) {
                        listed[index] = true;
                    }
                }
                next = buffer.find('\0', at); // one match is enough for a text
            }
            at = next == std::string_view::npos ? next : buffer.find(foldedQuery, next);
        }
    }
    Found result;
    result.total = found.size();
    const std::size_t kept = std::min(limit, found.size());
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept), found.end(),
                      std::greater<>());
    result.ids.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        result.ids.push_back(found[i].second);
    }
    return result;
}

} // namespace dedidore
