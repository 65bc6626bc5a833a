/*
 * Checks TagIndex, which reads each database file into flat item and remark arrays and searches
 * them. A database file is GBK text with a 所有分类 line naming the categories, a [tag集] section of
 * "；"-separated item lists, and a [备注] section of remarks. A search ranks hits by the place of the
 * match (Whole, Prefix, WordStart, Anywhere), with remark matches after text matches, then by
 * database, category and position; total counts every hit, while hits keeps at most the limit.
 * Other tests compare indexDatabase with the store's own reads. They also check that refreshing
 * from a folder rereads only changed files, leaves the old index as it was, and gives no index
 * when a stop callback ends it early.
 */
#include "search/tag_index.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "search/indexed_database.h"
#include "store/english_part.h"
#include "store/tag_database.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"

namespace dedidore {
namespace {

using test::gbk;
using test::putFile;
using test::TempFolder;

// One category of a fixture database: its name and its items in list order.
struct Category {
    std::u8string name;
    std::vector<std::u8string> items;
};

// A remark: the full text of the item it belongs to, and the remark text.
struct Remark {
    std::u8string item, text;
};

// A database file as the program writes it.
Bytes databaseContent(const std::vector<Category>& categories, const std::vector<Remark>& remarks) {
    // Category names and items each end in a full-width "；". The remark section is written only
    // when there are remarks.
    std::string names, lists;
    for (const auto& category : categories) {
        names += gbk(category.name) + gbk(u8"；");
        lists += gbk(category.name) + "=";
        for (const auto& item : category.items) {
            lists += gbk(item) + gbk(u8"；");
        }
        lists += "\r\n";
    }
    std::string content = gbk(u8"[其他]\r\n所有分类=") + names + gbk(u8"\r\n[tag集]\r\n") + lists;
    if (!remarks.empty()) {
        content += gbk(u8"[备注]\r\n");
        for (const auto& remark : remarks) {
            content += gbk(remark.item) + "=" + gbk(remark.text) + "\r\n";
        }
    }
    return content;
}

TextArray itemsOf(const SearchResults& results) {
    // Gives the item texts of the returned hits in rank order, so a limit shortens the list.
    TextArray items;
    for (const auto& hit : results.hits) {
        items.push_back(hit.item);
    }
    return items;
}

TextArray gbkArray(const std::vector<std::u8string>& texts) {
    TextArray array;
    for (const auto& text : texts) {
        array.push_back(gbk(text));
    }
    return array;
}

// Two databases: the first with two categories, the second with two more.
const TagIndex& sampleIndex() {
    // Built once, on the first call, and shared by every test that uses it. The first database's
    // categories are 发型 (0) and 人物 (1); the second's are 头发 and 颜色.
    static const TagIndex index = TagIndex::fromContents({
        {gbk(u8"常用.ini"),
         databaseContent(
             {{u8"发型",
               {u8"long hair，长发", u8"short hair，短发", u8"very_long_hair，超长发", u8"长发公主",
                u8"ponytail，马尾，高马尾"}},
              {u8"人物", {u8"1girl，一个女孩", u8"HAIR ornament，发饰", u8"银行，bank"}}},
             {{u8"1girl，一个女孩", u8"常用 long hair 女孩"},
              {u8"short hair，短发", u8"hair short"}})},
        {gbk(u8"其他.ini"),
         databaseContent({{u8"头发", {u8"hair band，发带"}},
                          {u8"颜色", {u8"绿色，green", u8"红，红色", u8"black，黑色"}}},
                         {{u8"红，红色", u8"Bright RED"}, {u8"black，黑色", u8"darkred"}})},
    });
    return index;
}

TEST(TagIndexSearch, FindsAndRanksItems) {
    struct Case {
        std::string what;
        std::u8string query;
        std::vector<std::u8string> expected; // in rank order
    };
    // Each case gives a query and the items expected in rank order, and both hits and total must
    // agree with that list. For "hair", HAIR ornament and hair band are both prefixes and rank by
    // database. Next come long hair, short hair and very_long_hair, where hair starts a word after
    // a blank or underscore. 1girl comes last, through its remark.
    const Case cases[] = {
        {"English, whole before word start before remark",
         u8"long hair",
         {u8"long hair，长发", u8"very_long_hair，超长发", u8"1girl，一个女孩"}},
        {"letter case and underscores are no difference",
         u8"LONG_HAIR",
         {u8"long hair，长发", u8"very_long_hair，超长发", u8"1girl，一个女孩"}},
        {"a blank finds an underscore", u8"very long", {u8"very_long_hair，超长发"}},
        {"prefixes first, ties in database and category order",
         u8"hair",
         {u8"HAIR ornament，发饰", u8"hair band，发带", u8"long hair，长发", u8"short hair，短发",
          u8"very_long_hair，超长发", u8"1girl，一个女孩"}},
        {"Chinese: whole side, prefix of an item without \"，\", inside a word",
         u8"长发",
         {u8"long hair，长发", u8"长发公主", u8"very_long_hair，超长发"}},
        {"full pinyin",
         u8"changfa",
         {u8"long hair，长发", u8"长发公主", u8"very_long_hair，超长发"}},
        {"pinyin initials",
         u8"cf",
         {u8"long hair，长发", u8"长发公主", u8"very_long_hair，超长发"}},
        {"pinyin with blanks between syllables",
         u8"chang fa",
         {u8"long hair，长发", u8"长发公主", u8"very_long_hair，超长发"}},
        {"a polyphonic character by its usual reading", u8"yinxing", {u8"银行，bank"}},
        {"a polyphonic character by its other reading", u8"yinhang", {u8"银行，bank"}},
        {"ü typed as v", u8"lvse", {u8"绿色，green"}},
        {"ü typed as u", u8"luse", {u8"绿色，green"}},
        {"two \"，\": the whole item is its text, the Chinese after one is a word start",
         u8"马尾",
         {u8"ponytail，马尾，高马尾"}},
        {"two \"，\": pinyin too", u8"gaomawei", {u8"ponytail，马尾，高马尾"}},
        {"two \"，\": the start of the item is its prefix", u8"pony", {u8"ponytail，马尾，高马尾"}},
        {"across \"，\" nothing is found", u8"hair，长", {}},
        {"both sides Chinese: each side is a text", u8"红", {u8"红，红色"}},
        {"remarks ignore case and rank by place", u8"red", {u8"红，红色", u8"black，黑色"}},
        {"a remark alone", u8"常用", {u8"1girl，一个女孩"}},
        {"nothing", u8"xyzzy", {}},
        {"empty query", u8"", {}},
        {"blank query", u8"   ", {}},
        {"underscores are blanks", u8"__", {}},
    };
    for (const auto& c : cases) {
        const SearchResults results = sampleIndex().search(gbk(c.query));
        EXPECT_EQ(itemsOf(results), gbkArray(c.expected)) << c.what;
        EXPECT_EQ(results.total, c.expected.size()) << c.what;
    }
}

TEST(TagIndexSearch, ThePlaceOfAMatch) {
    struct Case {
        std::u8string item, query;
        MatchPlace place;
    };
    using enum MatchPlace;
    // Word starts follow blanks, underscores, hyphens, full-width punctuation, or a change between
    // Latin and Chinese; a match with none of these before it, as in longhair, is Anywhere. A
    // trailing "，" adds no side, and a side is matched whole only when the item has exactly two
    // sides.
    const Case cases[] = {
        {u8"long hair，长发", u8"long hair", Whole},
        {u8"long hair，长发", u8"长发", Whole},
        {u8"long hair，长发", u8"long", Prefix},
        {u8"long hair，长发", u8"hair", WordStart},
        {u8"long_hair，长发", u8"hair", WordStart},
        {u8"long-hair", u8"hair", WordStart},
        {u8"longhair", u8"hair", Anywhere},
        {u8"banana apple", u8"a", WordStart},  // after three matches inside a word
        {u8"白色shirt", u8"shirt", WordStart}, // Latin after Chinese
        {u8"1girl一个", u8"一个", WordStart},  // Chinese after Latin
        {u8"黑长发", u8"长发", Anywhere},
        {u8"（长发）", u8"长发", WordStart}, // after full-width punctuation
        {u8"天空，sky，", u8"sky", Whole},   // a "，" at the end adds no side
        {u8"长发，", u8"长发", Prefix},      // one side: the whole item is the text
        {u8"，长发", u8"长发", Whole},       // two sides, the first empty
        {u8"a，b，c", u8"b", WordStart},     // three sides: one text, b after "，"
        {u8"a，b，c", u8"a", Prefix},
    };
    for (const auto& c : cases) {
        // Each case builds its own one-item index, so the single hit shows the best place within
        // that item alone.
        const TagIndex index =
            TagIndex::fromContents({{"a.ini", databaseContent({{u8"c", {c.item}}}, {})}});
        const SearchResults results = index.search(gbk(c.query));
        ASSERT_EQ(results.hits.size(), 1u) << gbk(c.item) << " / " << gbk(c.query);
        EXPECT_EQ(results.hits[0].place, c.place) << gbk(c.item) << " / " << gbk(c.query);
    }
}

TEST(TagIndexSearch, HitsSayWhereTheItemIsAndHowItWasFound) {
    // An upper-case query finds the lower-case "bank" side as Whole. Database, category and
    // position are zero-based indices, and the names come along with them.
    const SearchResults bank = sampleIndex().search("BANK");
    ASSERT_EQ(bank.hits.size(), 1u);
    const SearchHit& hit = bank.hits[0];
    EXPECT_EQ(hit.database, 0u);
    EXPECT_EQ(hit.databaseName, gbk(u8"常用.ini"));
    EXPECT_EQ(hit.category, 1u);
    EXPECT_EQ(hit.categoryName, gbk(u8"人物"));
    EXPECT_EQ(hit.position, 2u);
    EXPECT_EQ(hit.item, gbk(u8"银行，bank"));
    EXPECT_EQ(hit.place, MatchPlace::Whole);
    EXPECT_FALSE(hit.byRemark);

    // Both red hits come only from remarks. "Bright RED" starts a word there and "darkred" has it
    // inside, so 红，红色 ranks first although both items share a category.
    const SearchResults red = sampleIndex().search("red");
    ASSERT_EQ(red.hits.size(), 2u);
    EXPECT_EQ(red.hits[0].database, 1u);
    EXPECT_EQ(red.hits[0].categoryName, gbk(u8"颜色"));
    EXPECT_EQ(red.hits[0].position, 1u);
    EXPECT_EQ(red.hits[0].place, MatchPlace::WordStart);
    EXPECT_TRUE(red.hits[0].byRemark);
    EXPECT_EQ(red.hits[1].place, MatchPlace::Anywhere);
}

TEST(TagIndexSearch, LimitKeepsTheBestAndCountsAll) {
    // Limit 2 keeps the two prefix hits while total still counts all six; limit 0 returns no hits
    // but the same total.
    const SearchResults two = sampleIndex().search("hair", 2);
    EXPECT_EQ(itemsOf(two), gbkArray({u8"HAIR ornament，发饰", u8"hair band，发带"}));
    EXPECT_EQ(two.total, 6u);
    const SearchResults none = sampleIndex().search("hair", 0);
    EXPECT_TRUE(none.hits.empty());
    EXPECT_EQ(none.total, 6u);
}

TEST(TagIndexSearch, TheSameItemInTwoCategoriesIsFoundInEach) {
    const TagIndex index = TagIndex::fromContents(
        {{"a.ini",
          databaseContent({{u8"x", {u8"cat，猫", u8"cat，猫"}}, {u8"y", {u8"cat，猫"}}}, {})}});
    // Duplicates are not merged: the two copies in x are positions 0 and 1, and y's copy is
    // position 0 of category 1.
    const SearchResults results = index.search("cat");
    ASSERT_EQ(results.total, 3u);
    EXPECT_EQ(results.hits[1].position, 1u);
    EXPECT_EQ(results.hits[2].category, 1u);
    EXPECT_EQ(results.hits[2].position, 0u);
}

TEST(TagIndexSearch, MatchesStartOnlyAtCharacters) {
    // 长发 is B3 A4 B7 A2: A4 B7 stands inside it. 丄 is 81 41: its second
    // byte is the code of "A", which neither folds nor matches a letter.
    const TagIndex index = TagIndex::fromContents(
        {{"a.ini", "[tag\xBC\xAF]\r\nc=\xB3\xA4\xB7\xA2\xA3\xBBx\x81\x41y\xA3\xBB\r\n"
                   "[\xC6\xE4\xCB\xFB]\r\n\xCB\xF9\xD3\xD0\xB7\xD6\xC0\xE0=c\r\n"}});
    ASSERT_EQ(index.itemCount(), 2u);
    // Each search below checks that a match begins only on a character boundary. Bytes taken
    // across two characters, or a trail byte equal to an ASCII letter, find nothing, while the
    // whole character does.
    EXPECT_EQ(index.search("\xA4\xB7").total, 0u);
    EXPECT_EQ(index.search("a").total, 0u);
    EXPECT_EQ(index.search("A").total, 0u);
    EXPECT_EQ(index.search("\x41y").total, 0u);
    EXPECT_EQ(index.search("\x81\x41y").total, 1u);
    // Place is judged on characters too; this query starts where its item starts, so it is a
    // Prefix.
    EXPECT_EQ(index.search("x\x81\x41").hits.at(0).place, MatchPlace::Prefix);
    EXPECT_EQ(index.search("\x81\x41y").hits.at(0).place, MatchPlace::WordStart)
        << "after a Latin letter";
    EXPECT_EQ(index.search("y").hits.at(0).place, MatchPlace::WordStart)
        << "after a Chinese character";
}

TEST(TagIndexSearch, OddBytesNeverFail) {
    // Lone bytes 0x80-0xFF, cut characters, control bytes and zero bytes in
    // items, remarks and queries.
    const std::string list = std::string("\x80\xA3\xBB") + "a\xB3\xA3\xBB" +
                             "\xB3\xA4\xB7\xA3\xBB" + "\x01\x1F\x7F\xA3\xBB" +
                             std::string("z\0z", 3) + "\xA3\xBB" + "\xFF\xFF\xFF\xA3\xBB" +
                             "\xA3\xAC\xA3\xAC\xA3\xBB" + "\xA3\xAC\xA3\xBB\xB3";
    const std::string content =
        "[\xC6\xE4\xCB\xFB]\n\xCB\xF9\xD3\xD0\xB7\xD6\xC0\xE0=c\n[tag\xBC\xAF]\nc=" + list +
        "\n[\xB1\xB8\xD7\xA2]\n\x80=\xB3\n\xFF\xFF\xFF=\xB3\xA4\xB7\n";
    const TagIndex index =
        TagIndex::fromContents({{"a.ini", content}, {"b.ini", std::string("\xFF\xFE[\0\x80", 5)}});
    // Every piece between separators becomes an item, malformed or not, so the count equals what
    // splitText gives.
    EXPECT_EQ(index.itemCount(), splitText(list, kListSeparator).size());
    const std::string queries[] = {"\x80",
                                   "\xB3",
                                   "\xA4",
                                   "\xB7",
                                   "\xFF",
                                   "\xA3",
                                   "\xAC",
                                   std::string("\0", 1),
                                   "\x01",
                                   "z",
                                   "\xB3\xA4",
                                   "a\xB3",
                                   "c",
                                   std::string(100, 'c'),
                                   std::string(5000, '\xB3'),
                                   "\xA3\xAC",
                                   std::string(3, '\0')};
    for (const std::string& query : queries) {
        for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{200}}) {
            const SearchResults results = index.search(query, limit);
            // For every odd query and every limit the search returns, and hits never exceed the
            // limit or the total.
            EXPECT_LE(results.hits.size(), std::min(results.total, limit));
        }
    }
    EXPECT_GE(index.search("\xFF\xFF").total, 1u);
    // A zero byte is matched as a byte, not taken as the end of the query: the three-byte "z\0z"
    // finds its one item.
    EXPECT_EQ(index.search(std::string("z\0z", 3)).total, 1u);
}

TEST(TagIndexSearch, ATagListNamedOverAndOverIsIndexedWithinBounds) {
    // 100 000 category entries that all share one list of 1 000 tags: the
    // store shows them one at a time, but all at once they are 10^8 items.
    std::string names, list;
    // All 100 000 names are "c", so every category reads the one "c=" list.
    for (int i = 0; i < 100000; ++i) {
        names += gbk(u8"c；");
    }
    for (int i = 0; i < 1000; ++i) {
        list += "tag" + std::to_string(i) + gbk(u8"，标签；");
    }
    const TagIndex index = TagIndex::fromContents(
        {{"a.ini", gbk(u8"[其他]\r\n所有分类=") + names + gbk(u8"\r\n[tag集]\r\nc=") + list}});
    // categories() keeps each repeated name, one per category entry.
    EXPECT_EQ(index.categories(0).size(), 100000u);
    EXPECT_GT(index.itemCount(), 100000u) << "copies of the list up to the bound";
    EXPECT_LT(index.itemCount(), 10000000u);
    // tag999 is found at position 999 of category 0 and again in category 1, so later copies are
    // searched as well.
    const SearchResults results = index.search("tag999");
    EXPECT_EQ(results.hits.at(0).category, 0u);
    EXPECT_EQ(results.hits.at(0).position, 999u);
    EXPECT_EQ(results.hits.at(1).category, 1u);
}

// Everything the index holds is what the store's own reads give.
TEST(IndexDatabase, ReadsWhatTheStoreReads) {
    // The fixture has a byte order mark, spaced and quoted values, empty category names, section
    // and key names that differ in case, repeated keys and a repeated section. The index must
    // agree with the store on each of these.
    const std::string content =
        "\xEF\xBB\xBF" + gbk(u8"[其他]\r\n"
                             u8"所有分类 = \"猫；狗；；  ；Cat；鸟；丢失\"\r\n"
                             u8"[TAG集]\r\n"
                             u8"猫=a，甲；b；\r\n"
                             u8"CAT=x，y；\r\n"
                             u8"狗=一，二，三；长发，；，长发；b ；\r\n"
                             u8"猫=a duplicate that is never read；\r\n"
                             u8"鸟='q；r'\r\n"
                             u8"[备注]\r\n"
                             u8"A，甲=first\r\n"
                             u8"a，甲=second, never read\r\n"
                             u8"b  =  spaced  \r\n"
                             u8"长发，=\"quoted\"\r\n"
                             u8"x，Y=\r\n"
                             u8"[tag集]\r\n"
                             u8"狗=a second section, never read\r\n");
    TempFolder dir;
    putFile(dir.file("db.ini"), content);
    const TagDatabase store(dir.path(), "db.ini");
    // indexDatabase's result is dereferenced unchecked, so this content must index.
    const IndexedDatabase db = *indexDatabase("db.ini", content, std::nullopt);

    ASSERT_EQ(db.categories, store.readCategories());
    ASSERT_EQ(db.categories.size(), 7u);
    std::size_t item = 0;
    for (std::size_t c = 0; c < db.categories.size(); ++c) {
        // categoryFirstItem[c] is where category c starts in the flat item array; if the first
        // category holds two items, the second starts at 2.
        EXPECT_EQ(db.categoryFirstItem[c], item);
        for (const Text& tag : store.readTags(db.categories[c])) {
            ASSERT_LT(item, db.itemCount());
            EXPECT_EQ(db.item(item), tag);
            // Remarks share one buffer: item i's remark is the bytes from remarkStart[i] to
            // remarkStart[i+1]. An item without a remark has an empty span, and a remark is stored
            // folded with a '\0' after it.
            const std::string_view remark(db.remarks.data() + db.remarkStart[item],
                                          db.remarkStart[item + 1] - db.remarkStart[item]);
            const Text expected = store.readRemark(tag);
            EXPECT_EQ(remark, expected.empty() ? Text() : folded(expected) + '\0') << tag;
            ++item;
        }
    }
    EXPECT_EQ(item, db.itemCount());
    // Nine items in seven categories, as the store reads them.
    EXPECT_EQ(item, 9u);
}

class TagIndexRefresh : public ::testing::Test {
protected:
    TempFolder dir;

    // Writes a database with one category "c" holding the given items.
    void writeDatabase(const std::string& name, const std::vector<std::u8string>& items) {
        putFile(dir.file(name), databaseContent({{u8"c", items}}, {}));
    }
    static TextArray found(const TagIndex& index, std::string_view query) {
        return itemsOf(index.search(query));
    }
};

TEST_F(TagIndexRefresh, ListsDatabasesAsTheWindowDoes) {
    writeDatabase("b.ini", {u8"bee"});
    writeDatabase("A.ini", {u8"ant"});
    writeDatabase(gbk(u8"存档.ini"), {u8"settings"});
    writeDatabase("c.txt", {u8"cat"});
    std::filesystem::create_directory(test::fileSystemPath(dir.file("d.ini")));
    // Only .ini files become databases, so c.txt and the directory d.ini are left out. The names
    // come in the order checked below.
    const TagIndex index = TagIndex::build(dir.path());
    ASSERT_EQ(index.databaseCount(), 3u);
    EXPECT_EQ(index.databaseName(0), "A.ini");
    EXPECT_EQ(index.databaseName(1), "b.ini");
    EXPECT_EQ(index.databaseName(2), gbk(u8"存档.ini"));
    EXPECT_EQ(index.categories(0), TextArray{"c"});
    EXPECT_EQ(found(index, "settings"), TextArray{"settings"});
    EXPECT_TRUE(found(index, "cat").empty());
    // A missing folder and a default-constructed index both give an empty index, not an error.
    EXPECT_EQ(TagIndex::build(dir.file("missing")).databaseCount(), 0u);
    EXPECT_EQ(TagIndex().refreshed().databaseCount(), 0u);
}

TEST_F(TagIndexRefresh, ReadsChangedAddedAndRemovedFilesOnly) {
    writeDatabase("a.ini", {u8"apple"});
    writeDatabase("b.ini", {u8"banana"});
    const TagIndex first = TagIndex::build(dir.path());

    writeDatabase("a.ini", {u8"apple", u8"apricot"}); // grows
    writeDatabase("c.ini", {u8"cherry"});
    std::filesystem::remove(test::fileSystemPath(dir.file("b.ini")));
    // a.ini has grown, c.ini is new and b.ini is gone. The refresh reflects each change, and the
    // remaining databases are renumbered, so c.ini becomes 1.
    const TagIndex second = first.refreshed();
    EXPECT_EQ(found(second, "ap"), TextArray({"apple", "apricot"}));
    EXPECT_TRUE(found(second, "banana").empty());
    EXPECT_EQ(found(second, "cherry"), TextArray{"cherry"});
    ASSERT_EQ(second.databaseCount(), 2u);
    EXPECT_EQ(second.databaseName(1), "c.ini");
    // The old index is untouched, for a window that still searches it.
    EXPECT_EQ(found(first, "ap"), TextArray{"apple"});
    EXPECT_EQ(found(first, "banana"), TextArray{"banana"});
}

TEST_F(TagIndexRefresh, AFileIsReadAgainWhenItsSizeOrTimeChanged) {
    namespace fs = std::filesystem;
    writeDatabase("a.ini", {u8"apple"});
    const fs::path path = test::fileSystemPath(dir.file("a.ini"));
    const auto written = fs::last_write_time(path);
    // Set once through the same call as below: a file system may keep a time
    // coarser than it reports it (Wine keeps less than it was given).
    fs::last_write_time(path, written);
    const TagIndex first = TagIndex::build(dir.path());

    // Same size, same time: taken for unchanged, so the file is not read.
    writeDatabase("a.ini", {u8"grape"});
    fs::last_write_time(path, written);
    const TagIndex same = first.refreshed();
    EXPECT_EQ(found(same, "apple"), TextArray{"apple"});

    // Same size, another time: read again.
    fs::last_write_time(path, written + std::chrono::seconds(2));
    const TagIndex touched = same.refreshed();
    EXPECT_EQ(found(touched, "grape"), TextArray{"grape"});
    EXPECT_TRUE(found(touched, "apple").empty());

    // Another size, even at the old time: read again.
    writeDatabase("a.ini", {u8"pear"});
    fs::last_write_time(path, written + std::chrono::seconds(2));
    EXPECT_EQ(found(touched.refreshed(), "pear"), TextArray{"pear"});
}

// Says to go on when asked the first times, then to stop from its
// answerAt-th question on.
struct StopAtQuestion {
    // With answerAt 3 it answers go on, go on, stop; with 1 it stops at the first question.
    std::size_t answerAt;
    std::size_t asked = 0;
    bool operator()() { return ++asked >= answerAt; }
};

TEST_F(TagIndexRefresh, AStopAtAnyPointGivesNoIndexAndTheOldOneStands) {
    std::vector<std::u8string> many;
    // 20 000 items make b.ini large enough that a refresh asks questions while reading it, not
    // only between files.
    for (int i = 0; i < 20000; ++i) {
        const std::string number = std::to_string(i);
        many.push_back(u8"tag" + std::u8string(number.begin(), number.end()));
    }
    writeDatabase("a.ini", {u8"apple"});
    writeDatabase("b.ini", many);
    writeDatabase("c.ini", {u8"cherry"});
    const TagIndex first = TagIndex::build(dir.path());
    writeDatabase("a.ini", {u8"apricot"});
    many.push_back(u8"pear");
    writeDatabase("b.ini", many);
    writeDatabase("c.ini", {u8"cranberry"});
    const TagIndex whole = first.refreshed();

    // Stopped at its first question, its second, and so on, until a refresh
    // asks fewer questions than it would have taken to stop it.
    std::size_t stoppedRefreshes = 0;
    // answerAt grows by one on each run, each time with a fresh counter. The loop ends when a
    // refresh finishes, because it asks fewer questions than answerAt.
    for (std::size_t answerAt = 1;; ++answerAt) {
        SCOPED_TRACE(answerAt);
        std::function<bool()> stop = StopAtQuestion{answerAt};
        const std::optional<TagIndex> fresh = first.refreshed(stop);
        if (!fresh) {
            ++stoppedRefreshes;
            continue;
        }
        // Not stopped: then it is the whole index, never a part of it.
        ASSERT_EQ(fresh->databaseCount(), whole.databaseCount());
        EXPECT_EQ(fresh->itemCount(), whole.itemCount());
        for (const char* query : {"apricot", "pear", "cranberry", "tag1999"}) {
            EXPECT_EQ(found(*fresh, query), found(whole, query)) << query;
        }
        break;
    }
    // Asked between the files and inside the large one.
    EXPECT_GT(stoppedRefreshes, 3u);
    // Nothing of a stopped refresh reaches the index it started from.
    EXPECT_EQ(found(first, "apple"), TextArray{"apple"});
    EXPECT_TRUE(found(first, "pear").empty());
}

TEST_F(TagIndexRefresh, ABuildStoppedInsideALargeDatabaseGivesNothing) {
    // 20 000 items in one file, so questions are asked while it is read.
    std::vector<std::u8string> many(20000, u8"hair");
    writeDatabase("large.ini", many);
    std::function<bool()> stopBeforeFile = StopAtQuestion{1};
    // Stopping at the first question, before the file is read, gives nothing.
    EXPECT_FALSE(TagIndex::build(dir.path(), stopBeforeFile));
    // The question before the file is answered "go on": only a question
    // asked while the file is read can stop the build.
    std::function<bool()> stopInsideFile = StopAtQuestion{2};
    EXPECT_FALSE(TagIndex::build(dir.path(), stopInsideFile));
    std::function<bool()> neverStop = [] {
        return false;
    };
    // A callback that never stops gives the full index, with every copy of hair: 20 000 items.
    const std::optional<TagIndex> built = TagIndex::build(dir.path(), neverStop);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->itemCount(), 20000u);
}

} // namespace
} // namespace dedidore
