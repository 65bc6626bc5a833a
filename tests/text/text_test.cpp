/*
 * These tests check the byte-string helpers on ASCII and GBK text: comparison, joining, searching,
 * cutting, replacing, splitting and lead-byte detection. Search, replace and split step through
 * the text one character at a time, taking a byte in 0x81–0xFE together with the byte after it. So
 * a pattern never matches starting from the second byte of a two-byte character, and a lone lead
 * byte at the end stops the walk.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore {
namespace {

using test::gbk;

// "中文" is D6 D0 CE C4; "癮" is B0 61, whose second byte is the letter "a".
const std::string kZhongWen = "\xD6\xD0\xCE\xC4";

// Bytes compare as unsigned, so 0xB0 sorts after 'a' and 'A' (0x41) before 'a' (0x61). A prefix
// sorts first, and the result is always -1, 0 or 1 in these cases.
TEST(CompareText, OrdersByUnsignedBytesWithPrefixSmaller) {
    struct Case {
        std::string a, b;
        int expected;
    };
    const Case cases[] = {
        {"", "", 0},          {"abc", "abc", 0},     {"abc", "abd", -1},
        {"abd", "abc", 1},    {"ab", "abc", -1},     {"abc", "ab", 1},
        {"", "a", -1},        {"a", "\xB0\xA1", -1}, // 0xB0 > 'a' as unsigned
        {"\xB0\xA1", "a", 1}, {"A", "a", -1},        // case matters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareText(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(JoinTexts, ConcatenatesInOrderAndSkipsNothingButEmptyArguments) {
    EXPECT_EQ(joinTexts("a", "", "b", std::string("c")), "abc");
    EXPECT_EQ(joinTexts("", ""), "");
    EXPECT_EQ(joinTexts(gbk(u8"新建"), "tag"), gbk(u8"新建tag"));
}

// The result is a 1-based position, or -1 when nothing matches. An empty pattern gives 1 in
// non-empty text but -1 in empty text. In "\xB0" "aa", the walk takes B0 61 as one character and
// resumes at the third byte, so "a" is found at 3.
TEST(FindText, FollowsTheCharacterSteppingRules) {
    struct Case {
        std::string text, pattern;
        int expected;
    };
    const Case cases[] = {
        {"abc", "", 1},
        {"", "", -1},
        {"", "a", -1},
        {"ab", "abc", -1},
        {"abcabc", "c", 3},
        {"abcabc", "bc", 2},
        {"Hair", "hair", -1},
        {kZhongWen, "\xD0\xCE", -1}, // bytes 2-3 straddle two characters
        {kZhongWen, "\xCE\xC4", 3},
        {"\xB0"
         "a",
         "a", -1}, // "a" is the second byte of 癮
        {"\xB0"
         "aa",
         "a", 3},             // the next "a" starts a character
        {"x\xB0", "\xB0", 2}, // a high last byte can still match itself
        {"\xB0", "a", -1},    // lone high last byte stops the walk
        {gbk(u8"长发，long hair"), "long hair", 7},
        {"long hair", "long hair", 1},
        {gbk(u8"中文tag"), "tag", 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findText(c.text, c.pattern), c.expected)
            << "text=" << c.text << " pattern=" << c.pattern;
    }
}

// The count is in bytes, not characters: negative counts clamp to 0 and large ones to the length.
// Three bytes of kZhongWen cut its second character in half.
TEST(LeftText, CountsBytesAndClamps) {
    struct Case {
        std::string text;
        int count;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 0, ""},
        {"abc", -5, ""},
        {"abc", 2, "ab"},
        {"abc", 3, "abc"},
        {"abc", 99, "abc"},
        {"", 3, ""},
        {kZhongWen, 3, "\xD6\xD0\xCE"}, // cuts a character in half
    };
    for (const auto& c : cases) {
        EXPECT_EQ(leftText(c.text, c.count), c.expected) << c.text << " " << c.count;
    }
}

// After each match the scan resumes past the matched text in the input. So "aaa" with "a"→"aa"
// gives six a's, and "aaa" with "aa"→"b" gives "ba".
TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanning) {
    struct Case {
        std::string text, pattern, replacement, expected;
    };
    const Case cases[] = {
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},
        {"aaa", "a", "aa", "aaaaaa"}, // doubles once, never rescanned
        {"aaaa", "aa", "b", "bb"},    // non-overlapping
        {"aaa", "aa", "b", "ba"},
        {"1girl,1girl,", "1girl", "(1girl)", "(1girl),(1girl),"},
        {"a,b,a", "a", "", ",b,"},               // empty replacement deletes
        {kZhongWen, "\xD0\xCE", "X", kZhongWen}, // never from a second byte
        {"\xB0"
         "a"
         "a",
         "a", "b",
         "\xB0"
         "ab"},
        {"long hair,", "hair", "{hair}", "long {hair},"},
        {"ab", "abc", "x", "ab"},
        {gbk(u8"甲；乙；"), gbk(u8"；"), ",", gbk(u8"甲,乙,")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replaceAll(c.text, c.pattern, c.replacement), c.expected)
            << c.text << " / " << c.pattern;
    }
}

// A separator at the very end adds no empty piece, but empty pieces before or between separators
// stay, so "；；" gives two empty strings. Empty text gives no pieces, and an empty separator
// returns the text whole.
TEST(SplitText, KeepsEmptyPiecesButNoTrailingOne) {
    const std::string sep = gbk(u8"；");
    struct Case {
        std::string text, separator;
        TextArray expected;
    };
    const Case cases[] = {
        {"", sep, {}},
        {"abc", "", {"abc"}},
        {"abc", sep, {"abc"}},
        {sep, sep, {""}},
        {gbk(u8"A；B；"), sep, {"A", "B"}},
        {gbk(u8"A；；B"), sep, {"A", "", "B"}},
        {gbk(u8"；A"), sep, {"", "A"}},
        {gbk(u8"人物；；服装；"), sep, {gbk(u8"人物"), "", gbk(u8"服装")}},
        {gbk(u8"人物；服装"), sep, {gbk(u8"人物"), gbk(u8"服装")}},
        {gbk(u8"；；"), sep, {"", ""}},
        {"a,b,,c,", ",", {"a", "b", "", "c"}},
        {"\xB0"
         "a,b",
         "a,",
         {"\xB0"
          "a,b"}},                      // no split from a second byte
        {"ab\xB0", "b", {"a", "\xB0"}}, // lone high last byte ends the walk
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitText(c.text, c.separator), c.expected) << c.text;
    }
}

// Positions outside the text, whether negative or past the end, give false rather than an error.
TEST(IsLeadByteAt, IsTrueForGbkLeadBytesOnly) {
    struct Case {
        std::string text;
        int position;
        bool expected;
    };
    const Case cases[] = {
        {gbk(u8"一个女孩"), 0, true},
        {"1girl", 0, false},
        {"", 0, false},
        {"abc", -1, false},
        {"abc", 5, false},
        {"\x80", 0, false}, // 0x80 is outside 0x81-0xFE
        {"\xFF", 0, false},
        {"\x81", 0, true},
        {"\xFE", 0, true},
        {"a\xB0", 1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isLeadByteAt(c.text, c.position), c.expected) << c.text << " " << c.position;
    }
}

} // namespace
} // namespace dedidore
