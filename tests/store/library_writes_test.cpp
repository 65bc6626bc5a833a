// The writes the windows make through the library's writer besides the
// menus' edits: the batch appends, deleting a tag, remarks and new databases.
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "store/library_edits.h"
#include "store/tag_database.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/encoding.h"
#include "text/files.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::putFile;
using test::TempFolder;

// Encodes each UTF-8 literal to GBK and keeps them in the order given, so expected lists can be
// written readably and still be compared byte for byte with what the reads return.
TextArray gbkArray(std::initializer_list<std::u8string_view> items) {
    TextArray array;
    for (auto item : items) {
        array.push_back(gbk(item));
    }
    return array;
}

// The names in a folder, as the file system spells them.
std::set<std::string> entriesOf(const std::string& folder) {
    // A set, so the order the directory is walked in does not matter, and two listings can be
    // compared whole to catch any extra or leftover file.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(test::fileSystemPath(folder))) {
        // The file system gives names as UTF-8, so the set holds UTF-8 spellings, not the GBK
        // names the tests pass around.
        const std::u8string name = entry.path().filename().u8string();
        names.emplace(name.begin(), name.end());
    }
    return names;
}

// The members are built in declaration order, so the temporary folder exists before the editor and
// the reader are given its path; db reads the very file the editor writes.
class LibraryWritesTest : public ::testing::Test {
protected:
    TempFolder dir;
    LibraryEditor editor{dir.path()};
    std::string name = gbk(u8"动物.ini");
    TagDatabase db{dir.path(), name};

    // Writes the file straight to disk, bypassing the editor.
    void store(std::u8string_view utf8Content) { putFile(db.path(), gbk(utf8Content)); }
    std::string content() const { return fileBytes(db.path()); }
};

TEST_F(LibraryWritesTest, AppendsAddElementsAfterExistingOnes) {
    // A new database is an empty file; the first append then creates the [其他] section and its key,
    // with "；" after every element, the last one included.
    ASSERT_EQ(editor.createDatabase(gbk(u8"动物")), EditOutcome::Done);
    EXPECT_EQ(content(), "");
    ASSERT_EQ(editor.appendCategories(name, gbk(u8"a；b")), EditOutcome::Done);
    EXPECT_EQ(content(), gbk(u8"[其他]\r\n所有分类=a；b；\r\n"));

    store(u8"[其他]\r\n所有分类=x；\r\n");
    ASSERT_EQ(editor.appendCategories(name, gbk(u8"a；b")), EditOutcome::Done);
    EXPECT_EQ(db.readCategories(), gbkArray({u8"x", u8"a", u8"b"}));

    // Duplicates, empty entries and two "，" are stored as the batch has them.
    ASSERT_EQ(editor.appendTags(name, gbk(u8"人物"), gbk(u8"1girl，女孩；solo，单人")),
              EditOutcome::Done);
    // The repeated "1girl，女孩" is stored a second time rather than merged, and "a，b，c" stays one
    // element: four elements in all.
    ASSERT_EQ(editor.appendTags(name, gbk(u8"人物"), gbk(u8"1girl，女孩；a，b，c")),
              EditOutcome::Done);
    EXPECT_EQ(db.readTags(gbk(u8"人物")),
              gbkArray({u8"1girl，女孩", u8"solo，单人", u8"1girl，女孩", u8"a，b，c"}));
    // An empty batch still adds one element, an empty one, at the end.
    ASSERT_EQ(editor.appendTags(name, gbk(u8"人物"), ""), EditOutcome::Done);
    EXPECT_EQ(db.readTags(gbk(u8"人物")).back(), "") << "an empty element stays";
}

TEST_F(LibraryWritesTest, AppendsRestoreAMissingFinalSeparator) {
    // The value ends in "服装" with no "；"; the append puts one back first, so the result is three
    // elements and not "服装场景".
    store(u8"[其他]\r\n所有分类=人物；服装\r\n");
    ASSERT_EQ(editor.appendCategories(name, gbk(u8"场景")), EditOutcome::Done);
    EXPECT_EQ(db.readCategories(), gbkArray({u8"人物", u8"服装", u8"场景"}));
}

TEST_F(LibraryWritesTest, ABatchWithANameThatCannotBeAKeyWritesNothing) {
    store(u8"[其他]\r\n所有分类=猫；\r\n[tag集]\r\n猫=a，甲；\r\n");
    const std::string before = content();
    struct Case {
        const char* what;
        EditOutcome outcome;
    };
    // Each edit runs while the array is built, before any outcome is checked, so all four are
    // attempted against the same file.
    const Case cases[] = {
        {"a category read as a section", editor.appendCategories(name, gbk(u8"狗；[鸟]"))},
        {"a tag read as a comment", editor.appendTags(name, gbk(u8"猫"), gbk(u8"b，乙；;c"))},
        {"a tag cut in half a character", editor.appendTags(name, gbk(u8"猫"), "x\xB0")},
        {"a category holding \"=\"", editor.appendTags(name, "a=b", "x")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.outcome, EditOutcome::NameNotStorable) << c.what;
    }
    // Tags under an empty key could never be read back.
    EXPECT_EQ(editor.appendTags(name, "", "x"), EditOutcome::NameEmpty);
    // Blanks alone count as empty, since a key is read without the blanks around it.
    EXPECT_EQ(editor.appendTags(name, " \t", "x"), EditOutcome::NameEmpty);
    EXPECT_EQ(content(), before);
    // A refused batch leaves the file as it was and records no undo step.
    EXPECT_EQ(editor.undoLabel(), "");
}

TEST_F(LibraryWritesTest, RemoveTagRewritesTheValueAndKeepsTheRemark) {
    // "a，甲" is in the value twice; removing it takes both, while its line in [备注] is left.
    store(u8"[tag集]\r\n猫=a，甲；b，乙；a，甲；\r\n[备注]\r\na，甲=记住\r\n");
    ASSERT_EQ(editor.removeTag(name, gbk(u8"猫"), gbk(u8"a，甲")), EditOutcome::Done);
    EXPECT_EQ(db.readTags(gbk(u8"猫")), gbkArray({u8"b，乙"}));
    EXPECT_EQ(db.readRemark(gbk(u8"a，甲")), gbk(u8"记住"));
    ASSERT_EQ(editor.removeTag(name, gbk(u8"猫"), gbk(u8"b，乙")), EditOutcome::Done);
    // Removing the last tag keeps the key with an empty value.
    EXPECT_EQ(content(), gbk(u8"[tag集]\r\n猫=\r\n[备注]\r\na，甲=记住\r\n"));
}

TEST_F(LibraryWritesTest, RemarksAreSharedAcrossAsciiCaseAndTrimmedOnRead) {
    // Stored with its padding, read back trimmed, and found under "cat" because remark keys ignore
    // ASCII case.
    ASSERT_EQ(editor.writeRemark(name, "Cat", "  padded  "), EditOutcome::Done);
    EXPECT_EQ(db.readRemark("cat"), "padded");
    EXPECT_EQ(content(), gbk(u8"[备注]\r\nCat=  padded  \r\n"));
    // "CAT" finds the existing "Cat" line and replaces its value; the key keeps its first
    // spelling.
    ASSERT_EQ(editor.writeRemark(name, "CAT", "again"), EditOutcome::Done);
    EXPECT_EQ(content(), gbk(u8"[备注]\r\nCat=again\r\n"));
    EXPECT_EQ(editor.writeRemark(name, "", "x"), EditOutcome::NameNotStorable)
        << "an empty key could never be read back";
    // A value with a line break could not be kept on one line: the write fails and the file is
    // unchanged.
    EXPECT_EQ(editor.writeRemark(name, "a", "two\r\nlines"), EditOutcome::WriteFailed);
    EXPECT_EQ(content(), gbk(u8"[备注]\r\nCat=again\r\n"));
    EXPECT_EQ(editor.undoLabel(), "") << "a remark is no step";
    EXPECT_FALSE(test::pathExists(dir.file(gbk(u8"备份")))) << "nor backed up";
}

TEST_F(LibraryWritesTest, TheSettingsFileCanBeADatabaseToo) {
    const std::string settings = gbk(u8"存档.ini");
    // The settings file already holds another key under [其他] but no category list, so it reads as
    // no categories.
    putFile(dir.file(settings), gbk(u8"[其他]\r\n第二参考图文件夹=/pics\r\n"));
    EXPECT_EQ(TagDatabase(dir.path(), settings).readCategories(), TextArray{});
    // The new key goes after the existing one, in the same section.
    ASSERT_EQ(editor.appendCategories(settings, gbk(u8"新")), EditOutcome::Done);
    EXPECT_EQ(fileBytes(dir.file(settings)),
              gbk(u8"[其他]\r\n第二参考图文件夹=/pics\r\n所有分类=新；\r\n"));
}

TEST_F(LibraryWritesTest, ManyElementsRoundTrip) {
    std::string joined;
    // 3000 elements joined with "；" between them but none at the end; the writer adds the last
    // separator, so the next append makes 3001 elements and not a merged last one.
    for (int i = 0; i < 3000; ++i) {
        joined += (i ? gbk(u8"；") : "") + "tag" + std::to_string(i) + gbk(u8"，标签");
    }
    ASSERT_EQ(editor.appendTags(name, "big", joined), EditOutcome::Done);
    ASSERT_EQ(editor.appendTags(name, "big", "last"), EditOutcome::Done);
    const TextArray tags = db.readTags("big");
    ASSERT_EQ(tags.size(), 3001u);
    EXPECT_EQ(tags.back(), "last");
}

TEST_F(LibraryWritesTest, NewDatabasesAreEmptyFilesNamedAsTyped) {
    // These two entries exist so that a file and a folder already hold names the cases try.
    putFile(dir.file(gbk(u8"动物.ini")), "x");
    test::makeFolder(dir.file(gbk(u8"库.ini")));
    struct Case {
        const char* what;
        std::string typed; // GBK
        EditOutcome outcome;
        std::string created; // empty: none
    };
    // The cases run in turn against one folder, so each one takes its own snapshot before
    // creating; the typed name is kept as is and ".ini" is always added, even after ".ini" or
    // blanks.
    const Case cases[] = {
        {"a Chinese name", gbk(u8"新库"), EditOutcome::Done, gbk(u8"新库.ini")},
        {"a name ending in .ini", "x.ini", EditOutcome::Done, "x.ini.ini"},
        {"blanks kept", " a b ", EditOutcome::Done, " a b .ini"},
        {"blanks only", "   ", EditOutcome::Done, "   .ini"},
        {"empty", "", EditOutcome::NameEmpty, ""},
        {"an existing database", gbk(u8"动物"), EditOutcome::NameTaken, ""},
        {"a name climbing out", "../x", EditOutcome::BadDatabaseName, ""},
        {"a pattern", "*", EditOutcome::BadDatabaseName, ""},
        // The file cannot be made where a folder stands: nothing is made.
        {"a folder of that name", gbk(u8"库"), EditOutcome::WriteFailed, ""},
    };
    for (const Case& c : cases) {
        const std::set<std::string> before = entriesOf(dir.path());
        EXPECT_EQ(editor.createDatabase(c.typed), c.outcome) << c.what;
        std::set<std::string> expected = before;
        if (!c.created.empty()) {
            // The created name is GBK and the listing holds UTF-8, so it is converted before it is
            // added to the expected set.
            expected.insert(*gbkToUtf8Exact(c.created));
            EXPECT_EQ(fileBytes(dir.file(c.created)), "") << c.what;
        }
        // Comparing the whole listing shows that a refused or failed case made nothing, not even a
        // temporary file.
        EXPECT_EQ(entriesOf(dir.path()), expected) << c.what << ": no other file, no temporary one";
    }
    EXPECT_EQ(fileBytes(dir.file(gbk(u8"动物.ini"))), "x") << "an existing database is untouched";
    EXPECT_EQ(editor.undoLabel(), "") << "a new database is no step";
}

#ifndef _WIN32
TEST_F(LibraryWritesTest, ANewDatabaseInAReadOnlyFolderLeavesNothing) {
    const std::set<std::string> before = entriesOf(dir.path());
    // A folder without write permission makes the file creation fail; write permission is given
    // back before the check, whatever the outcome was.
    ASSERT_EQ(::chmod(test::nativePath(dir.path()).c_str(), 0555), 0);
    EXPECT_EQ(editor.createDatabase(gbk(u8"新")), EditOutcome::WriteFailed);
    ASSERT_EQ(::chmod(test::nativePath(dir.path()).c_str(), 0755), 0);
    EXPECT_EQ(entriesOf(dir.path()), before);
}
#endif

} // namespace
} // namespace dedidore
