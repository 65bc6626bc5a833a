#include "store/list_order.h"

#include <algorithm>
#include <cstdint>

namespace dedidore {

namespace {

// Letters folded only in one-byte characters, so the second byte of a
// two-byte character keeps its value. Comparing folded texts byte by byte
// then compares them character by character, since a lead byte (0x80 and
// above) never equals a one-byte character.
//
// The full-width comma that joins a tag's two parts becomes the byte 0, ahead
// of every character, so "zipper，拉链" comes right before "zipper_dress，...";
// the bytes 0 and 1 themselves become 1 0 and 1 1 to keep their places after it.
void appendFolded(Text& out, std::string_view text) {
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size()); // the most: every byte a 0 or a 1
    std::size_t to = start;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t step = characterLength(text, i);
        const char c = text[i];
        if (step == 2) {
            if (c == '\xA3' && text[i + 1] == '\xAC') {
                out[to++] = '\0';
            } else {
                out[to++] = c;
                out[to++] = text[i + 1];
            }
        } else if (c >= 'A' && c <= 'Z') {
            out[to++] = static_cast<char>(c - 'A' + 'a');
        } else {
            if (c == '\0' || c == '\1') {
                out[to++] = '\1';
            }
            out[to++] = c;
        }
        i += step;
    }
    out.resize(to);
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
    folded.reserve(2 * total);
    std::vector<Entry> entries;
    entries.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t offset = folded.size();
        appendFolded(folded, items[i]);
        entries.push_back({static_cast<std::uint32_t>(offset),
                           static_cast<std::uint32_t>(folded.size() - offset),
                           static_cast<std::uint32_t>(i)});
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
