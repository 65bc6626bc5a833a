/*
 * ProfileSection parses one section of profile content in a single pass, and profileValue looks up
 * one key at a time. For every combination of sample content, section name and key, the two must
 * agree on whether a value exists and what it is. A second test checks that entries() lists each
 * key once in file order, keeping the first of any duplicate names and skipping comment lines.
 */
#include <gtest/gtest.h>

#include "text/profile.h"

namespace dedidore {
namespace {

// Whole sections read at once must give what a lookup of each key gives.
TEST(ProfileSection, GivesWhatProfileValueGives) {
    // The samples cover keys before any section, quoted and unquoted values, duplicate and empty
    // names, a vertical tab before a name, a repeated section, mixed line breaks, empty content
    // and content that ends without a break.
    const std::string contents[] = {
        "k0=before any section\r\n"
        "[ Main ]\r\n"
        "  Key  =  spaced value  \r\n"
        "quoted=\"  inside  \"\r\n"
        "single='x'\r\n"
        "mixed=\"x'\r\n"
        "empty=\r\n"
        "novalue\r\n"
        "eq=a=b\r\n"
        ";hidden=1\r\n"
        "dup=first\r\n"
        "DUP=second\r\n"
        "=no name\r\n"
        "\x0Bvt=after a vertical tab\r\n"
        "[main]\r\n"
        "other=in the second main\r\n"
        "[Next]\n"
        "key=next\n",
        // A UTF-8 byte order mark, lone CR line ends, two-byte names whose
        // second bytes look like letters, "]" and "=".
        "\xEF\xBB\xBF[main]\rkey=cr\r\xB0\x61=small\r\xB0\x41=capital\r[\xB0\x5D]\rk=v\r"
        "\xB0\x3D=x\r",
        "",
        "[main]",
        "[main]\r\nkey",
    };
    const std::string keys[] = {"key",   "KEY",      " key",     "\tkey ", "quoted",   "single",
                                "mixed", "empty",    "novalue",  "eq",     ";hidden",  "hidden",
                                "dup",   "Dup",      "",         "other",  "k0",       "\x0Bvt",
                                "vt",    "\xB0\x61", "\xB0\x41", "k",      "\xB0\x3D", "\xB0"};
    const std::string sections[] = {"main", " MAIN", "next", "none", "\xB0\x5D", ""};
    for (const std::string& content : contents) {
        for (const std::string& section : sections) {
            // Built once per content and section, then asked for every key in the list.
            const ProfileSection read(content, section);
            for (const std::string& key : keys) {
                const auto expected = profileValue(content, section, key);
                const auto value = read.value(key);
                EXPECT_EQ(value.has_value(), expected.has_value())
                    << "[" << section << "] " << key << " in " << content;
                if (value && expected) {
                    EXPECT_EQ(*value, *expected) << "[" << section << "] " << key;
                }
            }
        }
    }
}

TEST(ProfileSection, ListsEachKeyOnceInFileOrder) {
    // "S" matches "[s]" regardless of case. B=3 folds to b and is dropped, ";c=4" is a comment,
    // and " a = \"5\" " repeats a. Only b=1 and a=2 remain.
    const ProfileSection read("[s]\r\nb=1\r\na=2\r\nB=3\r\n;c=4\r\n a = \"5\" \r\n[t]\r\nd=6\r\n",
                              "S");
    ASSERT_EQ(read.entries().size(), 2u);
    EXPECT_EQ(read.entries()[0].key, "b");
    EXPECT_EQ(read.entries()[0].value, "1");
    EXPECT_EQ(read.entries()[1].key, "a");
    EXPECT_EQ(read.entries()[1].value, "2");
    EXPECT_TRUE(ProfileSection("[t]\r\nd=6\r\n", "s").entries().empty());
}

} // namespace
} // namespace dedidore
