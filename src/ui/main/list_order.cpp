#include "ui/main/list_order.h"

#include <algorithm>

namespace dedidore {

namespace {

// Letters folded only in one-byte characters, so the second byte of a
// two-byte character keeps its value. Comparing folded texts byte by byte
// then compares them character by character, since a lead byte (0x80 and
// above) never equals a one-byte character.
Text foldedForOrder(std::string_view text) {
    Text folded(text);
    for (std::size_t i = 0; i < folded.size();) {
        const std::size_t step = characterLength(folded, i);
        if (step == 1 && folded[i] >= 'A' && folded[i] <= 'Z') {
            folded[i] = static_cast<char>(folded[i] - 'A' + 'a');
        }
        i += step;
    }
    return folded;
}

} // namespace

bool listOrderLess(std::string_view a, std::string_view b) {
    const int folded = compareText(foldedForOrder(a), foldedForOrder(b));
    if (folded != 0) {
        return folded < 0;
    }
    return compareText(a, b) < 0; // "Apple" before "apple": a fixed order for equal folds
}

void sortForList(TextArray& items) {
    // Fold each item once rather than in every comparison.
    struct Keyed {
        Text key;
        Text item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (Text& item : items) {
        keyed.push_back({foldedForOrder(item), std::move(item)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int folded = a.key.compare(b.key);
        return folded != 0 ? folded < 0 : a.item.compare(b.item) < 0;
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i] = std::move(keyed[i].item);
    }
}

} // namespace dedidore
