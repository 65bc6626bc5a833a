// Files that are broken, too large, too deep or not text: a Chinese message
// naming the line where there is one, no categories, and no crash or stall.
#include <gtest/gtest.h>

#include "exchange/exchange_messages.h"
#include "exchange/tree.h"
#include "exchange_fixtures.h"

namespace dedidore {
namespace {

using test::gbk;
using test::utf8;

// Checks that a reading failed with exactly the given error and left nothing behind: no
// categories, a tag count of zero and no skipped entries. `what` is streamed into each
// expectation, so a failure inside a loop shows which input caused it.
void expectRefused(const CollectionReading& reading, const std::string& error,
                   const std::string& what) {
    EXPECT_EQ(reading.error, error) << what;
    EXPECT_TRUE(reading.categories.empty()) << what;
    EXPECT_EQ(reading.tags, 0u) << what;
    EXPECT_TRUE(reading.skipped.empty()) << what;
}

TEST(CollectionBadInput, BrokenFilesAreRefusedNamingTheLine) {
    struct Case {
        std::string file;
        std::string name;
        std::string error;
    };
    const Case cases[] = {
        {"a,0,1,\nb,0,2,\"x\n", "t.csv", unclosedQuoteMessage(2)},
        {utf8(u8"english,中文,分类,条目,备注\r\na,b,c,\"d\r\n"), "x.csv", unclosedQuoteMessage(2)},
        {"a: [b, c\nd: e\n", "x.yaml", yamlErrorMessage(2)},
        {"a:\n  - b\n c: d\n", "x.yaml", yamlErrorMessage(3)},
        {"{\"a\": {\"b\": \"c\"},\n \"d\": }\n", "x.json", jsonErrorMessage(2)},
        {"{\"a\": 1", "x.json", jsonErrorMessage(1)},
        {"[1, 2]]", "x.json", jsonErrorMessage(1)},
        {"? [a, b]\n: c\n", "x.yaml", keyNotTextMessage(1)},
        {"- name: a\n  groups: b\n", "x.yaml", keywordGroupsLayoutMessage(1)},
        {"- name: a\n  groups: [x]\n", "x.yaml", keywordGroupsLayoutMessage(2)},
        {"", "x.txt", kNothingToImportMessage},
        {"# only a comment\n\n", "x.txt", kNothingToImportMessage},
        {"{}", "x.json", kNothingToImportMessage},
        {"a: b", " .yaml", kNothingToImportMessage}, // a title of a blank only
        {std::string("PK\x03\x04\x00\x00binary", 12), "x.zip", kNotTextMessage},
        {"\xFF\xFE"
         "a\0b\0",
         "x.txt", kNotTextMessage},
        {"\xEF\xBB\xBF\xD6\xD0", "x.txt", kNotTextMessage}, // a BOM before GBK
        {"\x81\x20", "x.txt", kNotTextMessage},
    };
    // c.file is passed as `what`, so a failing expectation prints the input that caused it.
    for (const Case& c : cases) {
        expectRefused(readCollection(c.file, c.name), c.error, c.file);
    }
}

TEST(CollectionBadInput, LargeFilesAreRefusedBeforeTheyAreRead) {
    // Not even decoded: a file of zero bytes would be "not text".
    const std::string large(kMaxCollectionBytes + 1, '\0');
    // One byte past kMaxCollectionBytes, so the size check alone decides the outcome.
    expectRefused(readCollection(large, "x.csv"), kTooLargeMessage, "large");
}

TEST(CollectionBadInput, DeepNestingIsRefusedWithoutRecursingThroughIt) {
    const std::string brackets(100000, '[');
    expectRefused(readCollection(brackets, "x.json"), tooDeepMessage(1, kMaxTreeDepth), "[");
    expectRefused(readCollection(brackets, "x.yaml"), tooDeepMessage(1, kMaxTreeDepth), "[ yaml");
    // Built in an immediately called lambda so the result can be const.
    const std::string braces = [] {
        std::string text;
        for (int level = 0; level < 100000; ++level) {
            text += "{\"a\":";
        }
        return text;
    }();
    expectRefused(readCollection(braces, "x.json"), tooDeepMessage(1, kMaxTreeDepth), "{");
    std::string indented;
    for (int level = 0; level < 2000; ++level) {
        indented += std::string(level, ' ') + "a:\n";
    }
    expectRefused(readCollection(indented, "x.yaml"), tooDeepMessage(33, kMaxTreeDepth), "a:");
    // "- - - ..." on a single line: each dash opens a sequence inside the one before.
    std::string dashes;
    for (int level = 0; level < 100000; ++level) {
        dashes += "- ";
    }
    expectRefused(readCollection(dashes, "x.yaml"), tooDeepMessage(1, kMaxTreeDepth), "- ");
    // At the limit itself the file is read.
    std::string deepest;
    // For a limit of 3 this builds {"a":{"a":["x"]}}: two objects and an array make exactly
    // kMaxTreeDepth containers, and the closing braces complete the JSON.
    for (std::size_t level = 0; level + 1 < kMaxTreeDepth; ++level) {
        deepest += "{\"a\":";
    }
    deepest += "[\"x\"]" + std::string(kMaxTreeDepth - 1, '}');
    EXPECT_EQ(readCollection(deepest, "x.json").error, "");
}

TEST(CollectionBadInput, DuplicateKeysAreImportedWithAWarning) {
    const CollectionReading yaml =
        readCollection("a:\n  x: p\n  x: q\nb: [c]\na:\n  y: r\n", "x.yaml");
    ASSERT_EQ(yaml.error, "");
    EXPECT_EQ(yaml.warnings, (TextArray{duplicateKeyMessage(3, "x"), duplicateKeyMessage(5, "a")}));
    EXPECT_EQ(yaml.categories,
              (TagCollection{{"a", {gbk(u8"p，x"), gbk(u8"q，x"), gbk(u8"r，y")}, {}},
                             {"b", {"c"}, {}}}));
    const CollectionReading json =
        readCollection(utf8(u8"{\"色\": {\"红\": \"red\",\n \"红\": \"crimson\"}}"), "x.json");
    ASSERT_EQ(json.error, "");
    EXPECT_EQ(json.warnings, (TextArray{duplicateKeyMessage(2, gbk(u8"红"))}));
    EXPECT_EQ(json.tags, 2u);
}

// a holds ten x, and each later letter holds ten aliases of the one before. Following them all
// would give 10^26 copies at z. The expected single tag holds only if no alias contributes items.
TEST(CollectionBadInput, AliasesAreNotFollowed) {
    // The "billion laughs": each alias would stand for ten of the one before.
    std::string file = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
    // The char loop steps 'b' through 'z', which relies on those letters being contiguous as they
    // are in ASCII.
    for (char level = 'b'; level <= 'z'; ++level) {
        file += std::string(1, level) + ": &" + level + " [";
        for (int copy = 0; copy < 10; ++copy) {
            // level - 1 names the previous anchor. The first copy gets no leading ", ".
            file += std::string(copy == 0 ? "" : ", ") + "*" + static_cast<char>(level - 1);
        }
        file += "]\n";
    }
    const CollectionReading reading = readCollection(file, "x.yaml");
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.tags, 1u);
}

} // namespace
} // namespace dedidore
