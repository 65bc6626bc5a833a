#include "ui/main/list_order.h"

#include <algorithm>
#include <cstdint>

namespace dedidore {

namespace {

// Letters folded only in one-byte characters, so the second byte of a
// two-byte character keeps its value. Comparing folded texts byte by byte
// then compares them character by character, since a lead byte (0x80 and
// above) never equals a one-byte character.
void appendFolded(Text& out, std::string_view text) {
    const std::size_t start = out.size();
    out.append(text);
    for (std::size_t i = start; i < out.size();) {
        const std::size_t step = characterLength(out, i);
        if (step == 1 && out[i] >= 'A' && out[i] <= 'Z') {
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
        }
        i += step;
    }
}

Text foldedForOrder(std::string_view text) {
    Text folded;
    appendFolded(folded, text);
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
    // Every item is folded once into one buffer, and small records pointing
    // into it are sorted, not the texts themselves.
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t index;
    };
    std::size_t total = 0;
    for (const Text& item : items) {
        total += item.size();
    }
    Text folded;
    folded.reserve(total);
    std::vector<Entry> entries;
    entries.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        entries.push_back({static_cast<std::uint32_t>(folded.size()),
                           static_cast<std::uint32_t>(items[i].size()),
                           static_cast<std::uint32_t>(i)});
        appendFolded(folded, items[i]);
    }
    const std::string_view all(folded);
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        const int byFold = all.substr(a.offset, a.length).compare(all.substr(b.offset, b.length));
        if (byFold != 0) {
            return byFold < 0;
        }
        const int byBytes = items[a.index].compare(items[b.index]);
        return byBytes != 0 ? byBytes < 0 : a.index < b.index; // stable
    });
    TextArray sorted;
    sorted.reserve(items.size());
    for (const Entry& entry : entries) {
        sorted.push_back(std::move(items[entry.index]));
    }
    items = std::move(sorted);
}

} // namespace dedidore
