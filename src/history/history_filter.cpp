#include "history/history_filter.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace dedidore {

namespace {

// Whether the text holds the query beginning at a character's start: GBK's
// trail bytes may look like ASCII, so a match is counted only where the
// bytes of 0x80 and above before it, back to one below 0x80 (which always
// ends a character) or the text's start, are an even number.
bool holds(std::string_view text, std::string_view query) {
    std::size_t at = text.find(query);
    while (at != std::string_view::npos) {
        std::size_t high = 0;
        while (at > high && static_cast<unsigned char>(text[at - high - 1]) >= 0x80) {
            ++high;
        }
        if (high % 2 == 0) {
            return true;
        }
        at = text.find(query, at + 1);
    }
    return false;
}

} // namespace

void HistoryFilter::put(std::int64_t id, std::int64_t place, std::string_view foldedText) {
    remove(id);
    const std::size_t start = buffer_.size();
    buffer_ += foldedText;
    const std::size_t end = buffer_.size();
    buffer_ += '\0';
    const std::size_t slot = slots_.size();
    slots_.push_back({start, end, id, place, true});
    slotOf_[id] = slot;
    if (!orderStale_ && (orderPlaces_.empty() || place >= orderPlaces_.back())) {
        order_.push_back(static_cast<std::uint32_t>(slot));
        orderPlaces_.push_back(place);
    } else {
        orderStale_ = true;
    }
}

void HistoryFilter::setPlace(std::int64_t id, std::int64_t place) {
    const auto found = slotOf_.find(id);
    if (found == slotOf_.end()) {
        return;
    }
    Slot& slot = slots_[found->second];
    slot.place = place;
    // Recorded again: it is the newest, and its old entry in the order is
    // passed over as its place no longer matches.
    if (!orderStale_ && (orderPlaces_.empty() || place >= orderPlaces_.back())) {
        order_.push_back(static_cast<std::uint32_t>(found->second));
        orderPlaces_.push_back(place);
    } else {
        orderStale_ = true;
    }
}

void HistoryFilter::kill(std::size_t slot) {
    Slot& dead = slots_[slot];
    dead.live = false;
    deadBytes_ += dead.end - dead.start + 1;
}

void HistoryFilter::remove(std::int64_t id) {
    const auto found = slotOf_.find(id);
    if (found == slotOf_.end()) {
        return;
    }
    // The text stays in the buffer, owned by no live entry.
    kill(found->second);
    slotOf_.erase(found);
}

void HistoryFilter::clear() {
    buffer_.assign(1, '\0');
    slots_.clear();
    slotOf_.clear();
    deadBytes_ = 0;
    order_.clear();
    orderPlaces_.clear();
    orderStale_ = false;
}

bool HistoryFilter::wasteful() const {
    return deadBytes_ > (1u << 20) && deadBytes_ > buffer_.size() / 2;
}

const std::vector<std::uint32_t>& HistoryFilter::order() const {
    if (orderStale_) {
        order_.clear();
        orderPlaces_.clear();
        for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
            if (slots_[slot].live) {
                order_.push_back(static_cast<std::uint32_t>(slot));
            }
        }
        std::stable_sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
            return slots_[a].place < slots_[b].place;
        });
        for (const std::uint32_t slot : order_) {
            orderPlaces_.push_back(slots_[slot].place);
        }
        orderStale_ = false;
    }
    return order_;
}

std::vector<std::int64_t> HistoryFilter::find(std::string_view foldedQuery,
                                              std::size_t limit) const {
    return findAny({foldedQuery}, limit).ids;
}

HistoryFilter::Found HistoryFilter::findAny(const std::vector<std::string_view>& foldedQueries,
                                            std::size_t limit) const {
    Found found;
    std::vector<std::string_view> queries;
    for (const std::string_view query : foldedQueries) {
        if (!query.empty()) {
            queries.push_back(query);
        }
    }
    if (queries.empty()) {
        return found;
    }
    const std::vector<std::uint32_t>& byPlace = order();
    const std::string_view buffer(buffer_);
    // Newest first, so the scan ends at the first entry past the limit.
    for (std::size_t k = byPlace.size(); k-- > 0;) {
        const Slot& slot = slots_[byPlace[k]];
        if (!slot.live || slot.place != orderPlaces_[k]) {
            continue; // removed, or recorded again and listed later
        }
        const std::string_view text = buffer.substr(slot.start, slot.end - slot.start);
        const bool hit = std::any_of(queries.begin(), queries.end(),
                                     [text](std::string_view query) { return holds(text, query); });
        if (!hit) {
            continue;
        }
        if (found.ids.size() == limit) {
            found.complete = false;
            break;
        }
        found.ids.push_back(slot.id);
    }
    found.total = found.ids.size() + (found.complete ? 0 : 1);
    return found;
}

} // namespace dedidore
