/*
 * Tests wildcard matching and the folder search of text/file_search.h. wildcardMatches is checked
 * on its own through tables of pattern, name and expected result. findFile is driven as a caller
 * drives it: the first call passes a pattern and opens the FileSearch, and each later call passes
 * an empty pattern to get the next name. An empty name both ends the loop and closes the search.
 * Further tests fix the order in which names arrive, the lookup of a name with no wildcard, and
 * how empty patterns and closeSearch act at each point.
 */
#include "text/file_search.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "support/temp_folder.h"

namespace dedidore {
namespace {

using test::gbk;
using test::makeFolder;
using test::putFile;
using test::TempFolder;

// Gathers every name one search yields and sorts the names bytewise, so callers compare sets and
// not the delivery order. The expectation inside checks that the search closed itself once it ran
// out.
TextArray listAll(const std::string& pattern, SearchFilter filter) {
    TextArray names;
    FileSearch search;
    for (Text name = findFile(pattern, filter, search); !name.empty();
         name = findFile("", filter, search)) {
        names.push_back(name);
    }
    EXPECT_FALSE(search.isOpen()) << "running out of entries closes the search";
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WildcardMatches, StarQuestionMarkAndAsciiCase) {
    struct Case {
        std::string pattern, name;
        bool expected;
    };
    // The whole name must match, not a prefix, so "a.png.txt" fails. A star may take no
    // characters, so ".png" matches. "?" takes one whole UTF-8 character, not one byte. The run of
    // 'a' ending in 'y' must fail because no 'x' appears.
    const Case cases[] = {
        {"*.png", "a.png", true},
        {"*.png", "A.PNG", true},
        {"*.png", "a.png.txt", false},
        {"*.png", ".png", true},
        {"*.png", "png", false},
        {"*.ini", "\xE5\xAD\x98\xE6\xA1\xA3.ini", true},
        {"?.ini", "\xE5\xAD\x98.ini", true}, // one character, three UTF-8 bytes
        {"??.ini", "\xE5\xAD\x98.ini", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*", "", true},
        {"", "", true},
        {"abc", "ABC", true},
        {"\xC3\x84", "\xC3\xA4", false}, // only ASCII letters ignore case
        {"*x*", "aaaaaaaaaaaaaaaaaaaaaaaaaaaay", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wildcardMatches(c.pattern, c.name), c.expected) << c.pattern << " ~ " << c.name;
    }
}

TEST(WildcardMatches, AlternativesSeparatedBySemicolons) {
    struct Case {
        std::string pattern, name;
        bool expected;
    };
    // Each ";" splits the pattern into alternatives, and a name matches when any one alternative
    // matches it. The trailing empty alternative in "*.png;" therefore matches "" but does not
    // widen the pattern to other names.
    const std::string pictures = "*.png;*.jpg;*.jpeg;*.webp";
    const Case cases[] = {
        {pictures, "a.png", true},
        {pictures, "a.JPG", true},
        {pictures, "a.Jpeg", true},
        {pictures, "a.WEBP", true},
        {pictures, ".webp", true},
        {pictures, "a.jpe", false},
        {pictures, "a.webp.txt", false},
        {pictures, "a.gif", false},
        {pictures, "png", false},
        {pictures, "a.png;b", false}, // a ";" in a name is no separator
        {"*.png;", "a.png", true},
        {"*.png;", "", true}, // an empty alternative matches the empty name only
        {"*.png;", "a.gif", false},
        {";", "", true},
        {"a?;b*", "ax", true},
        {"a?;b*", "bxyz", true},
        {"a?;b*", "axy", false},
        {"\xE5\xAD\x98*;?.ini", "\xE5\xAD\x98\xE6\xA1\xA3", true},
        {"\xE5\xAD\x98*;?.ini", "\xE6\xA1\xA3.ini", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wildcardMatches(c.pattern, c.name), c.expected) << c.pattern << " ~ " << c.name;
    }
}

TEST(FindFile, ListsMatchingFilesOrFolders) {
    TempFolder dir;
    putFile(dir.file("a.ini"), "");
    putFile(dir.file("B.INI"), "");
    putFile(dir.file(gbk(u8"存档.ini")), "");
    putFile(dir.file(".hidden.ini"), "");
    putFile(dir.file("notes.txt"), "");
    makeFolder(dir.file("folder.ini"));

    // listAll sorts bytewise, which gives the expected order: '.' (0x2E) comes before 'B' (0x42),
    // 'B' before 'a' (0x61), and 'a' before the high bytes of the GBK name. The hidden file is
    // listed. "B.INI" matches without regard to case. The folder "folder.ini" shows up only under
    // SearchFilter::Folders.
    EXPECT_EQ(listAll(dir.file("*.ini"), SearchFilter::Files),
              (TextArray{".hidden.ini", "B.INI", "a.ini", gbk(u8"存档.ini")}));
    EXPECT_EQ(listAll(dir.file("*.ini"), SearchFilter::Folders), (TextArray{"folder.ini"}));
    EXPECT_EQ(listAll(dir.file("*.bmp"), SearchFilter::Files), TextArray{});
    // A pattern inside a missing folder yields no names; it does not fail in any other way.
    EXPECT_EQ(listAll(dir.file("missing/*.ini"), SearchFilter::Files), TextArray{});
}

TEST(FindFile, DeliversNamesInTheOrderWindowsListsThem) {
#ifdef _WIN32
    GTEST_SKIP() << "holds names that differ only in case, which a Windows folder cannot; "
                    "windows_files_test.cpp checks the order there";
#endif
    // Created in an order of their own; a folder among them is skipped in place.
    const TextArray expected = {"10.png",           "9.png",     "Apple.png",
                                "apple.png",        "Zebra.png", "zipper.png",
                                "zipper_dress.png", "_x.png",    gbk(u8"人物.png"),
                                gbk(u8"动物.png")};
    TempFolder dir;
    // The factor 3 and the size 10 share no divisor, so i*3 % 10 visits each index exactly once.
    // The creation order 0,3,6,9,2,5,8,1,4,7 is therefore a full shuffle of the expected list.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        putFile(dir.file(expected[(i * 3) % expected.size()]), "");
    }
    // The folder "b.png" would fall between "Apple.png" and "Zebra.png". The Files filter drops it
    // without disturbing the order of the rest, and "notes.txt" fails the pattern.
    makeFolder(dir.file("b.png"));
    putFile(dir.file("notes.txt"), "");

    TextArray delivered;
    FileSearch search;
    for (Text name = findFile(dir.file("*.png"), SearchFilter::Files, search); !name.empty();
         name = findFile("", SearchFilter::Files, search)) {
        delivered.push_back(name);
    }
    EXPECT_EQ(delivered, expected);
}

TEST(FindFile, AlternativesAreOneEnumerationInTheFolderOrder) {
#ifdef _WIN32
    GTEST_SKIP() << "holds names that differ only in case, which a Windows folder cannot; "
                    "windows_files_test.cpp checks the order there";
#endif
    // Each kind is not a pass of its own: the names of every kind come
    // interleaved, as the folder orders them.
    const TextArray expected = {"10.webp", "9.png", "apple.jpeg", "Apple.JPG", "b.PNG", "c.Webp"};
    TempFolder dir;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // With 5 and 6, i*5 % 6 gives 0,5,4,3,2,1, so all but the first name are created in
        // reverse order.
        putFile(dir.file(expected[(i * 5) % expected.size()]), "");
    }
    // A file of another kind, a name that only begins like a picture, and a folder with a picture
    // extension must all be left out.
    putFile(dir.file("a.gif"), "");
    putFile(dir.file("d.jpg.txt"), "");
    makeFolder(dir.file("e.webp"));

    TextArray delivered;
    FileSearch search;
    for (Text name = findFile(dir.file("*.png;*.jpg;*.jpeg;*.webp"), SearchFilter::Files, search);
         !name.empty(); name = findFile("", SearchFilter::Files, search)) {
        delivered.push_back(name);
    }
    EXPECT_EQ(delivered, expected);
}

TEST(FindFile, PatternWithoutWildcardsNamesOneEntry) {
    TempFolder dir;
    putFile(dir.file("file.png"), "");
    makeFolder(dir.file(gbk(u8"参考图")));
    FileSearch search;
    // Without a wildcard, findFile names at most the one entry, and the filter still applies. The
    // folder is found only under Folders, and the file only under Files.
    EXPECT_EQ(findFile(dir.file(gbk(u8"参考图")), SearchFilter::Folders, search), gbk(u8"参考图"));
    // The single-entry lookup leaves nothing to continue, so an empty pattern gives "".
    EXPECT_EQ(findFile("", SearchFilter::Folders, search), "");
    EXPECT_EQ(findFile(dir.file(gbk(u8"参考图")), SearchFilter::Files, search), "");
    EXPECT_EQ(findFile(dir.file("file.png"), SearchFilter::Folders, search), "");
    EXPECT_EQ(findFile(dir.file("file.png"), SearchFilter::Files, search), "file.png");
#ifdef _WIN32
    // Windows ignores letter case and gives the name as the folder keeps it.
    EXPECT_EQ(findFile(dir.file("FILE.png"), SearchFilter::Files, search), "file.png");
#else
    // Off Windows the lookup is exact about letter case, so a name that differs only in case is
    // not found.
    EXPECT_EQ(findFile(dir.file("FILE.png"), SearchFilter::Files, search), "");
#endif
    EXPECT_EQ(findFile(dir.file("none"), SearchFilter::Files, search), "");
    EXPECT_FALSE(search.isOpen());
}

TEST(FindFile, EmptyPatternContinuesOrGivesNothing) {
    TempFolder dir;
    putFile(dir.file("1.png"), "");
    putFile(dir.file("2.png"), "");
    FileSearch search;
    // Continuing before any search has started gives "" and is not an error.
    EXPECT_EQ(findFile("", SearchFilter::Files, search), "") << "no search started";
    const Text first = findFile(dir.file("*.png"), SearchFilter::Files, search);
    EXPECT_TRUE(search.isOpen());
    const Text second = findFile("", SearchFilter::Files, search);
    // Two files give two distinct names. The third call runs out, returns "" and closes the
    // search.
    EXPECT_NE(first, second);
    EXPECT_EQ(findFile("", SearchFilter::Files, search), "");
    EXPECT_FALSE(search.isOpen());
    // Continuing an already closed search keeps giving "".
    EXPECT_EQ(findFile("", SearchFilter::Files, search), "");

    // A new pattern restarts; closeSearch closes at any point.
    EXPECT_FALSE(findFile(dir.file("*.png"), SearchFilter::Files, search).empty());
    closeSearch(search);
    EXPECT_FALSE(search.isOpen());
    EXPECT_EQ(findFile("", SearchFilter::Files, search), "");
    // Calling closeSearch on a search that is already closed is allowed.
    closeSearch(search);
}

} // namespace
} // namespace dedidore
