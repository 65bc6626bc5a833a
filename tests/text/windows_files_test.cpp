// Files, folders and names on Windows, checked through Windows' own UTF-16
// functions rather than through the program's conversions: Chinese names,
// paths past MAX_PATH, names only GB18030 holds, attributes and listing
// order (windows_processes_test.cpp has what needs a second process). Where
// Wine answers differently from Windows, the test says so and asserts what
// holds on both.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>
#include <windows.h>

#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/file_search.h"
#include "text/files.h"
#include "text/platform/windows/wide_text.h"
#include "text/profile.h"

namespace dedidore {
namespace {

namespace fs = std::filesystem;

using test::fileBytes;
using test::fileSystemPath;
using test::gbk;
using test::makeFolder;
using test::putFile;
using test::TempFolder;

std::wstring wideOf(const std::string& gbkPath) {
    return fileSystemPath(gbkPath).wstring();
}

// The \\?\ form, so the checks themselves reach past MAX_PATH.
std::wstring extended(const std::wstring& path) {
    return L"\\\\?\\" + path;
}

DWORD attributesOf(const std::string& gbkPath) {
    return ::GetFileAttributesW(extended(wideOf(gbkPath)).c_str());
}

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void putContent(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write fixture");
    }
}

std::size_t entryCount(const std::string& folder) {
    std::size_t count = 0;
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileW(extended(wideOf(folder) + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return 0;
    }
    do {
        const std::wstring_view name(data.cFileName);
        count += name != L"." && name != L"..";
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return count;
}

// Every name findFile gives for pattern, in the order it gives them.
TextArray listed(const std::string& pattern, SearchFilter filter) {
    TextArray names;
    FileSearch search;
    for (Text name = findFile(pattern, filter, search); !name.empty();
         name = findFile("", filter, search)) {
        names.push_back(name);
    }
    return names;
}

TextArray sorted(TextArray names) {
    std::sort(names.begin(), names.end());
    return names;
}

// A folder under dir, nested deep enough that its path passes length
// UTF-16 units, made one level at a time with createDirectory.
std::string deepFolder(const TempFolder& dir, std::u8string_view part, std::size_t length) {
    std::string folder = dir.path();
    while (wideOf(folder).size() <= length) {
        folder.append(kPathSeparator).append(gbk(part));
        if (!createDirectory(folder)) {
            throw std::runtime_error("createDirectory failed at " +
                                     std::to_string(wideOf(folder).size()) + " characters");
        }
    }
    return folder;
}

TEST(WindowsNames, ChineseNamesReachTheFileSystemAsTheirUtf16Names) {
    TempFolder dir;
    const std::string folder = dir.file(gbk(u8"参考图"));
    ASSERT_TRUE(createDirectory(folder));
    const std::string file = folder + kPathSeparator + gbk(u8"动物 ①.ini");
    ASSERT_TRUE(writeFile(file, "x"));

    // Under Wine the ANSI code page is 1252, which holds none of these
    // characters, so a path that went through an ANSI function shows here.
    const fs::path folderName = fileSystemPath(dir.path()) / L"参考图";
    EXPECT_TRUE(fs::is_directory(folderName));
    EXPECT_EQ(contentOf(folderName / L"动物 ①.ini"), "x");

    // A file another program named is listed by its GBK name and opens by it.
    putContent(folderName / L"人物.ini", "y");
    EXPECT_EQ(sorted(listed(folder + kPathSeparator + "*.ini", SearchFilter::Files)),
              sorted({gbk(u8"动物 ①.ini"), gbk(u8"人物.ini")}));
    EXPECT_EQ(readFile(folder + kPathSeparator + gbk(u8"人物.ini")), "y");
    EXPECT_EQ(listed(dir.file("*"), SearchFilter::Folders), TextArray{gbk(u8"参考图")});
    EXPECT_TRUE(isFolder(folder));
    EXPECT_TRUE(isFile(file));
    EXPECT_TRUE(writeProfile(file, gbk(u8"其他"), gbk(u8"所有分类"), gbk(u8"猫；")));
    EXPECT_EQ(readProfile(file, gbk(u8"其他"), gbk(u8"所有分类")), gbk(u8"猫；"));
    EXPECT_EQ(entryCount(folder), 2u) << "no temporary file stays";
}

TEST(WindowsNames, ANameOnlyGb18030HoldsIsCarriedWholeOrLeftOut) {
    TempFolder dir;
    const fs::path folder = fileSystemPath(dir.path());
    // An emoji and a Hangul syllable: outside GBK, inside GB18030.
    putContent(folder / L"\U0001F600表情.ini", "emoji");
    putContent(folder / L"한국.ini", "hangul");
    putContent(folder / L"普通.ini", "plain");

    // Holds on both: every name given opens the very file it names, and
    // the name GBK holds is always among them.
    const TextArray names = listed(dir.file("*.ini"), SearchFilter::Files);
    EXPECT_NE(std::find(names.begin(), names.end(), gbk(u8"普通.ini")), names.end());
    for (const Text& name : names) {
        EXPECT_EQ(readFile(dir.file(name)), contentOf(fileSystemPath(dir.file(name)))) << name;
        EXPECT_NE(readFile(dir.file(name)), "") << name;
    }
    if (const char* reason = test::gb18030Missing()) {
        // Wine: without GB18030 these names have no GBK text, so they are left
        // out rather than given as a "?" that would open nothing or another file.
        EXPECT_EQ(names, TextArray{gbk(u8"普通.ini")}) << reason;
        return;
    }
    const std::string emoji = gbk(u8"\U0001F600表情.ini");
    const std::string hangul = gbk(u8"한국.ini");
    EXPECT_EQ(sorted(names), sorted({emoji, hangul, gbk(u8"普通.ini")}));
    EXPECT_EQ(readFile(dir.file(emoji)), "emoji");
    const std::string made = gbk(u8"\U00020000新.ini"); // CJK Extension B
    EXPECT_TRUE(writeFile(dir.file(made), "made"));
    EXPECT_EQ(contentOf(folder / L"\U00020000新.ini"), "made");
}

TEST(WindowsLongPaths, DatabasesPastMaxPathAreReadWrittenAndListed) {
    // Wine has no MAX_PATH limit on plain paths, so only Windows fails here
    // without the \\?\ form; FileFunctionsGetTheExtendedForm shows that form.
    TempFolder dir;
    const std::string folder = deepFolder(dir, u8"很长的文件夹名字很长的文件夹名字", 300);
    const std::string file = folder + kPathSeparator + gbk(u8"动物.ini");
    ASSERT_GT(wideOf(file).size(), 300u);
    EXPECT_TRUE(writeFile(file, "first"));
    EXPECT_TRUE(writeFile(file, "second")) << "replacing needs a longer temporary name";
    EXPECT_EQ(readFile(file), "second");
    EXPECT_TRUE(isFile(file));
    EXPECT_TRUE(isFolder(folder));
    EXPECT_TRUE(writeProfile(file, gbk(u8"其他"), gbk(u8"所有分类"), gbk(u8"猫；")));
    EXPECT_EQ(readProfile(file, gbk(u8"其他"), gbk(u8"所有分类")), gbk(u8"猫；"));
    EXPECT_EQ(listed(folder + kPathSeparator + "*.ini", SearchFilter::Files),
              TextArray{gbk(u8"动物.ini")})
        << "no temporary file stays";
    EXPECT_NE(attributesOf(file), INVALID_FILE_ATTRIBUTES);
}

TEST(WindowsLongPaths, FileFunctionsGetTheExtendedForm) {
    wchar_t current[MAX_PATH] = {};
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, current), 0u);
    std::wstring here = current;
    if (here.back() != L'\\') {
        here += L'\\';
    }
    struct Case {
        std::string path;
        std::wstring expected;
    };
    const Case cases[] = {
        {"C:\\db\\a.ini", L"\\\\?\\C:\\db\\a.ini"},
        {"C:/db/a.ini", L"\\\\?\\C:\\db\\a.ini"}, // the prefix takes "/" literally
        {"C:\\db\\.\\x\\..\\a.ini", L"\\\\?\\C:\\db\\a.ini"},
        {"C:\\db\\*.ini", L"\\\\?\\C:\\db\\*.ini"},
        {gbk(u8"C:\\参考图"), L"\\\\?\\C:\\参考图"},
        {"\\\\server\\share\\a.ini", L"\\\\?\\UNC\\server\\share\\a.ini"},
        {"a.ini", L"\\\\?\\" + here + L"a.ini"},
        {"\\\\?\\C:\\db\\a.ini", L"\\\\?\\C:\\db\\a.ini"},
        {"\\\\.\\CON", L"\\\\.\\CON"},
        {"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::widePath(c.path), c.expected) << c.path;
    }
}

TEST(WindowsAttributes, ReadOnlyRefusesTheWriteAndHiddenStaysHidden) {
    TempFolder dir;
    const std::string original = "[a]\r\nk=v\r\n";

    const std::string readOnly = dir.file("ro.ini");
    putFile(readOnly, original);
    ASSERT_TRUE(::SetFileAttributesW(wideOf(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(writeFile(readOnly, "changed"));
    EXPECT_FALSE(writeProfile(readOnly, "a", "k", "2"));
    EXPECT_EQ(fileBytes(readOnly), original);

    const std::string hidden = dir.file(gbk(u8"隐藏.ini"));
    putFile(hidden, original);
    ASSERT_TRUE(::SetFileAttributesW(wideOf(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(writeProfile(hidden, "a", "k", "2"));
    EXPECT_EQ(fileBytes(hidden), "[a]\r\nk=2\r\n");
    EXPECT_NE(attributesOf(hidden) & FILE_ATTRIBUTE_HIDDEN, 0u);

    const std::string folder = dir.file("folder.ini");
    makeFolder(folder);
    EXPECT_FALSE(writeFile(folder, "x"));
    EXPECT_FALSE(writeFile(dir.file("no\\such\\folder.ini"), "x"));
    EXPECT_EQ(entryCount(dir.path()), 3u) << "no temporary file stays";
}

TEST(WindowsNames, IsFileAndIsFolderAskAboutTheExactNameOnly) {
    TempFolder dir;
    putFile(dir.file("whatX s-1.png"), "");
    putFile(dir.file(gbk(u8"参考图.png")), "");
    makeFolder(dir.file(gbk(u8"子文件夹")));
    wchar_t windows[MAX_PATH] = {};
    ASSERT_GE(::GetSystemWindowsDirectoryW(windows, MAX_PATH), 2u);
    const std::string driveRoot{static_cast<char>(windows[0]), ':', '\\'};
    struct Case {
        std::string path;
        bool file, folder;
    };
    const Case cases[] = {
        {dir.file("whatX s-1.png"), true, false},
        {dir.file("what? s-1.png"), false, false}, // no wildcard matching
        {dir.file("what* s-1.png"), false, false},
        {dir.file("*"), false, false},
        {dir.file("WHATX S-1.PNG"), true, false}, // Windows ignores letter case
        {dir.file(gbk(u8"参考图.png")), true, false},
        {dir.file(gbk(u8"参考?.png")), false, false},
        {dir.file(gbk(u8"子文件夹")), false, true},
        {dir.file("missing"), false, false},
        {dir.file("missing\\x"), false, false},
        {dir.path(), false, true},
        {driveRoot, false, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isFile(c.path), c.file) << c.path;
        EXPECT_EQ(isFolder(c.path), c.folder) << c.path;
    }
}

TEST(WindowsListing, NamesComeInTheOrderNtfsKeeps) {
    // NTFS keeps a folder sorted by the upper-cased UTF-16 names; Wine sorts
    // its listings the same way. (FAT volumes give the order of creation;
    // the temporary folder is not on one.)
    const TextArray expected = {"10.png",    "9.png",           "Apple.png",
                                "Zebra.png", "zipper.png",      "zipper_dress.png",
                                "_x.png",    gbk(u8"人物.png"), gbk(u8"动物.png")};
    TempFolder dir;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        putFile(dir.file(expected[(i * 2) % expected.size()]), "");
    }
    makeFolder(dir.file("b.png"));
    // Windows' own matching would find this one through its 8.3 name NOTES~1.PNG.
    putFile(dir.file("notes.pngx"), "");
    EXPECT_EQ(listed(dir.file("*.png"), SearchFilter::Files), expected);
}

} // namespace
} // namespace dedidore
