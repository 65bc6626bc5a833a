// Files opened once to read parts of them, and folders held open to open
// many of their files by name: what the picture index reads with.
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/temp_folder.h"
#include "text/file_search.h"
#include "text/files.h"

namespace dedidore {
namespace {

using test::makeFolder;
using test::putFile;
using test::TempFolder;

// Reads up to length bytes at offset, then shrinks the string to the count actually read. A failed
// read fails the expectation and leaves "".
std::string readPart(OpenedFile& file, std::uint64_t offset, std::size_t length) {
    std::string out(length, '\0');
    const auto got = file.readAt(offset, out.data(), length);
    EXPECT_TRUE(got);
    out.resize(got.value_or(0));
    return out;
}

TEST(OpenFile, ReadsAnyPartAndKnowsItsStamp) {
    TempFolder dir;
    const std::string path = dir.file("a.png");
    putFile(path, "0123456789");
    const auto file = openFile(path);
    ASSERT_TRUE(file);
    // A file opened once reports the same stamp that fileStamp gives for its path.
    EXPECT_EQ(file->stamp(), fileStamp(path));
    EXPECT_EQ(readPart(*file, 2, 3), "234");
    // Asking for 64 KiB of a 10-byte file gives the 10 bytes.
    EXPECT_EQ(readPart(*file, 0, 64 * 1024), "0123456789") << "fewer only at the end";
    EXPECT_EQ(readPart(*file, 8, 10), "89");
    // An offset equal to the size, or far past it, still succeeds with no bytes. readPart would
    // flag a failure here.
    EXPECT_EQ(readPart(*file, 10, 4), "");
    EXPECT_EQ(readPart(*file, std::uint64_t{1} << 40, 4), "") << "far beyond the end";
}

TEST(OpenFile, RefusesWhatIsNoRegularFileWithoutWaiting) {
    TempFolder dir;
    makeFolder(dir.file("folder.png"));
    EXPECT_FALSE(openFile(""));
    EXPECT_FALSE(openFile(dir.file("missing.png")));
    EXPECT_FALSE(openFile(dir.file("folder.png")));
#ifndef _WIN32
    // A named pipe without a writer: opening it to read as usual would wait.
    ASSERT_EQ(::mkfifo(test::nativePath(dir.file("pipe.png")).c_str(), 0644), 0);
    const auto start = std::chrono::steady_clock::now();
    // The call must return within 5 seconds rather than block waiting for a writer.
    EXPECT_FALSE(openFile(dir.file("pipe.png")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
#endif
}

TEST(OpenFolder, OpensItsOwnFilesByBareName) {
    TempFolder dir;
    // GBK names, one whose second byte is the byte of "\".
    const std::string names[] = {"\xb3\xa4\xb7\xa2.png", "\x95\x5c.png", "plain.png"};
    for (const std::string& name : names) {
        // Each file holds its own name, so reading a file back proves which one was opened.
        putFile(dir.file(name), name);
    }
    makeFolder(dir.file("sub"));
    putFile(dir.file("sub") + "/" + "inner.png", "inner");
    const auto folder = openFolder(dir.path());
    ASSERT_TRUE(folder);
    for (const std::string& name : names) {
        const auto file = folder->openFile(name);
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(readPart(*file, 0, 100), name);
        EXPECT_EQ(file->stamp(), fileStamp(dir.file(name)));
        // The folder's fileStamp for a bare name agrees with the stamp taken by full path.
        EXPECT_EQ(folder->fileStamp(name), fileStamp(dir.file(name)));
    }
    // Nothing outside the folder or below it, and no folder as a file.
    for (const std::string name : {"sub/inner.png", "sub", "..", "", "missing.png"}) {
        EXPECT_FALSE(folder->openFile(name)) << name;
        EXPECT_FALSE(folder->fileStamp(name)) << name;
    }
}

TEST(OpenFolder, NoneForWhatIsNoFolder) {
    TempFolder dir;
    putFile(dir.file("a.png"), "a");
    EXPECT_FALSE(openFolder(""));
    EXPECT_FALSE(openFolder(dir.file("missing")));
    EXPECT_FALSE(openFolder(dir.file("a.png")));
}

TEST(FindFilesUnordered, GivesTheNamesFindFileGivesInAnyOrder) {
    TempFolder dir;
    // Four of these names match "*.png", since "A.PNG" matches without regard to case. The folder
    // "folder.png" is left out.
    for (const char* name : {"b.png", "A.PNG", "\xb3\xa4\xb7\xa2.png", "c.jpg", "z.png"}) {
        putFile(dir.file(name), "x");
    }
    makeFolder(dir.file("folder.png"));
    const std::string pattern = dir.file("*.png");
    TextArray ordered;
    FileSearch search;
    for (Text name = findFile(pattern, SearchFilter::Files, search); !name.empty();
         name = findFile({}, SearchFilter::Files, search)) {
        ordered.push_back(name);
    }
    TextArray unordered = findFilesUnordered(pattern);
    // findFilesUnordered promises no order, so both lists are sorted before they are compared.
    std::sort(ordered.begin(), ordered.end());
    std::sort(unordered.begin(), unordered.end());
    EXPECT_EQ(unordered, ordered);
    // The count is checked too, so the comparison cannot pass with both lists empty.
    EXPECT_EQ(unordered.size(), 4u);
    EXPECT_TRUE(findFilesUnordered(dir.file("*.gif")).empty());
    EXPECT_TRUE(findFilesUnordered(dir.file("missing") + "/*.png").empty());
    // An empty pattern gives no names.
    EXPECT_TRUE(findFilesUnordered("").empty());
}

} // namespace
} // namespace dedidore
