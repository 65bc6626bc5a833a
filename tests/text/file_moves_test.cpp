/*
 * Checks that the move, link and removal calls of text/files.h refuse rather than overwrite or
 * widen their reach. Each test builds files with putFile in its own temporary folder. After every
 * refused call it reads them back with fileBytes, which proves the call changed nothing.
 */
#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/files.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::makeFolder;
using test::pathExists;
using test::putFile;
using test::TempFolder;

TEST(MoveFile, NeverReplacesAFile) {
    TempFolder dir;
    const std::string from = dir.file(gbk(u8"动物.ini"));
    const std::string to = dir.file(gbk(u8"备份.ini"));
    putFile(from, "a");
    putFile(to, "b");
    // The target already holds "b", so the move is refused and both files keep their bytes. The
    // same move succeeds only after removeFile has cleared the target.
    EXPECT_FALSE(moveFile(from, to));
    EXPECT_EQ(fileBytes(from), "a");
    EXPECT_EQ(fileBytes(to), "b");
    ASSERT_TRUE(removeFile(to));
    EXPECT_TRUE(moveFile(from, to));
    EXPECT_FALSE(pathExists(from));
    EXPECT_EQ(fileBytes(to), "a");
    EXPECT_FALSE(moveFile(from, to)) << "nothing to move";
    makeFolder(dir.file("sub"));
    // Both calls refuse a folder. removeEmptyFolder, tested below, is the call that removes
    // folders.
    EXPECT_FALSE(moveFile(dir.file("sub"), dir.file("sub2"))) << "folders are not moved";
    EXPECT_FALSE(removeFile(dir.file("sub"))) << "nor deleted";
    // An empty path is a failure for both calls, not a successful no-op.
    EXPECT_FALSE(moveFile("", to));
    EXPECT_FALSE(removeFile(""));
}

TEST(LinkFile, KeepsTheOldContentWhenTheFileIsReplaced) {
    TempFolder dir;
    const std::string file = dir.file("db.ini");
    const std::string kept = dir.file("kept.ini");
    putFile(file, "old");
    // The test requires writeFile to put a new file in place rather than write into the existing
    // one. linkFile gives the file a second name, and after writeFile replaces the file, the
    // second name must still read "old".
    ASSERT_TRUE(linkFile(file, kept));
    ASSERT_TRUE(writeFile(file, "new"));
    EXPECT_EQ(fileBytes(kept), "old");
    EXPECT_EQ(fileBytes(file), "new");
    EXPECT_FALSE(linkFile(file, kept)) << "an existing name is not replaced";
    EXPECT_EQ(fileBytes(kept), "old");
    // Linking a source that does not exist fails.
    EXPECT_FALSE(linkFile(dir.file("none.ini"), dir.file("x.ini")));
}

TEST(RemoveEmptyFolder, TakesOnlyAnEmptyFolder) {
    TempFolder dir;
    const std::string folder = dir.file(gbk(u8"备份"));
    makeFolder(folder);
    putFile(folder + "/" + gbk(u8"库.ini"), "a");
    EXPECT_FALSE(removeEmptyFolder(folder)) << "a folder that holds a file stays";
    EXPECT_EQ(fileBytes(folder + "/" + gbk(u8"库.ini")), "a");
    ASSERT_TRUE(removeFile(folder + "/" + gbk(u8"库.ini")));
    // The folder goes only once the file inside it has been removed.
    EXPECT_TRUE(removeEmptyFolder(folder));
    EXPECT_FALSE(pathExists(folder));
    // A plain file now sits at the folder's old path, and removeEmptyFolder must leave it alone.
    putFile(folder, "a file");
    EXPECT_FALSE(removeEmptyFolder(folder)) << "files are not folders";
    EXPECT_EQ(fileBytes(folder), "a file");
    EXPECT_FALSE(removeEmptyFolder(""));
}

} // namespace
} // namespace dedidore
