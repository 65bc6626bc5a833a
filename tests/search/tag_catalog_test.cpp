/*
 * Checks TagCatalog, which joins the items of tag databases with the rows of tag dictionaries into
 * one entry per tag, and how it finds, ranks and counts those entries. Also checks reading
 * dictionaries from their folder and looking up Chinese names with DictionaryNames.
 * databaseContent writes fixture databases as GBK bytes, and TagIndex::fromContents indexes them.
 * TagCatalog::build then combines that index with dictionaries parsed from UTF-8 CSV text. Queries
 * pass through gbk() before search, and best() reads back the English name of each ranked match
 * through catalog.entry.
 */
#include "search/dictionary_names.h"
#include "search/tag_catalog.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "support/temp_folder.h"

namespace dedidore {
namespace {

using test::gbk;
using test::TempFolder;

// One category of a fixture database: its name and its items in list order. An item written as
// "English，Chinese" keeps the full-width comma that splits its two sides.
struct Category {
    std::u8string name;
    std::vector<std::u8string> items;
};

// A database file as the program writes it; remarks as item=text.
Bytes databaseContent(const std::vector<Category>& categories,
                      const std::vector<std::pair<std::u8string, std::u8string>>& remarks = {}) {
    // Every category name and every item is followed by a full-width "；", so the name list and
    // each "name=" list line both end in a separator.
    std::string names;
    std::string lists;
    for (const auto& category : categories) {
        names.append(gbk(category.name)).append(gbk(u8"；"));
        lists.append(gbk(category.name)).append("=");
        for (const auto& item : category.items) {
            lists.append(gbk(item)).append(gbk(u8"；"));
        }
        lists.append("\r\n");
    }
    std::string content = gbk(u8"[其他]\r\n所有分类=");
    content.append(names).append(gbk(u8"\r\n[tag集]\r\n")).append(lists);
    // The remark section header is written even when there are no remarks.
    content.append(gbk(u8"[备注]\r\n"));
    for (const auto& [item, text] : remarks) {
        content.append(gbk(item)).append("=").append(gbk(text)).append("\r\n");
    }
    return content;
}

// The UTF-8 CSV bytes are handed over unchanged, so readTagDictionary sees a UTF-8 file and stores
// its texts as GBK itself. The middle field of LoadedDictionary is left empty.
LoadedDictionary dictionary(std::string_view name, std::u8string_view csv) {
    const std::string bytes(reinterpret_cast<const char*>(csv.data()), csv.size());
    return {Text(name), std::nullopt, std::make_shared<TagDictionary>(readTagDictionary(bytes))};
}

TagCatalog catalogOf(const std::vector<std::pair<Text, Bytes>>& databases,
                     std::vector<LoadedDictionary> dictionaries) {
    // The index is made const and shared because the catalog keeps it. build's result is
    // dereferenced unchecked, so every fixture here must build.
    auto index = std::make_shared<const TagIndex>(TagIndex::fromContents(databases));
    return *TagCatalog::build(index, std::move(dictionaries));
}

std::string shown(std::u8string_view utf8) {
    // Copies the UTF-8 bytes into a std::string so that a failing expectation can print the query.
    return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

// The English names of the best results (ASCII in these fixtures).
std::vector<std::string> best(const TagCatalog& catalog, std::u8string_view query,
                              std::size_t limit = 10,
                              TagCatalog::Scope scope = TagCatalog::Scope::All) {
    std::vector<std::string> names;
    // The query is converted to GBK first, because the catalog's texts are GBK. Only the ranked
    // best list is read, not the totals.
    for (const auto& match : catalog.search(gbk(query), limit, scope).best) {
        names.emplace_back(catalog.entry(match.entry).english);
    }
    return names;
}

TEST(TagCatalog, OneEntryPerTagFromDatabasesAndDictionaries) {
    const TagCatalog catalog = catalogOf(
        {{"a.ini", databaseContent({{u8"人物", {u8"long hair，长发", u8"长发，Long_Hair"}}})},
         {"b.ini", databaseContent({{u8"发型", {u8"LONG HAIR"}}})}},
        {dictionary("danbooru.csv", u8"long_hair,0,4350743,\"longhair,long_hair_\"\n"
                                    u8"short_hair,0,100,\n"),
         dictionary("zh.csv", u8"long_hair,长头发\nlonghair,长长的头发\nblush,脸红\n")});

    // Letter case, an underscore in place of a blank and a trailing blank make no difference:
    // "Long_Hair " finds the entry of "long hair".
    const auto entry = catalog.find("Long_Hair ");
    ASSERT_TRUE(entry);
    const CatalogEntry shown = catalog.entry(*entry);
    EXPECT_EQ(shown.english, "long hair") << "the first database item's English part";
    EXPECT_EQ(shown.chinese, gbk(u8"长发")) << "a database's own Chinese name comes first";
    EXPECT_EQ(shown.postCount, 4350743u);
    EXPECT_EQ(shown.aliases, "longhair,long_hair_");
    EXPECT_TRUE(shown.inDictionary);
    // There are three holders: a.ini's two items, which name the same tag, and b.ini's one, which
    // comes last.
    ASSERT_EQ(shown.holders.size(), 3u);
    EXPECT_EQ(catalog.item(shown.holders[2]), "LONG HAIR");
    EXPECT_EQ(catalog.databases().databaseName(shown.holders[2].database), "b.ini");
    EXPECT_EQ(catalog.find("longhair"), entry) << "an alias finds its tag";

    // The translation of an alias is found by its Chinese name too.
    EXPECT_EQ(best(catalog, u8"长长的头发"), std::vector<std::string>{"long hair"});
    // A translation without a tag row is an entry of its own.
    const auto blush = catalog.find("blush");
    ASSERT_TRUE(blush);
    EXPECT_EQ(catalog.entry(*blush).chinese, gbk(u8"脸红"));
    EXPECT_TRUE(catalog.entry(*blush).holders.empty());
    EXPECT_FALSE(catalog.find("cat"));

    // "hair" matches the entries of long hair and short_hair, which makes two entries; blush
    // matches in no text.
    const auto found = catalog.search(gbk(u8"hair"), 10);
    EXPECT_EQ(found.total, 2u);
    EXPECT_EQ(found.totalRows, 4u) << "three database items and one dictionary entry";
}

TEST(TagCatalog, RanksByPlaceThenKindThenOwnershipThenPostCount) {
    const TagCatalog catalog = catalogOf(
        {{
            "a.ini",
            databaseContent({{u8"c", {u8"blue eyes，蓝眼睛", u8"catgirl，猫娘", u8"tail，尾巴"}}},
                            {{u8"tail，尾巴", u8"常和 cat ears 一起用，猫耳朵"}}),
        }},
        {dictionary("danbooru.csv", u8"cat,0,1000,\ncat_ears,0,5000,\nrestaurant,0,90000,\n"
                                    u8"head_rub,0,90000,\nsupermarket,0,90000,\nhair,0,10,\n"
                                    u8"blue_sky,0,1000000,\nblue_hair,0,2000000,\n"
                                    u8"blurry,0,10,\n"),
         dictionary("zh.csv", u8"restaurant,餐厅\nhead_rub,擦头\nsupermarket,超市\nhair,头发\n")});
    // Each query comes with the English names expected, in rank order.
    struct Case {
        std::u8string_view query;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // The English side first: 餐厅 and 擦头 only begin with "cat" in
        // pinyin, after the tags that begin with it.
        {u8"cat", {"cat", "catgirl", "cat_ears", "restaurant", "head_rub", "tail"}},
        // A pinyin match through common readings before one through rare.
        {u8"tf", {"hair", "supermarket"}},
        // The user's own before the dictionary's, then the larger count.
        {u8"blu", {"blue eyes", "blue_hair", "blue_sky", "blurry"}},
        // Pinyin finds remarks too, after every match of the texts.
        {u8"maoer", {"tail"}},
        {u8"maoniang", {"catgirl"}},
        {u8"猫", {"catgirl", "tail"}},
        {u8"  ", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(best(catalog, c.query), c.expected) << shown(c.query);
        // However few are asked for, the best are the same, whether found
        // from the starts of the texts alone or by a whole scan.
        for (std::size_t limit = 1; limit <= 10; ++limit) {
            // The expected list is cut to the limit. For "cat" at limit 3 it is cat, catgirl,
            // cat_ears; a shorter list, such as the empty one for "  ", stays whole.
            std::vector<std::string> first = c.expected;
            first.resize(std::min(limit, first.size()));
            EXPECT_EQ(best(catalog, c.query, limit, TagCatalog::Scope::Best), first)
                << shown(c.query) << " best " << limit;
        }
    }
    // "maoer" appears in no item text. It reaches tail only through the pinyin of the Chinese in
    // tail's remark, so both flags are set.
    const auto remark = catalog.search("maoer", 10);
    ASSERT_EQ(remark.best.size(), 1u);
    EXPECT_TRUE(remark.best[0].byRemark);
    EXPECT_TRUE(remark.best[0].byPinyin);
}

TEST(TagCatalog, TheBestOfAScopedSearchAreTheBestOfAFullOne) {
    std::u8string tags;
    // 300 dictionary tags, tag_0 to tag_299, get post counts i*7%101; for example tag_3 has 21.
    // Tags i and i+101 share a count, so both scopes must break ties the same way.
    for (int i = 0; i < 300; ++i) {
        tags.append(u8"tag_").append(reinterpret_cast<const char8_t*>(std::to_string(i).c_str()));
        tags.append(u8",0,").append(
            reinterpret_cast<const char8_t*>(std::to_string(i * 7 % 101).c_str()));
        tags.append(u8",\n");
    }
    const TagCatalog catalog =
        catalogOf({{"a.ini", databaseContent({{u8"c", {u8"tag，标签", u8"a tag，一个"}}})}},
                  {dictionary("d.csv", tags)});
    // The queries cover a one-letter prefix, a full tag, a match in the middle of a name, pinyin
    // initials of the database's Chinese side, and a digit.
    for (const std::u8string_view query : {u8"t", u8"ta", u8"tag_1", u8"g_2", u8"bq", u8"9"}) {
        EXPECT_EQ(best(catalog, query, 10, TagCatalog::Scope::Best), best(catalog, query, 10))
            << shown(query);
        // With limit 5 the best list is capped, while total counts every match.
        const auto all = catalog.search(gbk(query), 5);
        EXPECT_LE(all.best.size(), 5u);
        EXPECT_GE(all.total, all.best.size());
    }
}

TEST(TagDictionaries, AreReadFromTheFolderAndOnlyChangedFilesAgain) {
    TempFolder folder;
    const std::string dictionaries = folder.file(kDictionaryFolder);
    test::makeFolder(dictionaries);
    // Only the two .csv files are read; notes.txt and the folder named folder.csv are passed over.
    test::putFile(dictionaries + kPathSeparator + "a.csv", "cat,0,10,\n");
    test::putFile(dictionaries + kPathSeparator + "b.csv", "cat,\xE7\x8C\xAB\n");
    test::putFile(dictionaries + kPathSeparator + "notes.txt", "cat,0,10,\n");
    test::makeFolder(dictionaries + kPathSeparator + "folder.csv");

    const auto first = loadDictionaries(folder.path(), {});
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 2u);
    // Right after loading, the folder matches what was loaded.
    EXPECT_TRUE(dictionariesUnchanged(folder.path(), *first));

    // b.csv gets longer content, and dictionariesUnchanged notices this before anything is
    // reloaded.
    test::putFile(dictionaries + kPathSeparator + "b.csv", "dog,\xE7\x8B\x97\nbird,\xE9\xB8\x9F\n");
    EXPECT_FALSE(dictionariesUnchanged(folder.path(), *first));
    // The earlier list is passed in so that unchanged files are taken from it instead of being
    // read again.
    const auto second = loadDictionaries(folder.path(), *first);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->size(), 2u);
    // The test does not rely on the order of the two files.
    const auto a = (*second)[0].fileName == "a.csv" ? 0 : 1;
    EXPECT_EQ((*second)[a].dictionary, (*first)[a].dictionary) << "an unchanged file is shared";
    EXPECT_EQ((*second)[1 - a].dictionary->entries.size(), 2u);

    // A stop callback that answers true gives no result at all, rather than a partial list.
    EXPECT_FALSE(loadDictionaries(folder.path(), {}, [] { return true; }));
    TempFolder empty;
    EXPECT_TRUE(loadDictionaries(empty.path(), {})->empty()) << "no folder, no dictionaries";
}

TEST(DictionaryNames, FindTheChineseNameWithBlanksAndUnderscoresAlike) {
    TempFolder folder;
    const std::string dictionaries = folder.file(kDictionaryFolder);
    test::makeFolder(dictionaries);
    // Files are read in name order: a's "long hair" comes before b's "long_hair".
    test::putFile(dictionaries + kPathSeparator + "a.csv",
                  "long hair,\xE9\x95\xBF\xE5\x8F\x91\ncat_ears,\n1girl,0,9,\n");
    test::putFile(dictionaries + kPathSeparator + "b.csv",
                  "long_hair,\xE5\xA4\xB4\xE5\x8F\x91\nblue_eyes,\xE8\x93\x9D\xE7\x9C\xBC\n");
    DictionaryNames names(folder.path(), {}); // reads them at the first name asked
    // Blanks and underscores are interchangeable, but letter case is not, so BLUE_EYES finds
    // nothing. A name must match whole, so blue_eye finds nothing. Rows with no Chinese name, such
    // as cat_ears with an empty field or the tag row 1girl, give an empty text.
    const struct {
        std::string_view name;
        std::u8string_view chinese;
    } cases[] = {
        {"long_hair", u8"长发"}, {"long hair", u8"长发"},
        {"blue eyes", u8"蓝眼"}, {"blue_eyes", u8"蓝眼"},
        {"cat_ears", u8""},      {"1girl", u8""},
        {"blue_eye", u8""},      {"", u8""},
        {"BLUE_EYES", u8""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names.chineseOf(c.name, {}), gbk(c.chinese)) << c.name;
    }
    TempFolder empty;
    // A folder that holds no dictionary folder gives an empty name rather than an error.
    EXPECT_EQ(DictionaryNames(empty.path(), {}).chineseOf("long_hair", {}), "");
}

} // namespace
} // namespace dedidore
