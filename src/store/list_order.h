// The order of the sorted tag list: ascending, ASCII letters without regard
// to case, like the sorted list controls users know from Windows. Two-byte
// characters compare by their GBK codes, which orders common Chinese
// characters by pinyin; the full-width comma "，" between a tag's two parts
// comes before every other character, so a tag precedes its longer relatives.
#pragma once

#include <string_view>

#include "text/text.h"

namespace dedidore {

bool listOrderLess(std::string_view a, std::string_view b);

// Sorts once, stably, so entries that compare equal keep their stored order.
void sortForList(TextArray& items);

} // namespace dedidore
