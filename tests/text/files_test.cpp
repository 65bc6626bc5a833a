/*
 * Tests the whole-file calls of text/files.h. They find the program's folder, read a file whole or
 * into a reused buffer, write by replacement, create one folder, and ask whether a name is a file
 * or a folder. The write tests check what is left on disk after success and after each kind of
 * failure. They count folder entries to show that no temporary file stays behind. Cases that need
 * POSIX permissions, symbolic links, FIFOs or a forked child with a file size limit are skipped on
 * Windows.
 */
#include "text/files.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/gbk_literal.h"
#include "support/temp_folder.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::fileSystemPath;
using test::gbk;
using test::makeFolder;
using test::nativePath;
using test::pathExists;
using test::putFile;
using test::TempFolder;

// Counts the entries directly inside the folder. An error while opening it leaves the iterator at
// its end, so the count is 0 and nothing is thrown.
std::size_t entryCount(const std::string& folder) {
    std::size_t count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(fileSystemPath(folder), error);
         it != std::filesystem::directory_iterator(); ++it) {
        ++count;
    }
    return count;
}

TEST(RunDirectory, IsTheFolderOfTheExecutableWithoutTrailingSeparator) {
#ifdef _WIN32
    GTEST_SKIP() << "asks /proc/self/exe; windows_files_test.cpp asks Windows";
#else
    const Text folder = runDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    char exe[4096] = {};
    // The buffer is zeroed and readlink gets one byte less than its size, so the path it returns,
    // which readlink does not terminate, is still terminated.
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    // The executable's path must start with the folder followed by "/". That makes the folder the
    // executable's own folder with no separator at its end.
    EXPECT_EQ(nativePath(folder) + "/", std::string(exe).substr(0, nativePath(folder).size() + 1));
#endif
}

TEST(ReadFile, GivesWholeContentOrNothing) {
    TempFolder dir;
    const std::string name = dir.file(gbk(u8"数据.ini"));
    std::string big(300000, 'x');
    // 300000 bytes with a zero byte inside check that the read is neither cut at an embedded zero
    // nor short for a large file.
    big[12345] = '\0';
    putFile(name, big);
    EXPECT_EQ(readFile(name), big);
    // An empty path, a missing file, a folder and an empty file all read as "". readFile therefore
    // cannot tell failure from emptiness, and readFileForRewrite below does tell them apart.
    EXPECT_EQ(readFile(""), "");
    EXPECT_EQ(readFile(dir.file("missing")), "");
    EXPECT_EQ(readFile(dir.path()), ""); // a folder
    putFile(dir.file("empty"), "");
    EXPECT_EQ(readFile(dir.file("empty")), "");
}

TEST(ReadFileForRewrite, IntoABufferGivesExactlyTheFileWhateverTheBufferHeld) {
    TempFolder dir;
    const std::string small = dir.file("small.ini");
    const std::string big = dir.file("big.ini");
    putFile(small, "[a]\r\nk=1\r\n");
    putFile(big, std::string(300000, 'y'));
    putFile(dir.file("empty"), "");
    Bytes buffer;
    ASSERT_TRUE(readFileForRewrite(big, buffer));
    EXPECT_EQ(buffer, std::string(300000, 'y'));
    // A buffer that held a larger file: no byte of it stays behind.
    ASSERT_TRUE(readFileForRewrite(small, buffer));
    EXPECT_EQ(buffer, "[a]\r\nk=1\r\n");
    ASSERT_TRUE(readFileForRewrite(big, buffer));
    EXPECT_EQ(buffer.size(), 300000u);
    struct Case {
        const char* what;
        std::string path;
        bool read;
    };
    // A missing file counts as a successful empty read, while a folder or an empty path fails. The
    // overload that returns an optional must report the same success.
    const Case cases[] = {
        {"an empty file", dir.file("empty"), true},
        {"a missing file reads as empty", dir.file("missing"), true},
        {"a folder exists but cannot be read", dir.path(), false},
        {"no path", "", false},
    };
    for (const Case& c : cases) {
        // The buffer is filled first, so each case proves it is emptied even when the read fails.
        buffer = "left over";
        EXPECT_EQ(readFileForRewrite(c.path, buffer), c.read) << c.what;
        EXPECT_EQ(buffer, "") << c.what;
        EXPECT_EQ(readFileForRewrite(c.path).has_value(), c.read) << c.what;
    }
}

TEST(WriteFile, CreatesReplacesAndLeavesNoTemporaryFile) {
    TempFolder dir;
    const std::string name = dir.file(gbk(u8"动物.ini"));
    EXPECT_TRUE(writeFile(name, "first"));
    EXPECT_EQ(fileBytes(name), "first");
    EXPECT_TRUE(writeFile(name, "2"));
    EXPECT_EQ(fileBytes(name), "2");
    EXPECT_TRUE(writeFile(name, ""));
    EXPECT_TRUE(pathExists(name));
    EXPECT_EQ(fileBytes(name), "");
    // One entry means only the written file exists and no temporary file is left.
    EXPECT_EQ(entryCount(dir.path()), 1u);
    EXPECT_FALSE(writeFile("", "x"));
}

TEST(WriteFile, KeepsPermissionsAndWritesThroughSymbolicLinks) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits and symbolic links";
#else
    TempFolder dir;
    const std::string target = dir.file("target.ini");
    putFile(target, "old");
    // A mode other than the usual default lets the final check see that writing kept the file's
    // own permissions.
    ASSERT_EQ(::chmod(nativePath(target).c_str(), 0640), 0);
    const std::string link = dir.file("link.ini");
    ASSERT_EQ(::symlink(nativePath(target).c_str(), nativePath(link).c_str()), 0);
    EXPECT_TRUE(writeFile(link, "new"));
    struct stat info {};
    ASSERT_EQ(::lstat(nativePath(link).c_str(), &info), 0);
    // The link must still be a link, with the new bytes in its target. Replacement therefore
    // happens at the target and not at the link's name.
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(fileBytes(target), "new");
    ASSERT_EQ(::stat(nativePath(target).c_str(), &info), 0);
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
}

TEST(WriteFile, FailureLeavesTheOriginalUntouched) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits; windows_files_test.cpp has the Windows failures";
#else
    TempFolder dir;
    const std::string original = "[a]\r\nk=v\r\n";

    const std::string readOnlyFile = dir.file("ro.ini");
    putFile(readOnlyFile, original);
    ASSERT_EQ(::chmod(nativePath(readOnlyFile).c_str(), 0444), 0);
    // The test requires writeFile to fail on a read-only file even though its folder is writable.
    EXPECT_FALSE(writeFile(readOnlyFile, "changed"));
    EXPECT_EQ(fileBytes(readOnlyFile), original);

    const std::string lockedFolder = dir.file("locked");
    makeFolder(lockedFolder);
    const std::string inLocked = lockedFolder + "/db.ini";
    putFile(inLocked, original);
    // With mode 0555 no entry can be created in the folder, so both replacing a file there and
    // creating a new one must fail.
    ASSERT_EQ(::chmod(nativePath(lockedFolder).c_str(), 0555), 0);
    EXPECT_FALSE(writeFile(inLocked, "changed"));
    EXPECT_FALSE(writeFile(lockedFolder + "/new.ini", "x"));
    EXPECT_EQ(fileBytes(inLocked), original);
    EXPECT_FALSE(pathExists(lockedFolder + "/new.ini"));
    // Write permission comes back so that the folder and its file can be deleted afterwards.
    ASSERT_EQ(::chmod(nativePath(lockedFolder).c_str(), 0755), 0);
    EXPECT_EQ(entryCount(lockedFolder), 1u);

    const std::string folder = dir.file("folder.ini");
    makeFolder(folder);
    // Writing to a folder's name, or under folders that do not exist, fails.
    EXPECT_FALSE(writeFile(folder, "x"));
    EXPECT_FALSE(writeFile(dir.file("no/such/folder.ini"), "x"));
#endif
}

TEST(WriteFile, FullDiskLeavesTheOriginalUntouched) {
#ifdef _WIN32
    GTEST_SKIP() << "fork and a POSIX file size limit stand in for the full disk";
#else
    TempFolder dir;
    const std::string name = dir.file("full.ini");
    const std::string original(1000, 'o');
    putFile(name, original);
    // A child process whose file size limit stands in for a full disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit return an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The 100000 bytes exceed the 4096-byte limit, while the original 1000 bytes were written
        // before the limit existed.
        const bool written = writeFile(name, std::string(100000, 'n'));
        ::_exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must report failure";
    EXPECT_EQ(fileBytes(name), original);
    EXPECT_EQ(entryCount(dir.path()), 1u) << "no temporary file may stay behind";
#endif
}

TEST(CreateDirectory, CreatesOneFolderOnly) {
    TempFolder dir;
    const std::string folder = dir.file(gbk(u8"参考图"));
    // createDirectory fails when the folder already exists. It also fails for "a/b" when "a" is
    // missing, since it creates no parent folders, and for an empty path.
    EXPECT_TRUE(createDirectory(folder));
    EXPECT_TRUE(pathExists(folder));
    EXPECT_FALSE(createDirectory(folder));
    EXPECT_FALSE(createDirectory(dir.file("a/b")));
    EXPECT_FALSE(createDirectory(""));
}

TEST(IsFileAndIsFolder, AskAboutTheExactNameOnly) {
#ifdef _WIN32
    GTEST_SKIP() << "names with * and ?, FIFOs and symbolic links; windows_files_test.cpp has "
                    "the Windows cases";
#else
    TempFolder dir;
    putFile(dir.file("whatX s-1.png"), "");
    putFile(dir.file("a*b.png"), "");
    putFile(dir.file(gbk(u8"参考图?")), "");
    makeFolder(dir.file("sub"));
    ASSERT_EQ(::mkfifo(nativePath(dir.file("pipe.png")).c_str(), 0644), 0);
    ASSERT_EQ(::symlink("sub", nativePath(dir.file("link")).c_str()), 0);
    ASSERT_EQ(::symlink("missing", nativePath(dir.file("dangling")).c_str()), 0);
    struct Case {
        std::string path;
        bool file, folder;
    };
    // Wildcards are never expanded, so "what? s-1.png" does not find "whatX s-1.png". A link to a
    // folder counts as a folder, a link to nothing is neither, and a FIFO counts as a file.
    const Case cases[] = {
        {dir.file("whatX s-1.png"), true, false},
        {dir.file("what? s-1.png"), false, false}, // no wildcard matching
        {dir.file("what* s-1.png"), false, false},
        {dir.file("*"), false, false},
        {dir.file("a*b.png"), true, false}, // a wildcard that is part of the name
        {dir.file(gbk(u8"参考图?")), true, false},
        {dir.file("su?"), false, false},
        {dir.file("sub"), false, true},
        {dir.file("link"), false, true}, // the link is followed
        {dir.file("dangling"), false, false},
        {dir.file("pipe.png"), true, false}, // anything but a folder is a file
        {dir.file("missing"), false, false},
        {dir.file("missing/x"), false, false},
        {dir.path(), false, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isFile(c.path), c.file) << c.path;
        EXPECT_EQ(isFolder(c.path), c.folder) << c.path;
    }
#endif
}

} // namespace
} // namespace dedidore
