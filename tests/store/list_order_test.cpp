/*
 * Fixes the order lists are shown in. sortForList sorts a TextArray in place by listOrderLess,
 * which compares bytes with ASCII letters folded to one case but leaves the second byte of a
 * two-byte GBK character unfolded. The full-width comma between a tag's parts ranks below every
 * other character, so a shorter first part sorts ahead of longer ones that share its start. Texts
 * that fold equal are then ordered by their raw bytes.
 */
#include "store/list_order.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore::test {
namespace {

TEST(ListOrder, AscendingWithoutRegardToAsciiCase) {
    // Expected: the empty text first, digits by bytes ("10" before "9"), "_x" ahead of the letters
    // as lower-case letters would place it, "Banana" before "banana" by bytes once they fold
    // equal, and ASCII ahead of GBK characters.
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
    EXPECT_FALSE(listOrderLess("\xB0\x61", "\xB0\x41"));
    EXPECT_FALSE(listOrderLess("a", "a"));
}

TEST(ListOrder, TheCommaBetweenATagsPartsComesBeforeEveryCharacter) {
    // "zip，" before "zipper，", and "zipper，" before "zipper " because the comma ranks below a
    // space, which in turn sorts before "_".
    TextArray items = {gbk(u8"zipper_dress，拉链连衣裙"), gbk(u8"zoo，动物园"),
                       gbk(u8"zipper，拉链"), gbk(u8"zipper dress，拉链裙"), gbk(u8"zip，拉")};
    sortForList(items);
    const TextArray expected = {gbk(u8"zip，拉"), gbk(u8"zipper，拉链"),
                                gbk(u8"zipper dress，拉链裙"), gbk(u8"zipper_dress，拉链连衣裙"),
                                gbk(u8"zoo，动物园")};
    EXPECT_EQ(items, expected);

    struct Case {
        const char* why;
        std::string before, after;
    };
    const Case cases[] = {
        {"the end of the text before the comma", "a", gbk(u8"a，")},
        {"before a space", gbk(u8"a，"), "a "},
        {"before the bytes 0 and 1", gbk(u8"a，"), std::string("a\0", 2)},
        {"0 and 1 keep their order", std::string("a\0", 2), "a\x01"},
        {"1 and 2 keep their order", "a\x01", "a\x02"},
        {"before its GBK neighbour ！", gbk(u8"a，"), gbk(u8"a！")},
        {"before other punctuation", gbk(u8"a，z"), gbk(u8"a、")},
        {"case still folded after it", gbk(u8"a，b"), gbk(u8"A，c")},
        {"equal folds by bytes", gbk(u8"Apple，x"), gbk(u8"apple，x")},
        // B0 A3 is one character and AC A1 the next: no comma in between.
        {"only a whole character is the comma", "\xB0\xA3z", "\xB0\xA3\xAC\xA1"},
    };
    // Each pair is checked both ways, so the order is strict and the two texts are not taken as
    // equal.
    for (const auto& c : cases) {
        EXPECT_TRUE(listOrderLess(c.before, c.after)) << c.why;
        EXPECT_FALSE(listOrderLess(c.after, c.before)) << c.why;
    }
}

} // namespace
} // namespace dedidore::test
