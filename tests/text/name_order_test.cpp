/*
 * Tests nameOrderLess and nameOrder. The names compare as upcased UTF-16 code units decoded from
 * UTF-8, with a bytewise tie-break only when those are equal. Bytes that are not valid UTF-8 sort
 * after every character, ordered by their value. nameOrder returns indices into its input, and the
 * second test sorts a shuffled folder through them.
 */
#include "text/name_order.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dedidore {
namespace {

// C++20 u8 literals are char8_t, so the bytes are reinterpreted into a std::string to serve as
// names.
std::string utf8(std::u8string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

TEST(NameOrder, ComparesUpcasedUtf16CodeUnits) {
    struct Case {
        const char* why;
        std::string before, after;
    };
    // Upcasing decides the ASCII cases: 'Z' (0x5A) comes before '_' (0x5F), 'Y' (0x59) before '['
    // (0x5B), and '@' (0x40) before 'A' (0x41). U+1F600 becomes the surrogates D83D DE00. That
    // places it after U+D55C and before U+FF0C, which a plain comparison of code points would not.
    const Case cases[] = {
        {"empty first", "", "a"},
        {"a prefix first", "a", "a.png"},
        {"ASCII letters without case", "a", "B"},
        {"ASCII letters without case", "B", "c"},
        {"upcased, so letters come before _", "zebra", "_x"},
        {"upcased, so letters come before _", "z", "_"},
        {"and before [", "y", "["},
        {"but after @", "@", "a"},
        {". before _", "zipper.png", "zipper_dress.png"},
        {"digits one by one", "10", "9"},
        {"digits before letters", "9", "A"},
        {"space first", "a b", "ab"},
        {"ties by bytes: capital first", "ABC", "abc"},
        {"ties by bytes: capital first", "Abc", "aBc"},
        {"the tie only when all else is equal", "abc", "ABD"},
        {"Latin-1 letters without case", "\u00e9a", "\u00c9b"},
        {"Latin-1 ties by bytes", "\u00c9", "\u00e9"},
        {"Greek by uppercase: \u03c9 is \u03a9", "\u03c9", "\u03aa"},
        {"micro sign by its uppercase, U+039C", "\u00b6", "\u00b5"},
        {"full-width letters without case", "\uff41", "\uff22"},
        {"Chinese by code point, not by GBK", "\u4eba\u7269.ini", "\u52a8\u7269.ini"},
        {"Chinese after ASCII", "zzz", "\u4e00"},
        {"beyond the BMP after U+D7FF", "\ud55c", "\U0001F600"},
        {"beyond the BMP before U+E000 (by surrogates)", "\U0001F600", "\uff0c"},
        {"beyond the BMP before U+F900", "\U00020000", "\uf900"},
        {"beyond the BMP not upcased", "\U00010400b", "\U00010428a"},
        {"a stray byte after every character", "\uffff", "\x80"},
        {"a stray byte after every character", "z\u00e9", "z\xC3"},
        {"a cut sequence is stray bytes", "\xE4\xBA\xBA", "\xE4\xBA"},
        {"stray bytes by value", "\x80", "\xFF"},
        {"an overlong form is stray bytes", "\U0010FFFF", "\xC0\x80"},
        {"an encoded surrogate is stray bytes", "\uffff", "\xED\xA0\x80"},
        {"past U+10FFFF is stray bytes", "\U0010FFFF", "\xF4\x90\x80\x80"},
    };
    for (const auto& c : cases) {
        // Both directions are checked, so each pair must be strictly ordered and not merely not
        // greater.
        EXPECT_TRUE(nameOrderLess(c.before, c.after))
            << c.why << ": " << c.before << " < " << c.after;
        EXPECT_FALSE(nameOrderLess(c.after, c.before))
            << c.why << ": " << c.after << " < " << c.before;
    }
    // Equal names are never less, and that holds for stray bytes too.
    EXPECT_FALSE(nameOrderLess("a", "a"));
    EXPECT_FALSE(nameOrderLess("\xFF", "\xFF"));
}

TEST(NameOrder, OrdersAWholeFolderWhateverOrderItCameIn) {
    const std::vector<std::string> expected = {
        "",
        "1.png",
        "10.png",
        "9.png",
        "A.png",
        "a.png",
        "a_b.png",
        "B.png",
        "zebra.png",
        "zipper.png",
        "zipper_dress.png",
        "_x.png",
        utf8(u8"\u00c9.png"),
        utf8(u8"\u00e9.png"),
        utf8(u8"人物.ini"),
        utf8(u8"动物.ini"),
        utf8(u8"😀.png"),
        utf8(u8"，.png"),
        "\xC3.png",
        "\xFF.png",
    };
    std::vector<std::string> shuffled = expected;
    // Reversing and then rotating by 7 gives an order that is neither sorted nor simply reversed.
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    // The views point into shuffled, and the returned indices are used to look up shuffled.
    const std::vector<std::string_view> views(shuffled.begin(), shuffled.end());

    std::vector<std::string> sorted;
    for (std::uint32_t index : nameOrder(views)) {
        sorted.push_back(shuffled.at(index));
    }
    EXPECT_EQ(sorted, expected);
    // An empty input gives an empty order.
    EXPECT_TRUE(nameOrder({}).empty());
}

} // namespace
} // namespace dedidore
