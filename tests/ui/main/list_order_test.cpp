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

} // namespace
} // namespace dedidore::test

#include "ui/runtime/qt_text.h"

namespace dedidore::test {
namespace {

TEST(ToQtList, ConvertsEachTextWhateverItHolds) {
    const TextArray texts = {gbk(u8"长发"), "", "a\nb", "x\xB0", gbk(u8"𠀀")};
    const QStringList list = toQtList(texts);
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[0], QString::fromUtf8(u8"长发"));
    EXPECT_EQ(list[1], QString());
    EXPECT_EQ(list[2], QStringLiteral("a\nb"));
    EXPECT_EQ(list[3], QStringLiteral("x\uFFFD"));
    EXPECT_EQ(list[4], QString::fromUtf8(u8"𠀀"));
    EXPECT_EQ(toQtList({"x\xB0", "y"}), QStringList({QStringLiteral("x\uFFFD"), "y"}));
    EXPECT_TRUE(toQtList({}).isEmpty());
}

} // namespace
} // namespace dedidore::test
