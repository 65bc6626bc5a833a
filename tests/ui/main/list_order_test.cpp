/*
 * Checks sortForList and listOrderLess. Text sorts ascending by bytes, with ASCII letters compared
 * without regard to case. Empty text, digits and punctuation come before letters, and GBK
 * double-byte text comes after them. The second byte of a Chinese character is never case-folded,
 * even when it falls in the ASCII letter range.
 */
#include "ui/main/list_order.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore::test {
namespace {

TEST(ListOrder, AscendingWithoutRegardToAsciiCase) {
    TextArray items = {gbk(u8"zebra，斑马"),
                       gbk(u8"猫，cat"),
                       "Banana",
                       "apple",
                       "banana",
                       "",
                       gbk(u8"阿姨"),
                       "10",
                       "9",
                       "_x"};
    // The expected order shows that "_x" (0x5F) sorts before "apple" (0x61), so letters compare as
    // lowercase. "10" precedes "9" because comparison is by bytes, not by number. GBK lead bytes
    // are at least 0x81, so Chinese text follows "zebra".
    sortForList(items);
    const TextArray expected = {"",
                                "10",
                                "9",
                                "_x",
                                "apple",
                                "Banana",
                                "banana",
                                gbk(u8"zebra，斑马"),
                                gbk(u8"阿姨"),
                                gbk(u8"猫，cat")};
    EXPECT_EQ(items, expected);
}

TEST(ListOrder, SecondBytesOfChineseCharactersAreNotFolded) {
    // 癮 (B0 61) and 癆 (B0 41): their second bytes look like "a" and "A".
    EXPECT_TRUE(listOrderLess("\xB0\x41", "\xB0\x61"));
    // If the second bytes were folded, these two would compare equal, and both calls would return
    // false.
    EXPECT_FALSE(listOrderLess("\xB0\x61", "\xB0\x41"));
    // Equal text is not less than itself, so the ordering is strict.
    EXPECT_FALSE(listOrderLess("a", "a"));
}

} // namespace
} // namespace dedidore::test
