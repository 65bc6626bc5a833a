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

TEST(WithPromptAppended, OneCommaBetweenAndOneAtTheEnd) {
    struct Case {
        const char* tagSet;
        const char* prompt;
        const char* expected;
    };
    const Case cases[] = {
        {"(long hair),", "photo of a duck", "(long hair),photo of a duck,"},
        {"(long hair)", "photo of a duck", "(long hair),photo of a duck,"},
        {"", "photo of a duck", "photo of a duck,"},
        {"a, ", "b, c,", "a, b, c,"},
        {"a,\n", "b\n\n", "a,\nb,"},
        {"a,", "", "a,"},
        {"a", " \n", "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withPromptAppended(c.tagSet, c.prompt), c.expected)
            << c.tagSet << " + " << c.prompt;
    }
    // The second byte of a GBK character is never taken for a comma.
    EXPECT_EQ(withPromptAppended(gbk(u8"长发"), "x"), gbk(u8"长发") + ",x,");
}

TEST(WithPromptInserted, CommasOnlyWhereTheNeighboursLackThem) {
    struct Case {
        const char* tagSet;
        std::size_t at;
        const char* prompt;
        const char* expected;
    };
    const Case cases[] = {
        {"a,b,", 2, "x", "a,x,b,"},
        {"a,b,", 1, "x", "a,x,b,"}, // the comma after it is the tag set's
        {"a,b,", 0, "x", "x,a,b,"}, // nothing before: no comma
        {"ab", 1, "x", "a,x,b"},    // a word cut: both sides get one
        {"a, b", 3, "x", "a, x,b"}, // blanks aside before
        {"a ,b", 1, "x", "a,x ,b"}, // and after
        {"a,", 99, "x", "a,x,"},    // past the end: appended
        {"a,", 1, " \n", "a,"},     // an empty prompt changes nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withPromptInserted(c.tagSet, c.at, c.prompt), c.expected)
            << c.tagSet << " @" << c.at << " + " << c.prompt;
    }
}

TEST(WithTagPlaced, TheTagAndACommaExactlyAtThePlace) {
    EXPECT_EQ(withTagPlaced("a,b,", 2, "hair"), "a,hair,b,");
    EXPECT_EQ(withTagPlaced("", 0, "hair"), "hair,");
    // Placed again, not wrapped in brackets as a double-click does.
    EXPECT_EQ(withTagPlaced("hair,", 5, "hair"), "hair,hair,");
    EXPECT_EQ(withTagPlaced(gbk(u8"长发"), 2, "x"), gbk(u8"长") + "x," + gbk(u8"发"));
}

} // namespace
} // namespace dedidore::test
