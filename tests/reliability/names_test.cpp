// Database, category, tag and picture names made of every byte and character
// the program can carry survive the way through the store, the file system
// and the enumeration back.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

#include "name_bytes.h"
#include "store/library_edits.h"
#include "store/tag_database.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/file_search.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::makeFolder;
using test::pathExists;
using test::putFile;
using test::TempFolder;
namespace fs = std::filesystem;

std::vector<std::string> fileNames() {
    std::vector<std::string> names = test::asciiByteNames();
    for (auto group : {test::gbkCharacterNames(true), test::beyondGbkNames()}) {
        names.insert(names.end(), group.begin(), group.end());
    }
    return names;
}

// Names of categories and tags, which live inside one-line list values: no
// line break, and no "；", which ends each element.
std::vector<std::string> listNames() {
    std::vector<std::string> names;
    for (const std::string& name : test::asciiByteNames()) {
        if (name.find_first_of("\r\n") == std::string::npos) {
            names.push_back(name);
        }
    }
    for (auto group : {test::gbkCharacterNames(false), test::beyondGbkNames()}) {
        names.insert(names.end(), group.begin(), group.end());
    }
    return names;
}

std::multiset<std::string> listed(const std::string& pattern) {
    std::multiset<std::string> names;
    FileSearch search;
    for (Text name = findFile(pattern, SearchFilter::Files, search); !name.empty();
         name = findFile({}, SearchFilter::Files, search)) {
        names.insert(name);
    }
    return names;
}

bool holdsWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

TEST(Names, TheNamesCoverEveryByte) {
    EXPECT_TRUE(test::coversEveryByte(fileNames()));
}

TEST(Names, DatabasesOfEveryNameAreCreatedListedAndOpened) {
    TempFolder dir;
    LibraryEditor editor(dir.path());
    std::multiset<std::string> expected;
    for (const std::string& name : fileNames()) {
        const std::string listName = name + ".ini";
        if (checkName(name, NameKind::Database) == EditOutcome::Done) {
            ASSERT_EQ(editor.createDatabase(name), EditOutcome::Done) << name;
        } else {
            // Refused as a new database's name, but put there by hand it is
            // a database all the same.
            ASSERT_TRUE(writeFile(dir.file(listName), "")) << name;
        }
        expected.insert(listName);
        const TagDatabase db(dir.path(), listName);
        ASSERT_EQ(editor.appendCategories(listName, gbk(u8"分类")), EditOutcome::Done) << name;
        EXPECT_EQ(db.readCategories(), TextArray{gbk(u8"分类")}) << name;
        if (!holdsWildcard(name)) {
            FileSearch search;
            EXPECT_EQ(findFile(db.path(), SearchFilter::Files, search), listName);
        }
    }
    EXPECT_EQ(listed(dir.file("*.ini")), expected);
}

TEST(Names, ANameTheFileSystemCannotCarryIsRefusedAndNeverListed) {
    TempFolder dir;
    // 0xFF begins no GBK character; a name holding it has no file-system name.
    LibraryEditor editor(dir.path());
    EXPECT_EQ(editor.createDatabase("bad\xFF"), EditOutcome::WriteFailed);
    EXPECT_NE(editor.appendCategories("bad\xFF.ini", "x"), EditOutcome::Done);
    // A file whose UTF-8 name is broken (put there by another program) is
    // passed over: the program could not open it again by that name.
    putFile(dir.file("ok.ini"), "");
    std::ofstream(test::nativePath(dir.path()) + "/broken\xC3(.ini").put('x');
    ASSERT_EQ(std::distance(fs::directory_iterator(test::nativePath(dir.path())),
                            fs::directory_iterator()),
              2);
    EXPECT_EQ(listed(dir.file("*.ini")), std::multiset<std::string>{"ok.ini"});
}

TEST(Names, AKeyOrSectionEndingInHalfACharacterIsRefused) {
    // Written out, the lone first byte of a character would swallow the "="
    // or "]" behind it, and the line would read as some other key.
    TempFolder dir;
    const std::string file = dir.file("x.ini");
    const std::string original = "[s]\r\nk=v\r\n";
    putFile(file, original);
    EXPECT_FALSE(writeProfile(file, "s", "k\x81", "a=b"));
    EXPECT_FALSE(writeProfile(file, "s\xD6", "k", "v"));
    EXPECT_FALSE(writeProfile(file, "s", "k\xD6\xD0\xB0 ", "v")); // blanks are trimmed first
    EXPECT_EQ(fileBytes(file), original);
    EXPECT_TRUE(writeProfile(file, "s", "k\xD6\xD0", "a=b"));
    EXPECT_EQ(readProfile(file, "s", "k\xD6\xD0"), "a=b");
    EXPECT_EQ(readProfile(file, "s", "k"), "v");
}

TEST(Names, CategoriesTagsAndRemarksOfEveryNameRoundTrip) {
    TempFolder dir;
    const std::string name = "names.ini";
    const TagDatabase db(dir.path(), name);
    LibraryEditor editor(dir.path());
    // Distinct after folding ASCII case, since profile keys ignore it.
    std::vector<std::string> categories;
    int number = 0;
    for (const std::string& listName : listNames()) {
        categories.push_back(std::to_string(number++) + listName);
    }
    // A key cannot hold "=": the writer refuses a batch holding such a
    // name and writes nothing, and takes the batch without it.
    const auto holdable = [](const std::string& category) {
        return category.find('=') == std::string::npos;
    };
    std::string all;
    std::string joined;
    std::vector<std::string> stored;
    for (const std::string& category : categories) {
        all += (all.empty() ? "" : gbk(u8"；")) + category;
        if (holdable(category)) {
            joined += (joined.empty() ? "" : gbk(u8"；")) + category;
            stored.push_back(category);
        }
    }
    ASSERT_NE(stored.size(), categories.size());
    EXPECT_EQ(editor.appendCategories(name, all), EditOutcome::NameNotStorable);
    EXPECT_FALSE(test::pathExists(dir.file(name)));
    ASSERT_EQ(editor.appendCategories(name, joined), EditOutcome::Done);
    EXPECT_EQ(db.readCategories(), stored);

    for (const std::string& category : categories) {
        const std::string item = category + gbk(u8"，") + category;
        const EditOutcome expected =
            holdable(category) ? EditOutcome::Done : EditOutcome::NameNotStorable;
        EXPECT_EQ(editor.appendTags(name, category, item), expected) << category;
        EXPECT_EQ(editor.writeRemark(name, item, category), expected) << category;
        if (holdable(category)) {
            EXPECT_EQ(db.readTags(category), TextArray{item}) << category;
            EXPECT_EQ(db.readRemark(item), category) << category;
        }
    }
    EXPECT_EQ(db.readCategories(), stored) << "the category list is untouched";
}

TEST(Names, PicturesOfEveryNameAreListedAndRead) {
    TempFolder dir;
    const std::string folder = dir.file(gbk(u8"参考图"));
    makeFolder(folder);
    std::multiset<std::string> expected;
    for (const std::string& name : fileNames()) {
        const std::string file = name + ".png";
        putFile(folder + "/" + file, name);
        expected.insert(file);
    }
    EXPECT_EQ(listed(folder + "/*.png"), expected);
    for (const std::string& file : expected) {
        EXPECT_EQ(readFile(folder + "/" + file), file.substr(0, file.size() - 4));
    }
}

} // namespace
} // namespace dedidore
