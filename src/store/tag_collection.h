// Categories of tags as another tool's file brings them and as an export
// takes them out: what the library's writer turns into a database, and what
// is read back from one. Texts are GBK, items as a database stores them
// ("english，中文" or a bare prompt).
#pragma once

#include <utility>
#include <vector>

#include "text/text.h"

namespace dedidore {

struct CollectedCategory {
    Text name;
    TextArray items; // in order, as stored
    // Each item's remark; an item without one is not listed.
    std::vector<std::pair<Text, Text>> remarks;
    bool operator==(const CollectedCategory&) const = default;
};

using TagCollection = std::vector<CollectedCategory>;

} // namespace dedidore
