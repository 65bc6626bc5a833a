// Each layout read from a small file of its kind: the categories and items
// it becomes, how names are mended and what is skipped.
#include <gtest/gtest.h>

#include "exchange/exchange_messages.h"
#include "exchange_fixtures.h"
#include "text/encoding.h"

namespace dedidore {
namespace {

using test::category;
using test::gbk;
using test::readFile;
using test::utf8;

// Content decides before the extension. The same two comma lines are Wildcards as .txt and
// Translations as .csv. A leading "# wildcards" line makes the .csv Wildcards all the same, and
// five fields make extra.txt a TagList. A leading BOM does not change the result.
TEST(CollectionReading, TellsTheLayoutByContent) {
    struct Case {
        std::u8string_view file;
        std::u8string_view name;
        CollectionFormat format;
    };
    const Case cases[] = {
        {u8"1girl,0,6008644,\"1girls,sole_female\"\nsolo,0,5000954,\n", u8"x.csv",
         CollectionFormat::TagList},
        {u8"masterpiece,5,Quality tag,,\n", u8"extra.txt", CollectionFormat::TagList},
        {u8"1girl,1女孩\nsolo,单人\n", u8"zh.csv", CollectionFormat::Translations},
        {u8"1girl\t1女孩\n", u8"zh.tsv", CollectionFormat::Translations},
        {u8"english,中文,分类,条目,备注\r\n", u8"mine.txt", CollectionFormat::DedidoreCsv},
        {u8"\uFEFFenglish,中文,分类,条目,备注\r\n", u8"mine.csv", CollectionFormat::DedidoreCsv},
        {u8"# 注释\n- name: 人物\n  groups: []\n", u8"g.txt", CollectionFormat::KeywordGroups},
        {u8"人:\n  a: b\n", u8"n.txt", CollectionFormat::NestedYaml},
        {u8"whatever", u8"n.yml", CollectionFormat::NestedYaml},
        {u8"\uFEFF{\"a\": {}}", u8"j.txt", CollectionFormat::ChineseKeyJson},
        {u8"[\"a\"]", u8"j.data", CollectionFormat::ChineseKeyJson},
        {u8"1girl, solo\nsmile, blush\n", u8"w.txt", CollectionFormat::Wildcards},
        {u8"1girl, solo\nsmile, blush\n", u8"w.csv", CollectionFormat::Translations},
        {u8"# wildcards\nred hair\nblue hair, (detailed:1.2)\n", u8"w.csv",
         CollectionFormat::Wildcards},
    };
    for (const Case& c : cases) {
        // The file is passed as its UTF-8 bytes and the name as GBK, matching what readCollection
        // takes.
        EXPECT_EQ(detectFormat(utf8(c.file), gbk(c.name)), c.format) << utf8(c.file);
    }
}

TEST(CollectionReading, TagListsBecomeACategoryPerTypeInPostCountOrder) {
    // chineseOf maps an English tag name to its Chinese; an empty view means there is none. The
    // answers are static locals, so the lambda can use them without a capture, and the views it
    // returns point at storage that outlives each call.
    ReadingControl control;
    static const Text longHair = gbk(u8"长发");
    static const Text ganyu = gbk(u8"甘雨；原神，角色"); // mended on its way in
    control.chineseOf = [](std::string_view name) -> std::string_view {
        if (name == "long_hair") {
            return longHair;
        }
        if (name == "ganyu_(genshin_impact)") {
            return ganyu;
        }
        return {};
    };
    const CollectionReading reading = readFile(u8"long_hair,0,400,\"lh,longhair\"\n"
                                               u8"^_^,0,50,\n"
                                               u8"ganyu_(genshin_impact),4,90,\n"
                                               u8"1girl,0,900,\"1girls\"\n"
                                               u8"smile,0,400,\n"
                                               u8"highres,5,700,\n"
                                               u8"genshin_impact,3,800,\n"
                                               u8"bad,x,1,\n",
                                               u8"danbooru.csv", control);
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.format, CollectionFormat::TagList);
    const TagCollection expected = {
        category(u8"通用", {u8"1girl", u8"long hair，长发", u8"smile", u8"^_^"}),
        category(u8"作品", {u8"genshin impact"}),
        category(u8"角色", {u8"ganyu \\(genshin impact\\)，甘雨、原神、角色"}),
        category(u8"元数据", {u8"highres"}),
    };
    EXPECT_EQ(reading.categories, expected);
    EXPECT_EQ(reading.tags, 7u);
    EXPECT_EQ(reading.mended, 1u);
    ASSERT_EQ(reading.skipped.size(), 1u);
    EXPECT_EQ(reading.skipped[0].reason, kMalformedRowReason);
    EXPECT_EQ(reading.skipped[0].firstLine, 8u);
}

TEST(CollectionReading, E621ListsNameTheirOwnTypes) {
    const CollectionReading reading =
        readFile(u8"canine,5,900,\nfox,5,800,\ninvalid_tag,6,5,\nhi_res,7,700,\nlore_tag,8,3,\n",
                 u8"e621.csv");
    ASSERT_EQ(reading.error, "");
    const TagCollection expected = {
        category(u8"物种", {u8"canine", u8"fox"}),
        category(u8"无效", {u8"invalid tag"}),
        category(u8"元数据", {u8"hi res"}),
        category(u8"设定", {u8"lore tag"}),
    };
    EXPECT_EQ(reading.categories, expected);
}

TEST(CollectionReading, ALongReadingReportsProgressAndStopsWhenAsked) {
    std::string file;
    // Counts fall as rows go down, so count order matches row order and items[1] is "tag 1".
    for (int row = 0; row < 20000; ++row) {
        file += "tag_" + std::to_string(row) + ",0," + std::to_string(20000 - row) + ",\n";
    }
    std::vector<double> progress;
    ReadingControl control;
    control.progress = [&](double done) {
        progress.push_back(done);
    };
    const CollectionReading reading = readCollection(file, "big.csv", control);
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.tags, 20000u);
    EXPECT_EQ(reading.categories[0].items[1], "tag 1");
    ASSERT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);

    int asked = 0;
    // Answers true on its second call only. The stopped reading gives kStoppedMessage and keeps
    // none of the work done before the stop.
    control.stopRequested = [&] {
        return ++asked == 2;
    };
    const CollectionReading stopped = readCollection(file, "big.csv", control);
    EXPECT_EQ(stopped.error, kStoppedMessage);
    EXPECT_TRUE(stopped.categories.empty());
    EXPECT_EQ(stopped.tags, 0u);
}

TEST(CollectionReading, LargeYamlAndJsonStopWhenAskedWhileParsed) {
    // One key holding 20000 items, once as YAML and once as JSON. asked ending at 2 shows the stop
    // was seen during parsing and nothing polled again afterwards. The read with no control gets
    // all 20000, so the stop, not the input, caused the error.
    std::string yaml = "a:\n";
    std::string json = "{\"a\": [";
    for (int item = 0; item < 20000; ++item) {
        yaml += "  - tag " + std::to_string(item) + "\n";
        json += (item == 0 ? "\"" : ", \"") + std::to_string(item) + "\"";
    }
    json += "]}";
    for (const auto& [file, name] : {std::pair{yaml, "x.yaml"}, std::pair{json, "x.json"}}) {
        int asked = 0;
        ReadingControl control;
        control.stopRequested = [&] {
            return ++asked == 2;
        };
        const CollectionReading reading = readCollection(file, name, control);
        EXPECT_EQ(reading.error, kStoppedMessage) << name;
        EXPECT_TRUE(reading.categories.empty()) << name;
        EXPECT_EQ(asked, 2) << name; // stopped while parsing, not asked again after
        EXPECT_EQ(readCollection(file, name).tags, 20000u) << name;
    }
}

TEST(CollectionReading, TranslationListsBecomeOneCategoryNamedAfterTheFile) {
    // The category takes the file name minus its last extension, keeping the inner dot. The quoted
    // "(9)" is escaped, and "九，号" becomes "九、号", the one mend. A row without a second field gives
    // an English-only item. The second long_hair counts as a duplicate. "[bracket" and "a=b" are
    // the two unstorable names.
    const CollectionReading reading = readFile(u8"tag,中文\n"
                                               u8"long_hair,长发\n"
                                               u8"\"(9)\",\"九，号\"\n"
                                               u8"no_translation\n"
                                               u8"long_hair,长发\n"
                                               u8"[bracket,方括号\n"
                                               u8"a=b,等号\n",
                                               u8"danbooru.zh_CN.csv");
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.format, CollectionFormat::Translations);
    const TagCollection expected = {category(
        u8"danbooru.zh_CN", {u8"long hair，长发", u8"\\(9\\)，九、号", u8"no translation"})};
    EXPECT_EQ(reading.categories, expected);
    EXPECT_EQ(reading.mended, 1u);
    std::size_t duplicates = 0;
    std::size_t unstorable = 0;
    // Each skipped entry carries a count, so the totals are summed per reason rather than read
    // from fixed positions.
    for (const SkippedEntries& skipped : reading.skipped) {
        duplicates += skipped.reason == kDuplicateItemReason ? skipped.count : 0;
        unstorable += skipped.reason == kUnstorableNameReason ? skipped.count : 0;
    }
    EXPECT_EQ(duplicates, 1u);
    EXPECT_EQ(unstorable, 2u);
}

TEST(CollectionReading, KeywordGroupsBecomeFirstDashSecondCategories) {
    // Each category is named top-level name, '-', group name. A tags mapping gives
    // "english，chinese" items, and a key with no value gives the English alone. The quoted "no"
    // stays text instead of becoming a YAML boolean. color adds no item. Tags may also be a list
    // of one-key mappings or plain strings. An empty mapping still yields its empty category.
    const CollectionReading reading = readFile(u8R"(# 内容格式
- name: 人物
  groups:
    - name: 对象
      color: rgba(255, 123, 2, .4)
      tags:
        1girl: 1女孩
        "no": 否
        solo:
    - name: 空的
      tags: {}
- name: 画质
  groups:
    - name: 列表
      tags:
        - best quality: 最好质量
        - masterpiece
)",
                                               u8"zh_CN.yaml");
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.format, CollectionFormat::KeywordGroups);
    const TagCollection expected = {
        category(u8"人物-对象", {u8"1girl，1女孩", u8"no，否", u8"solo"}),
        category(u8"人物-空的", {}),
        category(u8"画质-列表", {u8"best quality，最好质量", u8"masterpiece"}),
    };
    EXPECT_EQ(reading.categories, expected);
}

TEST(CollectionReading, NestedYamlJoinsTheKeyPathIntoCategories) {
    // Key paths are joined with '-'. In a leaf mapping the value comes first and the key second,
    // as in "teen，ティーン". Lists give their items as they are. An empty mapping keeps its category.
    // A top-level key with no value becomes an item in a category named after the file stem, "人".
    const CollectionReading reading = readFile(u8R"(対象:
  - 1girl
  - multiple girls
年齢:
  ティーン: teen
  大人: adult
髪:
  色:
    金: blonde hair
    黒: black hair
  長さ:
    - long hair
    - short hair
  空: {}
ラベルだけ:
)",
                                               u8"人.yml");
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.format, CollectionFormat::NestedYaml);
    const TagCollection expected = {
        category(u8"対象", {u8"1girl", u8"multiple girls"}),
        category(u8"年齢", {u8"teen，ティーン", u8"adult，大人"}),
        category(u8"髪-色", {u8"blonde hair，金", u8"black hair，黒"}),
        category(u8"髪-長さ", {u8"long hair", u8"short hair"}),
        category(u8"髪-空", {}),
        category(u8"人", {u8"ラベルだけ"}),
    };
    EXPECT_EQ(reading.categories, expected);
}

TEST(CollectionReading, JsonWithChineseKeysGivesEnglishThenChinese) {
    // After the BOM, each key of an inner object becomes an item written "value，key". The number
    // 12 gives "12，数字", and null leaves the key alone. "[x" cannot be stored; it sits on the
    // file's second line, hence firstLine 2. Arrays give their items as they are.
    const CollectionReading reading =
        readFile(u8"\uFEFF{\"人设\": {\"公主\": \"princess\", \"神职人员(基督教)\": \"cleric\"},\n"
                 u8" \"颜色\": {\"红\": \"red\", \"数字\": 12, \"空\": null, \"坏\": \"[x\"},\n"
                 u8" \"列表\": [\"a\", \"b\"]}",
                 u8"02人物.json");
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.format, CollectionFormat::ChineseKeyJson);
    const TagCollection expected = {
        category(u8"人设", {u8"princess，公主", u8"cleric，神职人员(基督教)"}),
        category(u8"颜色", {u8"red，红", u8"12，数字", u8"空"}),
        category(u8"列表", {u8"a", u8"b"}),
    };
    EXPECT_EQ(reading.categories, expected);
    ASSERT_EQ(reading.skipped.size(), 1u);
    EXPECT_EQ(reading.skipped[0].reason, kUnstorableNameReason);
    EXPECT_EQ(reading.skipped[0].firstLine, 2u);
}

TEST(CollectionReading, WildcardFilesSkipCommentsAndBlankLines) {
    // Comment and blank lines are dropped. CRLF and LF both end lines, and outer spaces are
    // trimmed, while commas and weights are kept as written. Two "，" on one line become "、", the
    // one mend, but a single "，" stays. The second "red hair" is dropped, leaving 4 tags in a
    // category named after the file stem.
    const CollectionReading reading = readFile(u8"# hair colours\r\n"
                                               u8"red hair\r\n"
                                               u8"\r\n"
                                               u8"  blue hair, (shiny:1.2)  \r\n"
                                               u8"金发，blonde，hair\n"
                                               u8"red hair\n"
                                               u8"长发，long hair",
                                               u8"hair.txt");
    ASSERT_EQ(reading.error, "");
    EXPECT_EQ(reading.format, CollectionFormat::Wildcards);
    const TagCollection expected = {
        category(u8"hair", {u8"red hair", u8"blue hair, (shiny:1.2)", u8"金发、blonde、hair",
                            u8"长发，long hair"})};
    EXPECT_EQ(reading.categories, expected);
    EXPECT_EQ(reading.mended, 1u);
    EXPECT_EQ(reading.tags, 4u);
}

TEST(CollectionReading, DedidoreCsvKeepsItemsAsStoredAndMendsOnlyWhatCannotBeStored) {
    // Written by hand or by a spreadsheet: columns 1-2 disagree with 条目
    // (条目 wins), a remark over two lines (a database value is one line),
    // a "；" in an item, a key that cannot be stored, a short row, and an
    // item listed twice with two remarks (a database keeps one).
    const CollectionReading reading = readFile(u8"\uFEFFenglish,中文,分类,条目,备注\r\n"
                                               u8"x,y,人物,\"a，b，c\",\"第一行\r\n第二行\"\r\n"
                                               u8",,人物,甲；乙,\r\n"
                                               u8",,人物,=bad,\r\n"
                                               u8"short,row\r\n"
                                               u8",,人物,dup,one\r\n"
                                               u8",,人物,dup,two\r\n"
                                               u8",,空,,\r\n",
                                               u8"edited.csv");
    ASSERT_EQ(reading.error, "");
    const TagCollection expected = {
        category(u8"人物", {u8"a，b，c", u8"甲、乙", u8"dup", u8"dup"},
                 {{u8"a，b，c", u8"第一行 第二行"}, {u8"dup", u8"one"}}),
        category(u8"空", {}),
    };
    EXPECT_EQ(reading.categories, expected);
    EXPECT_EQ(reading.mended, 2u);
    EXPECT_EQ(reading.remarks, 2u);
    ASSERT_EQ(reading.skipped.size(), 2u);
    EXPECT_EQ(reading.skipped[0].reason, kUnstorableNameReason);
    EXPECT_EQ(reading.skipped[0].firstLine, 5u);
    EXPECT_EQ(reading.skipped[1].reason, kMalformedRowReason);
    EXPECT_EQ(reading.skipped[1].firstLine, 6u);
}

TEST(CollectionReading, Gb18030FilesAndCharactersGbkLacksAreKept) {
    // "𠀀" (U+20000) has no GBK code; GB18030 writes it 95 32 82 36.
    const std::string gb18030 = "\xCD\xB7\xB7\xA2\n\x95\x32\x82\x36\n"; // 头发, 𠀀
    // The GB18030 bytes and the BOM-prefixed UTF-8 text must give identical categories. The
    // four-byte sequence therefore passes through unchanged, under a category named after the stem
    // "w".
    const CollectionReading fromGb = readCollection(gb18030, "w.txt");
    ASSERT_EQ(fromGb.error, "");
    EXPECT_EQ(fromGb.categories,
              (TagCollection{{"w", {"\xCD\xB7\xB7\xA2", "\x95\x32\x82\x36"}, {}}}));
    const CollectionReading fromUtf8 = readFile(u8"\uFEFF头发\n𠀀\n", u8"w.txt");
    EXPECT_EQ(fromUtf8.categories, fromGb.categories);
}

// Both separator styles drop the folder, and only the last extension goes. The reserved name CON
// gets a leading '%'. A stem of dots alone also gets a leading '%', with its dots escaped. ':' and
// '?' become '_', and a name without an extension is kept whole.
TEST(CollectionReading, DatabaseNamesAreSafeFileNames) {
    struct Case {
        std::u8string_view file;
        std::u8string_view name;
    };
    const Case cases[] = {
        {u8"danbooru.zh_CN.csv", u8"danbooru.zh_CN"},
        {u8"02人物.json", u8"02人物"},
        {u8"/some/folder/人.yml", u8"人"},
        {u8"C:\\folder\\tags.csv", u8"tags"},
        {u8"CON.txt", u8"%CON"},
        {u8"...csv", u8"%%2E%2E"},
        {u8"a:b?.csv", u8"a_b_"},
        {u8"noextension", u8"noextension"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(importedDatabaseName(gbk(c.file)), gbk(c.name)) << utf8(c.file);
    }
}

} // namespace
} // namespace dedidore
