// A program folder on Windows whose databases' paths pass MAX_PATH and whose
// every name is Chinese: the tag database, its writer with its backups and
// the settings file work there as anywhere (Windows needs the \\?\ form for that; Wine does not, so
// there this passes either way).
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "store/library_edits.h"
#include "store/settings_file.h"
#include "store/tag_database.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/encoding.h"
#include "text/file_search.h"
#include "text/files.h"

namespace dedidore {
namespace {

using test::gbk;
using test::TempFolder;

TextArray gbkArray(std::initializer_list<std::u8string_view> items) {
    TextArray array;
    for (auto item : items) {
        array.push_back(gbk(item));
    }
    return array;
}

std::size_t utf16Length(const std::string& gbkPath) {
    const auto utf8 = gbkToUtf8Exact(gbkPath);
    std::size_t length = 0;
    for (const char c : utf8.value_or("")) {
        const auto byte = static_cast<unsigned char>(c);
        length += (byte & 0xC0) != 0x80 ? (byte >= 0xF0 ? 2 : 1) : 0;
    }
    return length;
}

TEST(WindowsProgramFolder, DatabasesAndSettingsWorkPastMaxPath) {
    TempFolder dir;
    std::string folder = dir.path();
    while (utf16Length(folder) <= 280) {
        folder.append(kPathSeparator).append(gbk(u8"提示词助手的程序文件夹"));
        ASSERT_TRUE(createDirectory(folder)) << utf16Length(folder);
    }

    LibraryEditor editor(folder);
    const std::string db = gbk(u8"常用提示词.ini");
    ASSERT_EQ(editor.createDatabase(gbk(u8"常用提示词")), EditOutcome::Done);
    const TagDatabase database(folder, db);
    EXPECT_EQ(editor.appendCategories(db, gbk(u8"人物；服装")), EditOutcome::Done);
    EXPECT_EQ(editor.appendTags(db, gbk(u8"人物"), gbk(u8"1girl，一个女孩；solo，单人")),
              EditOutcome::Done);
    EXPECT_EQ(editor.writeRemark(db, gbk(u8"1girl，一个女孩"), gbk(u8"常用")), EditOutcome::Done);
    EXPECT_EQ(editor.removeTag(db, gbk(u8"人物"), gbk(u8"solo，单人")), EditOutcome::Done);
    // Backed up past MAX_PATH too, and put back.
    EXPECT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(editor.removeTag(db, gbk(u8"人物"), gbk(u8"solo，单人")), EditOutcome::Done);
    EXPECT_EQ(database.readCategories(), gbkArray({u8"人物", u8"服装"}));
    EXPECT_EQ(database.readTags(gbk(u8"人物")), gbkArray({u8"1girl，一个女孩"}));
    EXPECT_EQ(database.readRemark(gbk(u8"1girl，一个女孩")), gbk(u8"常用"));

    const SettingsFile settings(folder);
    EXPECT_TRUE(settings.writeSecondFolder(gbk(u8"D:\\参考图2")));
    EXPECT_EQ(settings.readSecondFolder(), gbk(u8"D:\\参考图2"));

    // Both listed as databases are, and no temporary file is left beside them.
    for (const char* pattern : {"*.ini", "*"}) {
        TextArray listed;
        FileSearch search;
        for (Text name = findFile(folder + kPathSeparator + pattern, SearchFilter::Files, search);
             !name.empty(); name = findFile("", SearchFilter::Files, search)) {
            listed.push_back(name);
        }
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, gbkArray({u8"常用提示词.ini", u8"存档.ini"})) << pattern;
    }
}

} // namespace
} // namespace dedidore
