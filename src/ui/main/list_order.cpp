#include "ui/main/list_order.h"

#include <algorithm>

namespace dedidore {

namespace {

unsigned char folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// -1, 0 or 1; letters folded only in one-byte characters.
int compareFolded(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size()) {
        const std::size_t stepA = characterLength(a, i);
        const std::size_t stepB = characterLength(b, i);
        for (std::size_t k = 0; k < std::min(stepA, stepB); ++k) {
            const unsigned char x =
                stepA == 1 ? folded(a[i + k]) : static_cast<unsigned char>(a[i + k]);
            const unsigned char y =
                stepB == 1 ? folded(b[i + k]) : static_cast<unsigned char>(b[i + k]);
            if (x != y) {
                return x < y ? -1 : 1;
            }
        }
        if (stepA != stepB) {
            return stepA < stepB ? -1 : 1;
        }
        i += stepA;
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

bool listOrderLess(std::string_view a, std::string_view b) {
    const int folded = compareFolded(a, b);
    if (folded != 0) {
        return folded < 0;
    }
    return compareText(a, b) < 0; // "Apple" before "apple": a fixed order for equal folds
}

void sortForList(TextArray& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const Text& a, const Text& b) { return listOrderLess(a, b); });
}

} // namespace dedidore
