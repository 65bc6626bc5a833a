#include "store/tag_word.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore {
namespace {

using test::gbk;

// "|" marks the cursor in the text; the word's range is shown as "[...]"
// around the same text.
struct Marked {
    std::string text;
    std::size_t cursor;
};

Marked unmark(std::string_view marked) {
    const std::size_t bar = marked.find('|');
    return {Text(marked.substr(0, bar)) + Text(marked.substr(bar + 1)), bar};
}

TEST(TagWordAt, RunsFromTheLastSeparatorToTheEndOfTheWord) {
    struct Case {
        std::string marked; // the text with the cursor
        std::string range;  // the same text with the replaced range in brackets
        std::string typed;
    };
    const Case cases[] = {
        {"lo|", "<lo>", "lo"},
        {"1girl,lo|", "1girl,<lo>", "lo"},
        {"1girl, lo|", "1girl, <lo>", "lo"},
        {"1girl,\nlo|", "1girl,\n<lo>", "lo"},
        {"a,long h|", "a,<long h>", "long h"},
        {"a,long |", "a,<long >", "long"},
        // The rest of the word after the cursor is replaced too, up to the
        // next separator or closing bracket, and never a weight.
        {"a,lo|ng hair,b", "a,<long hair>,b", "lo"},
        {"a,lo|ng hair ,b", "a,<long hair> ,b", "lo"},
        {"(lo|ng hair:1.2)", "(<long hair>:1.2)", "lo"},
        {"((lo|))", "((<lo>))", "lo"},
        {"[x,{lo|}]", "[x,{<lo>}]", "lo"},
        {"(x:1.2) lo|", "(x:1.2) <lo>", "lo"},
        // An escaped bracket is part of the word.
        {"ganyu \\(gen|", "<ganyu \\(gen>", "ganyu \\(gen"},
        {"a\\,b|", "<a\\,b>", "a\\,b"},
        // Chinese separators and words.
        {gbk(u8"长发，单|"), gbk(u8"长发，<单>"), gbk(u8"单")},
        {gbk(u8"长发，　单|"), gbk(u8"长发，　<单>"), gbk(u8"单")},
        // Nothing typed yet.
        {"a,|", "a,<>", ""},
        {"a, |b", "a, <b>", ""},
        {"|", "<>", ""},
        {"a, |", "a, <>", ""},
    };
    for (const Case& c : cases) {
        const Marked m = unmark(c.marked);
        const TagWord word = tagWordAt(m.text, m.cursor);
        const std::string shown = m.text.substr(0, word.begin) + "<" +
                                  m.text.substr(word.begin, word.end - word.begin) + ">" +
                                  m.text.substr(word.end);
        EXPECT_EQ(shown, c.range) << c.marked;
        EXPECT_EQ(word.typed, c.typed) << c.marked;
    }
}

TEST(TagWordAt, ACursorInsideACharacterStandsAfterIt) {
    const std::string text = gbk(u8"a,长");
    const TagWord word = tagWordAt(text, 3);
    EXPECT_EQ(word.typed, gbk(u8"长"));
    EXPECT_EQ(word.end, text.size());
    EXPECT_EQ(tagWordAt("a\\(", 2).typed, "a\\(");
    EXPECT_EQ(tagWordAt("ab", 99).typed, "ab") << "a cursor past the end is at the end";
    // A trail byte that looks like "," or "(" is part of its character.
    EXPECT_EQ(tagWordAt("x\x81(y", 4).typed, "x\x81(y");
    EXPECT_EQ(tagWordAt("x\x81,y", 4).typed, "x\x81,y");
}

TEST(WorthLookingUp, TwoAsciiCharactersOrOneChinese) {
    EXPECT_FALSE(worthLookingUp(""));
    EXPECT_FALSE(worthLookingUp("l"));
    EXPECT_TRUE(worthLookingUp("lo"));
    EXPECT_TRUE(worthLookingUp("\\("));
    EXPECT_TRUE(worthLookingUp(gbk(u8"长")));
    EXPECT_TRUE(worthLookingUp(gbk(u8"a长")));
    EXPECT_FALSE(worthLookingUp("\xB3")) << "half a character is one byte";
}

TEST(InsertTag, ReplacesTheWordAndAddsACommaUnlessOneFollows) {
    struct Case {
        std::string marked;
        std::string tag;
        std::string after; // with the cursor after the insertion
    };
    const Case cases[] = {
        {"lo|", "long hair", "long hair,|"},
        {"1girl, lo|", "long hair", "1girl, long hair,|"},
        {"a,lo|ng,b", "long hair", "a,long hair|,b"},
        {"a,lo| ,b", "long hair", "a,long hair| ,b"},
        {gbk(u8"a,lo|，b"), "long hair", gbk(u8"a,long hair|，b")},
        {"a,lo|\nb", "long hair", "a,long hair,|\nb"},
        {"(lo|:1.2)", "long hair", "(long hair,|:1.2)"},
        {"lo| hair", "long hair", "long hair,|"},
        {gbk(u8"长|"), gbk(u8"长发"), gbk(u8"长发,|")},
        {"ganyu \\(g|", "ganyu \\(genshin impact\\)", "ganyu \\(genshin impact\\),|"},
        // The tag goes in even when the tag set holds it already.
        {"long hair,lo|", "long hair", "long hair,long hair,|"},
    };
    for (const Case& c : cases) {
        const Marked m = unmark(c.marked);
        const TagInsertion insertion = insertTag(m.text, tagWordAt(m.text, m.cursor), c.tag);
        const std::string result =
            m.text.substr(0, insertion.begin) + insertion.text + "|" + m.text.substr(insertion.end);
        EXPECT_EQ(result, c.after) << c.marked;
    }
}

TEST(TagAt, TheTagUnderAPlaceWithoutItsEmphasis) {
    struct Case {
        std::string marked; // "|" before the character under the mouse
        std::optional<std::string> tag;
    };
    const Case cases[] = {
        {"|long hair,b", "long hair"},
        {"long h|air,b", "long hair"},
        {"a, |long hair ,b", "long hair"},
        {"a,((long |hair)),b", "long hair"},
        {"a,(long hair:1.|2),b", "long hair"},
        {"a,(long |hair:1.2),b", "long hair"},
        {"[{|x}]", "x"},
        {"[{x|}]", std::nullopt},
        {"re:|zero", "re:zero"},
        {"ganyu \\(gen|shin impact\\)", "ganyu \\(genshin impact\\)"},
        {gbk(u8"长|发，单人"), gbk(u8"长发")},
        {gbk(u8"长发，|单人"), gbk(u8"单人")},
        // Between tags: a separator, a bracket, a blank.
        {"a|,b", std::nullopt},
        {"a,|(b)", std::nullopt},
        {"a,| b", std::nullopt},
        {"a,b|", std::nullopt},
        {"(x:|1.2)", "x"},
    };
    for (const Case& c : cases) {
        const Marked m = unmark(c.marked);
        EXPECT_EQ(tagAt(m.text, m.cursor), c.tag) << c.marked;
    }
}

TEST(PostCountLabel, ShortAsTagCompletionShowsIt) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0"},        {999, "999"},      {1000, "1k"},      {1050, "1k"},
        {3400, "3.4k"},  {9999, "9.9k"},    {12345, "12k"},    {999999, "999k"},
        {1000000, "1M"}, {1234567, "1.2M"}, {12345678, "12M"}, {4294967295U, "4294M"},
    };
    for (const auto& [count, label] : cases) {
        EXPECT_EQ(postCountLabel(count), label) << count;
    }
}

} // namespace
} // namespace dedidore
