// The walk over stored lists that every reader and writer of them shares.
#include "store/list_value.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore {
namespace {

using test::gbk;

// "\xB0\xA3\xBB\xB0" is two characters whose bytes hold "；" across them.
const std::string kStraddling = "\xB0\xA3\xBB\xB0";

// The cases write ";" for the "；" of the value.
std::string list(std::string value) {
    const std::string separator = gbk(u8"；");
    for (std::size_t at = value.find(';'); at != std::string::npos;
         at = value.find(';', at + separator.size())) {
        value.replace(at, 1, separator);
    }
    return value;
}

TEST(ListValue, ElementsAreWhatSplittingAtTheSeparatorGives) {
    const std::string values[] = {
        "",
        list("a;b;"),
        list("a;;b;"),
        list("a;b"), // a hand-edited value without its last separator
        list(";"),
        list(";;"),
        list("x") + "\xB0",          // ends in half a character
        kStraddling + list(";x;"),   // no separator inside a character
        "\xB0\xA3\xBB",              // the separator's bytes after a lead byte
        list("\xB0\xA3;\xBB\xB0;z"), // characters ending and starting with its bytes
        gbk(u8"人物；服装；1girl，一个女孩；"),
    };
    for (const std::string& value : values) {
        EXPECT_EQ(listElements(value), splitText(value, kListSeparator)) << value;
        std::vector<ListElement> elements = elementsOf(value);
        EXPECT_EQ(joinElements(elements), value) << "rewritten as it was: " << value;
    }
}

TEST(ListValue, RemovalTakesWholeEqualElementsOnly) {
    struct Case {
        std::string before, item;
        std::string kept;  // OpenElement::Kept, as deleting a tag does
        std::string moved; // OpenElement::Removed, as moving a tag does
    };
    const Case cases[] = {
        {list("a;b;a;"), "a", list("b;"), list("b;")},
        {list("a;b;"), "z", list("a;b;"), list("a;b;")},
        {gbk(u8"黑猫，cat；猫，cat；"), gbk(u8"猫，cat"), gbk(u8"黑猫，cat；"),
         gbk(u8"黑猫，cat；")},
        {list("Cat;cat;"), "Cat", list("cat;"), list("cat;")}, // letter case counts
        {list("x;x;"), "x", "", ""},
        {list("x;;y;"), "", list("x;y;"), list("x;y;")},
        {list("x;y"), "y", list("x;y"), list("x;")}, // a last element without its separator
        {list("x;x;x"), "x", "x", ""},
        {"", "x", "", ""},
        {kStraddling + list(";"), "\xB0", kStraddling + list(";"), kStraddling + list(";")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withoutElement(c.before, c.item), c.kept) << c.before;
        Bytes moved;
        EXPECT_EQ(withoutElement(c.before, c.item, OpenElement::Removed, moved),
                  c.moved != c.before)
            << c.before;
        EXPECT_EQ(moved, c.moved) << c.before;
    }
}

TEST(ListValue, AppendingPutsBackAMissingLastSeparator) {
    struct Case {
        std::string old, joined, appended;
    };
    const Case cases[] = {
        {list("x;"), "a", list("x;a;")},
        {"", list("a;b"), list("a;b;")},
        {list("x;y"), "z", list("x;y;z;")},
        {list("x;"), "", list("x;;")}, // an empty batch is one empty element
        // Ends in the bytes of "；", but they straddle a character.
        {"\xB0\xA3\xBB", "z", "\xB0\xA3\xBB" + list(";z;")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(appendedList(c.old, c.joined), c.appended) << c.old;
        bool open = false;
        EXPECT_FALSE(listHoldsName(c.old, "z", &open));
        Bytes appended;
        appendElement(c.old, open, c.joined, appended);
        EXPECT_EQ(appended, c.appended) << c.old;
    }
}

TEST(ListValue, NamesAreHeldAsProfileKeysMatchThem) {
    const std::vector<ListElement> elements = elementsOf(list("Cat;;dog;"));
    EXPECT_TRUE(holdsExactly(elements, "Cat"));
    EXPECT_FALSE(holdsExactly(elements, "cat"));
    EXPECT_TRUE(holdsName(elements, "CAT"));
    EXPECT_TRUE(holdsName(elements, " cat ")) << "keys are read without blanks around them";
    EXPECT_FALSE(holdsName(elements, "")) << "an empty element names nothing";
    EXPECT_FALSE(holdsOtherSpelling(elements, "CAT", "Cat"));
    EXPECT_TRUE(holdsOtherSpelling(elements, "DOG", "Cat"));
    EXPECT_TRUE(listHoldsName(list("Cat;;dog;"), "DOG"));
}

} // namespace
} // namespace dedidore
