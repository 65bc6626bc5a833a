/*
 * Tests fileStamp, which gives a file's size and last write time as one comparable value, or
 * nothing for a path that is not a file. Write times are set explicitly through std::filesystem,
 * so no result depends on the clock moving between writes.
 */
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "text/files.h"

namespace dedidore {
namespace {

namespace fs = std::filesystem;
using test::putFile;
using test::TempFolder;

TEST(FileStamp, ChangesWithSizeAndWriteTime) {
    TempFolder dir;
    const std::string file = dir.file("a.ini");
    putFile(file, "abc");
    const fs::path path = test::fileSystemPath(file);
    const auto written = fs::last_write_time(path);
    // Set once through the same call as below: a file system may keep a time
    // coarser than it reports it (Wine keeps less than it was given).
    fs::last_write_time(path, written);
    const auto first = fileStamp(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 3u);
    EXPECT_EQ(fileStamp(file), first) << "nothing changed";

    putFile(file, "xyz");
    fs::last_write_time(path, written);
    // The content changed, but the size and time are the same as before, so the stamp is equal. A
    // same-size rewrite whose time is put back cannot be seen.
    EXPECT_EQ(fileStamp(file), first) << "same size, same time";

    // Only the time moves, and that alone makes the stamp differ.
    fs::last_write_time(path, written + std::chrono::seconds(2));
    const auto touched = fileStamp(file);
    ASSERT_TRUE(touched);
    EXPECT_NE(touched, first);
    EXPECT_EQ(touched->size, 3u);

    putFile(file, "abcd");
    // Only the size changes, from 3 to 4, with the time restored, and that alone makes the stamp
    // differ.
    fs::last_write_time(path, written);
    const auto grown = fileStamp(file);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->size, 4u);
    EXPECT_NE(grown, first);
}

TEST(FileStamp, NoneForWhatIsNoFile) {
    TempFolder dir;
    EXPECT_FALSE(fileStamp(""));
    EXPECT_FALSE(fileStamp(dir.file("missing.ini")));
    EXPECT_FALSE(fileStamp(dir.path())) << "a folder";
    putFile(dir.file("empty.ini"), "");
    // An empty file still has a stamp with size 0, so an empty result means the path is not a
    // file, never that the file is empty.
    ASSERT_TRUE(fileStamp(dir.file("empty.ini")));
    EXPECT_EQ(fileStamp(dir.file("empty.ini"))->size, 0u);
}

} // namespace
} // namespace dedidore
