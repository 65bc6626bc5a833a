/*
 * Checks which GBK database titles are accepted, and how a title becomes an .ini path that counts
 * as existing, using a temporary folder.
 */
#include "store/database_name.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "support/temp_folder.h"

namespace dedidore {
namespace {

using test::gbk;

TEST(DatabaseName, ControlBytesAndSeparatorsAreRefused) {
    struct Case {
        std::string name; // GBK
        bool acceptable;
    };
    // Control bytes from 0x01 to 0x1F and the '|' are refused, even after a Chinese character;
    // 0x7F, dots at either end and an inner blank pass.
    const Case cases[] = {
        {"a\x01", false},      {"\t", false},          {"a\x1F", false}, {"a\x7F", true},
        {gbk(u8"乗|"), false}, {gbk(u8"乗"), true},    {"...", true},    {".a", true},
        {"a.", true},          {gbk(u8"表 格"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAcceptableDatabaseName(c.name), c.acceptable) << c.name;
    }
}

TEST(DatabaseName, ExistsWhenAFileOfThatNameIsThere) {
    test::TempFolder dir;
    test::putFile(newDatabasePath(dir.path(), gbk(u8"动物")), "");
    test::makeFolder(newDatabasePath(dir.path(), "folder"));
    // newDatabasePath puts the title plus .ini in the given folder, so 动物 becomes 动物.ini, and an
    // empty file at that path is enough for databaseExists.
    EXPECT_EQ(newDatabasePath(dir.path(), gbk(u8"动物")), dir.file(gbk(u8"动物.ini")));
    EXPECT_TRUE(databaseExists(dir.path(), gbk(u8"动物")));
    EXPECT_FALSE(databaseExists(dir.path(), gbk(u8"植物")));
    EXPECT_FALSE(databaseExists(dir.path(), "folder")) << "a folder is no database";
}

} // namespace
} // namespace dedidore
