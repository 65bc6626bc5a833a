/*
 * Checks that SettingsFile keeps its second folder in a GBK-named INI file inside the given
 * folder, reads a fixed default when that value is absent, and writes exact CRLF-ended bytes.
 */
#include "store/settings_file.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/files.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::putFile;
using test::TempFolder;

TEST(SettingsFile, SecondFolderDefaultsToNone) {
    TempFolder dir;
    SettingsFile settings(dir.path());
    EXPECT_EQ(settings.path(), dir.path() + kPathSeparator + gbk(u8"存档.ini"));
    EXPECT_EQ(settings.readSecondFolder(), gbk(u8"无"));
    // A file whose section holds only another key still reads as the default.
    putFile(settings.path(), gbk(u8"[其他]\r\n所有分类=a；\r\n"));
    EXPECT_EQ(settings.readSecondFolder(), gbk(u8"无"));
}

TEST(SettingsFile, StoresAndReadsTheFolderEmptyIncluded) {
    TempFolder dir;
    SettingsFile settings(dir.path());
    const std::string folder = gbk(u8"/home/用户/图片");
    EXPECT_TRUE(settings.writeSecondFolder(folder));
    EXPECT_EQ(settings.readSecondFolder(), folder);
    // The write gives one section line and one key line, each ending in CRLF, with the folder
    // bytes kept unchanged.
    EXPECT_EQ(fileBytes(settings.path()), gbk(u8"[其他]\r\n第二参考图文件夹=") + folder + "\r\n");
    EXPECT_TRUE(settings.writeSecondFolder(""));
    EXPECT_EQ(settings.readSecondFolder(), "") << "stored empty is not the default";
}

} // namespace
} // namespace dedidore
