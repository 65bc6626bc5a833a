#include "store/tag_set_composition.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore::test {
namespace {

TEST(ComposeTagSet, AppendsOrWrapsEveryOccurrence) {
    struct Case {
        std::u8string tagSet, item, emphasis, expected;
    };
    const Case cases[] = {
        {u8"", u8"1girl，一个女孩", u8"()", u8"1girl,"},
        {u8"1girl,", u8"1girl，一个女孩", u8"()", u8"(1girl),"},
        {u8"(1girl),", u8"1girl，一个女孩", u8"{}", u8"({1girl}),"},
        {u8"very long hair,", u8"long hair，长发", u8"()", u8"very (long hair),"},
        {u8"a,a,", u8"a，甲", u8"()", u8"(a),(a),"},
        {u8"Solo,", u8"solo，单人", u8"()", u8"Solo,solo,"},
        {u8"", u8"a，b，c", u8"()", u8"a，b，c,"},
        {u8"", u8"，空", u8"()", u8","},
        {u8"x,", u8"，空", u8"()", u8"x,"},
        {u8"癮,", u8"a，甲", u8"()", u8"癮,a,"}, // "a" is the second byte of 癮
        {u8"x,", u8"长发，", u8"{}", u8"x,长发，,"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(composeTagSet(gbk(c.tagSet), gbk(c.item), gbk(c.emphasis)), gbk(c.expected))
            << std::string(c.tagSet.begin(), c.tagSet.end()) << " + "
            << std::string(c.item.begin(), c.item.end());
    }
}

} // namespace
} // namespace dedidore::test
