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

} // namespace
} // namespace dedidore
