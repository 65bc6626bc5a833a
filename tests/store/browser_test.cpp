/*
 * Checks BrowserLevel, one list of entries with a selection. The tests cover how select settles on
 * a row, that setEntries leaves nothing selected, and that entry answers rows outside the list
 * with an empty string.
 */
#include "store/browser.h"

#include <gtest/gtest.h>

namespace dedidore {
namespace {

TEST(BrowserLevel, SelectionFollowsTheListRules) {
    struct Case {
        TextArray entries;
        int select;
        int selected;
        Text current;
    };
    // A row past the end selects the last entry, so 7 on three entries gives 2. A negative row, or
    // any row on an empty list, gives -1 and an empty current(). An empty entry can still be
    // selected.
    const Case cases[] = {
        {{"a", "b", "c"}, 1, 1, "b"},
        {{"a", "b", "c"}, 7, 2, "c"}, // beyond the last entry: the last
        {{"a", "b"}, -1, -1, ""},
        {{}, 0, -1, ""}, // an empty list selects nothing
        {{"", "x"}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        BrowserLevel level;
        level.setEntries(c.entries);
        EXPECT_EQ(level.selected(), -1) << "new entries are not selected";
        level.select(c.select);
        EXPECT_EQ(level.selected(), c.selected) << c.select;
        EXPECT_EQ(level.current(), c.current) << c.select;
    }
}

TEST(BrowserLevel, EntriesKeepTheirBytes) {
    BrowserLevel level;
    // High bytes and an empty entry must come back exactly as set. Rows -1 and 4, which is one
    // past the last, read as empty.
    const TextArray bytes{"a\x80", "\xFF", "x\xB0", ""};
    level.setEntries(bytes);
    for (int row = 0; row < level.count(); ++row) {
        EXPECT_EQ(level.entry(row), bytes[static_cast<std::size_t>(row)]);
    }
    EXPECT_EQ(level.entry(-1), "");
    EXPECT_EQ(level.entry(4), "");
}

} // namespace
} // namespace dedidore
