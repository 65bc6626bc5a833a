#include "store/tag_database.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "test_paths.h"
#include "text/files.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::putFile;
using test::TempFolder;

TextArray gbkArray(std::initializer_list<std::u8string_view> items) {
    TextArray array;
    for (auto item : items) {
        array.push_back(gbk(item));
    }
    return array;
}

class TagDatabaseTest : public ::testing::Test {
protected:
    TempFolder dir;
    std::string dbName = gbk(u8"动物.ini");
    TagDatabase db{dir.path(), dbName};

    void store(std::u8string_view utf8Content) { putFile(db.path(), gbk(utf8Content)); }
};

TEST_F(TagDatabaseTest, ReadsTheHandWrittenExampleFile) {
    putFile(db.path(), fileBytes(DEDIDORE_TEST_DATA_DIR "/example.ini"));
    EXPECT_EQ(db.path(), dir.path() + kPathSeparator + dbName);
    EXPECT_EQ(db.readCategories(), gbkArray({u8"人物", u8"服装"}));
    EXPECT_EQ(db.readTags(gbk(u8"人物")), gbkArray({u8"1girl，一个女孩", u8"solo，单人"}));
    EXPECT_EQ(db.readTags(gbk(u8"服装")), gbkArray({u8"连衣裙，dress"}));
    EXPECT_EQ(db.readRemark(gbk(u8"1girl，一个女孩")), gbk(u8"常用"));
    EXPECT_EQ(db.readRemark(gbk(u8"solo，单人")), "");
}

TEST_F(TagDatabaseTest, ListValuesDecodeWithEmptyElements) {
    store(u8"[其他]\r\n所有分类=a；；b；\r\n[tag集]\r\n猫=x；x；\r\nCAT=y；\r\n");
    EXPECT_EQ(db.readCategories(), gbkArray({u8"a", u8"", u8"b"}));
    EXPECT_EQ(db.readTags(gbk(u8"猫")), gbkArray({u8"x", u8"x"}));
    EXPECT_EQ(db.readTags("cat"), gbkArray({u8"y"})) << "names ignore ASCII case";
    EXPECT_EQ(db.readTags(""), TextArray{});
    EXPECT_EQ(db.readTags(" \t"), TextArray{});
}

TEST_F(TagDatabaseTest, MissingOrEmptyFileReadsAsEmpty) {
    EXPECT_EQ(db.readCategories(), TextArray{});
    EXPECT_EQ(db.readTags("x"), TextArray{});
    EXPECT_EQ(db.readRemark("x"), "");
    putFile(db.path(), "");
    EXPECT_EQ(db.readCategories(), TextArray{});
}

TEST_F(TagDatabaseTest, AppendsAddElementsAfterExistingOnes) {
    EXPECT_TRUE(createDatabase(dir.path(), gbk(u8"动物")));
    EXPECT_EQ(fileBytes(db.path()), "");
    EXPECT_TRUE(db.appendCategories(gbk(u8"a；b")));
    EXPECT_EQ(fileBytes(db.path()), gbk(u8"[其他]\r\n所有分类=a；b；\r\n"));

    store(u8"[其他]\r\n所有分类=x；\r\n");
    EXPECT_TRUE(db.appendCategories(gbk(u8"a；b")));
    EXPECT_EQ(db.readCategories(), gbkArray({u8"x", u8"a", u8"b"}));

    EXPECT_TRUE(db.appendTags(gbk(u8"人物"), gbk(u8"1girl，女孩；solo，单人")));
    EXPECT_TRUE(db.appendTags(gbk(u8"人物"), gbk(u8"1girl，女孩")));
    EXPECT_EQ(db.readTags(gbk(u8"人物")),
              gbkArray({u8"1girl，女孩", u8"solo，单人", u8"1girl，女孩"}));
    EXPECT_TRUE(db.appendTags(gbk(u8"人物"), ""));
    EXPECT_EQ(db.readTags(gbk(u8"人物")).back(), "") << "an empty element stays";
}

TEST_F(TagDatabaseTest, AppendRestoresAMissingFinalSeparator) {
    store(u8"[其他]\r\n所有分类=人物；服装\r\n");
    EXPECT_TRUE(db.appendCategories(gbk(u8"场景")));
    EXPECT_EQ(db.readCategories(), gbkArray({u8"人物", u8"服装", u8"场景"}));
    EXPECT_EQ(appendedList(gbk(u8"x；"), "a"), gbk(u8"x；a；"));
    EXPECT_EQ(appendedList("", gbk(u8"a；b")), gbk(u8"a；b；"));
    // "\xB0\xA3\xBB" ends in the bytes of "；" but they straddle a character.
    EXPECT_EQ(appendedList("\xB0\xA3\xBB", "z"), "\xB0\xA3\xBB\xA3\xBBz\xA3\xBB");
}

TEST_F(TagDatabaseTest, RemoveTagRemovesWholeEqualElementsOnly) {
    struct Case {
        std::u8string before, item, after;
    };
    const Case cases[] = {
        {u8"a，甲；b，乙；a，甲；", u8"a，甲", u8"b，乙；"},
        {u8"a，甲；b，乙；", u8"z，无", u8"a，甲；b，乙；"},
        {u8"黑猫，cat；猫，cat；", u8"猫，cat", u8"黑猫，cat；"},
        {u8"Cat，猫；cat，猫；", u8"Cat，猫", u8"cat，猫；"},
        {u8"x；x；", u8"x", u8""},
        {u8"x；；y；", u8"", u8"x；y；"},
        {u8"x；y", u8"y", u8"x；y"}, // a last element without its separator stays
        {u8"", u8"x", u8""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withoutElement(gbk(c.before), gbk(c.item)), gbk(c.after))
            << std::string(c.before.begin(), c.before.end());
    }
}

TEST_F(TagDatabaseTest, RemoveTagRewritesTheValueAndKeepsTheRemark) {
    store(u8"[tag集]\r\n猫=a，甲；b，乙；a，甲；\r\n[备注]\r\na，甲=记住\r\n");
    EXPECT_TRUE(db.removeTag(gbk(u8"猫"), gbk(u8"a，甲")));
    EXPECT_EQ(db.readTags(gbk(u8"猫")), gbkArray({u8"b，乙"}));
    EXPECT_EQ(db.readRemark(gbk(u8"a，甲")), gbk(u8"记住"));
    EXPECT_TRUE(db.removeTag(gbk(u8"猫"), gbk(u8"b，乙")));
    EXPECT_EQ(fileBytes(db.path()), gbk(u8"[tag集]\r\n猫=\r\n[备注]\r\na，甲=记住\r\n"));
}

TEST_F(TagDatabaseTest, RemarksAreSharedAcrossAsciiCaseAndTrimmedOnRead) {
    EXPECT_TRUE(db.writeRemark("Cat", "  padded  "));
    EXPECT_EQ(db.readRemark("cat"), "padded");
    EXPECT_EQ(fileBytes(db.path()), gbk(u8"[备注]\r\nCat=  padded  \r\n"));
    EXPECT_FALSE(db.writeRemark("", "x")) << "an empty key could never be read back";
}

TEST_F(TagDatabaseTest, SettingsFileCanBeADatabaseToo) {
    TagDatabase settings(dir.path(), gbk(u8"存档.ini"));
    putFile(settings.path(), gbk(u8"[其他]\r\n第二参考图文件夹=/pics\r\n"));
    EXPECT_EQ(settings.readCategories(), TextArray{});
    EXPECT_TRUE(settings.appendCategories(gbk(u8"新")));
    EXPECT_EQ(fileBytes(settings.path()),
              gbk(u8"[其他]\r\n第二参考图文件夹=/pics\r\n所有分类=新；\r\n"));
}

TEST_F(TagDatabaseTest, ManyElementsRoundTrip) {
    std::string joined;
    for (int i = 0; i < 3000; ++i) {
        joined += (i ? gbk(u8"；") : "") + "tag" + std::to_string(i) + gbk(u8"，标签");
    }
    EXPECT_TRUE(db.appendTags("big", joined));
    EXPECT_TRUE(db.appendTags("big", "last"));
    const TextArray tags = db.readTags("big");
    ASSERT_EQ(tags.size(), 3001u);
    EXPECT_EQ(tags.back(), "last");
}

} // namespace
} // namespace dedidore
