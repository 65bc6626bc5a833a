/*
 * Tests how a stored tag item is split, where an item is an English and a Chinese side joined by a
 * full-width comma. englishPart picks the English side, tagParts splits both sides for editing,
 * and joinTagParts puts them back in the stored order. Every literal is UTF-8 and is converted to
 * GBK before each call.
 */
#include "store/english_part.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore {
namespace {

using test::gbk;

TEST(EnglishPart, PicksTheEnglishSideOfTwoPieces) {
    struct Case {
        std::u8string item, expected;
    };
    // Only items of exactly two pieces are split. A side counts as Chinese by its first character,
    // so with two Chinese sides ("红，红色") the second is taken, and with two ASCII sides the first.
    // The blank before the comma stays with "long hair ".
    const Case cases[] = {
        {u8"1girl，一个女孩", u8"1girl"},
        {u8"一个女孩，1girl", u8"1girl"},
        {u8"红，红色", u8"红色"},
        {u8"a，b", u8"a"},
        {u8"a，b，c", u8"a，b，c"},
        {u8"长发，", u8"长发，"},
        {u8"，长发", u8""},
        {u8"long hair ， 长发", u8"long hair "},
        {u8"solo", u8"solo"},
        {u8"", u8""},
        {u8"长发，long hair", u8"long hair"},
        {u8"（括号），x", u8"x"}, // any full-width first character counts as Chinese
    };
    for (const auto& c : cases) {
        EXPECT_EQ(englishPart(gbk(c.item)), gbk(c.expected))
            << std::string(c.item.begin(), c.item.end());
    }
}

TEST(TagParts, SplitsForEditingAndJoinsBackAsStored) {
    struct Case {
        std::u8string item, english, chinese;
    };
    const Case cases[] = {
        {u8"1girl，一个女孩", u8"1girl", u8"一个女孩"},
        {u8"一个女孩，1girl", u8"1girl", u8"一个女孩"},
        {u8"solo", u8"solo", u8""},
        {u8"长发", u8"", u8"长发"},
        // Not two sides that can be told apart: one side, kept whole.
        {u8"a，b，c", u8"a，b，c", u8""},
        {u8"长发，", u8"", u8"长发，"},
        {u8"，长发", u8"", u8"，长发"},
        {u8"", u8"", u8""},
    };
    for (const auto& c : cases) {
        const std::string item = gbk(c.item);
        const TagParts parts = tagParts(item);
        EXPECT_EQ(parts.english, gbk(c.english)) << item;
        EXPECT_EQ(parts.chinese, gbk(c.chinese)) << item;
        // Joining straight after splitting must give the item back byte for byte, even when the
        // whole item was kept as one side.
        EXPECT_EQ(joinTagParts(parts), item) << "an untouched item comes back as it was";
    }
}

// The side stored first stays first after an edit. A one-sided item gets its new Chinese side
// after a comma, and clearing that side drops the comma too.
TEST(TagParts, AnEditedSideKeepsTheStoredOrder) {
    TagParts parts = tagParts(gbk(u8"长发，long hair"));
    parts.chinese = gbk(u8"长头发");
    EXPECT_EQ(joinTagParts(parts), gbk(u8"长头发，long hair"));

    parts = tagParts("solo");
    parts.chinese = gbk(u8"单人");
    EXPECT_EQ(joinTagParts(parts), gbk(u8"solo，单人"));

    parts = tagParts(gbk(u8"solo，单人"));
    parts.chinese.clear();
    EXPECT_EQ(joinTagParts(parts), "solo");
}

} // namespace
} // namespace dedidore
