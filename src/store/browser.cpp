/*
 * Keeps one browsed list as a shared, immutable array, with a selected row that setEntries resets
 * and select clamps.
 */
#include "store/browser.h"

#include <algorithm>

namespace dedidore {

void BrowserLevel::setEntries(TextArray entries) {
    entries_ = std::make_shared<const TextArray>(std::move(entries));
    selected_ = -1;
}

void BrowserLevel::select(int row) {
    // In an empty list count() - 1 is -1, so any row selects nothing.
    selected_ = row < 0 ? -1 : std::min(row, count() - 1);
}

Text BrowserLevel::entry(int row) const {
    if (row < 0 || row >= count()) {
        return {};
    }
    return (*entries_)[static_cast<std::size_t>(row)];
}

} // namespace dedidore
