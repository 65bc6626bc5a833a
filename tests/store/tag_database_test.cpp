/*
 * Checks TagDatabase reading a GBK-encoded INI file kept in a temporary folder: categories from
 * one list value, tags per category name, and a remark per tag. Each test writes the file's bytes
 * first, through the fixture's store helper or a copy of the example data file, then reads it back
 * through the database.
 */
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

// Turns each UTF-8 literal into GBK, so expected arrays compare byte for byte with what the
// database returns.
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
    // Declared after dir and dbName because members are initialised in declaration order, so both
    // exist before the database is built.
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
    // A trailing separator adds no final element, but an empty element between two separators is
    // kept, and repeats stay.
    store(u8"[其他]\r\n所有分类=a；；b；\r\n[tag集]\r\n猫=x；x；\r\nCAT=y；\r\n");
    EXPECT_EQ(db.readCategories(), gbkArray({u8"a", u8"", u8"b"}));
    EXPECT_EQ(db.readTags(gbk(u8"猫")), gbkArray({u8"x", u8"x"}));
    EXPECT_EQ(db.readTags("cat"), gbkArray({u8"y"})) << "names ignore ASCII case";
    // An empty or blank name finds no tags.
    EXPECT_EQ(db.readTags(""), TextArray{});
    EXPECT_EQ(db.readTags(" \t"), TextArray{});
}

TEST_F(TagDatabaseTest, MissingOrEmptyFileReadsAsEmpty) {
    EXPECT_EQ(db.readCategories(), TextArray{});
    EXPECT_EQ(db.readTags("x"), TextArray{});
    EXPECT_EQ(db.readRemark("x"), "");
    // An existing but empty file reads the same as a missing one.
    putFile(db.path(), "");
    EXPECT_EQ(db.readCategories(), TextArray{});
}

} // namespace
} // namespace dedidore
