// Databases taken out and brought back: Dedidore's own CSV gives back every
// category, item and remark byte for byte; the other layouts keep what they
// can hold, and the tests say what they lose.
#include <gtest/gtest.h>

#include "exchange_fixtures.h"
#include "store/tag_database.h"

namespace dedidore {
namespace {

using test::category;
using test::gbk;
using test::utf8;

// Items of every awkward shape: several "，", none, Chinese first, a
// character GBK lacks (U+20000 as GB18030), quotes, commas, a remark that
// holds CSV's own characters, an empty category and one of blanks inside.
TagCollection awkwardCollection() {
    return {
        category(u8"人物",
                 {u8"long hair，长发", u8"长发，long hair", u8"a，b，c", u8"1girl",
                  u8"\"quoted\", with comma，引号", u8"𠀀，生僻字"},
                 {{u8"long hair，长发", u8"备注, with \"quotes\""}, {u8"1girl", u8"一个"}}),
        category(u8"空分类", {}),
        category(u8"a,\"b\" c", {u8"x"}, {{u8"x", u8"="}}),
        category(u8"𠀀", {u8"(detailed:1.2)", u8"#not a comment"}),
    };
}

TEST(CollectionRoundTrip, DedidoreCsvGivesBackEverythingByteForByte) {
    const TagCollection original = awkwardCollection();
    const std::string file = writeCollection(original, CollectionFormat::DedidoreCsv);
    EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(file.substr(3, file.find("\r\n") - 3), utf8(u8"english,中文,分类,条目,备注"));
    EXPECT_NE(
        file.find(utf8(u8"long hair,长发,人物,long hair，长发,\"备注, with \"\"quotes\"\"\"\r\n")),
        std::string::npos);
    EXPECT_NE(file.find(utf8(u8"long hair,长发,人物,长发，long hair,\r\n")), std::string::npos);
    EXPECT_NE(file.find(utf8(u8",,空分类,,\r\n")), std::string::npos);

    const CollectionReading reading = readCollection(file, "mine.csv");
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.format, CollectionFormat::DedidoreCsv);
    EXPECT_EQ(reading.categories, original);
    EXPECT_EQ(reading.tags, 9u);
    EXPECT_EQ(reading.remarks, 3u);
    EXPECT_EQ(reading.mended, 0u);
    EXPECT_TRUE(reading.skipped.empty());
}

TEST(CollectionRoundTrip, DedidoreCsvFromADatabaseFile) {
    // 其他/所有分类, tag集 and 备注 as the program writes them; the last
    // list lacks its final "；" as a hand-edited file may.
    const std::string database = gbk(u8"[其他]\r\n所有分类=人物；空；\r\n"
                                     u8"[tag集]\r\n人物=long hair，长发；1girl；a，b，c\r\n空=\r\n"
                                     u8"[备注]\r\nlong hair，长发=长长的\r\n1GIRL=大小写\r\n");
    const TagCollection collection = collectionOfDatabase(database);
    const TagCollection expected = {
        category(u8"人物", {u8"long hair，长发", u8"1girl", u8"a，b，c"},
                 {{u8"long hair，长发", u8"长长的"}, {u8"1girl", u8"大小写"}}),
        category(u8"空", {}),
    };
    EXPECT_EQ(collection, expected);
    const CollectionReading reading =
        readCollection(writeCollection(collection, CollectionFormat::DedidoreCsv), "x.csv");
    EXPECT_EQ(reading.categories, expected);
    EXPECT_TRUE(collectionOfDatabase("").empty());
}

TEST(CollectionRoundTrip, OtherLayoutsKeepWhatTheyCanHold) {
    const TagCollection original = {
        category(u8"人物-对象", {u8"1girl，1女孩", u8"solo，单人"}, {{u8"solo，单人", u8"备注"}}),
        category(u8"人物-混合", {u8"long hair，长发", u8"smile", u8"长发，long hair"}),
        category(u8"空的", {}),
        category(u8"画质", {u8"\"yes\": no #1", u8"rare 𠀀，生僻字"}),
    };
    const auto withoutRemarks = [](TagCollection collection) {
        for (CollectedCategory& c : collection) {
            c.remarks.clear();
        }
        return collection;
    };
    // Nested YAML and JSON: everything but the remarks.
    for (const auto& [format, name] : {std::pair{CollectionFormat::NestedYaml, "x.yaml"},
                                       std::pair{CollectionFormat::ChineseKeyJson, "x.json"}}) {
        const CollectionReading reading = readCollection(writeCollection(original, format), name);
        ASSERT_EQ(reading.error, "") << name;
        EXPECT_EQ(reading.format, format);
        EXPECT_EQ(reading.categories, withoutRemarks(original)) << name;
        EXPECT_TRUE(reading.warnings.empty()) << name;
    }
    // Keyword groups: remarks, and the order of a Chinese-first item.
    {
        const CollectionReading reading =
            readCollection(writeCollection(original, CollectionFormat::KeywordGroups), "g.yaml");
        ASSERT_EQ(reading.error, "");
        EXPECT_EQ(reading.format, CollectionFormat::KeywordGroups);
        TagCollection expected = withoutRemarks(original);
        expected[1] = category(u8"人物-混合", {u8"long hair，长发", u8"smile"});
        EXPECT_EQ(reading.categories, expected);
        ASSERT_EQ(reading.warnings.size(), 1u); // "long hair" twice in one group
    }
    // Translations: one category named after the file, one row per English
    // side; remarks and categories are gone.
    {
        EXPECT_EQ(writeCollection({original[0], original[3]}, CollectionFormat::Translations),
                  utf8(u8"1girl,1女孩\nsolo,单人\n\"\"\"yes\"\": no #1\",\nrare 𠀀,生僻字\n"));
        const CollectionReading reading =
            readCollection(writeCollection(original, CollectionFormat::Translations), "t.csv");
        ASSERT_EQ(reading.error, "");
        EXPECT_EQ(reading.format, CollectionFormat::Translations);
        EXPECT_EQ(
            reading.categories,
            (TagCollection{category(u8"t", {u8"1girl，1女孩", u8"solo，单人", u8"long hair，长发",
                                            u8"smile", u8"\"yes\": no #1", u8"rare 𠀀，生僻字"})}));
    }
}

TEST(CollectionRoundTrip, WildcardFilesHoldTheEnglishSideUnderSafeDistinctNames) {
    const TagCollection original = {
        category(u8"hair", {u8"long hair，长发", u8"长发，short hair", u8"smile"}),
        category(u8"Hair", {u8"x"}),
        category(u8"CON", {}),
        category(u8"a/b:c", {u8"y"}),
        category(u8"..", {u8"z"}),
        category(u8"HAIR", {u8"w"}),
    };
    const std::vector<WildcardFile> files = writeWildcards(original);
    ASSERT_EQ(files.size(), 6u);
    const std::vector<std::string> names = {"hair.txt",  "Hair (2).txt", "%CON.txt",
                                            "a_b_c.txt", "%%2E%2E.txt",  "HAIR (3).txt"};
    for (std::size_t at = 0; at < files.size(); ++at) {
        EXPECT_EQ(files[at].name, names[at]);
    }
    EXPECT_EQ(files[0].bytes, "long hair\nshort hair\nsmile\n");
    EXPECT_EQ(files[2].bytes, "");
    // As one file, each category after a comment naming its file.
    EXPECT_EQ(writeCollection({original[0], original[2]}, CollectionFormat::Wildcards),
              "# hair.txt\nlong hair\nshort hair\nsmile\n# %CON.txt\n");
    // Read back: the file's name is the category; Chinese sides are gone.
    const CollectionReading reading = readCollection(files[0].bytes, files[0].name);
    EXPECT_EQ(reading.categories,
              (TagCollection{category(u8"hair", {u8"long hair", u8"short hair", u8"smile"})}));
}

} // namespace
} // namespace dedidore
