/*
 * Exercises LibraryEditor's two import paths on real files in a temporary folder: importDatabase
 * writes a new database from a TagCollection, and importInto merges one into an existing file.
 * Each test builds its input with the category helper and calls the editor. It then checks the
 * exact bytes on disk, the number of backups kept, and how many undo steps the call left. A merge
 * may be given a hash taken earlier by databaseHash, and then a file edited in between is refused
 * untouched.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "store/library_edits.h"
#include "store/library_journal.h"
#include "store/library_messages.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/files.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::fileSystemPath;
using test::gbk;
using test::pathExists;
using test::putFile;
using test::TempFolder;

// GoogleTest builds a fresh fixture for each test, so every test starts with a new folder and a
// new editor rooted in it.
class LibraryImportsTest : public ::testing::Test {
protected:
    TempFolder dir;
    // Declared after dir so that dir is constructed first and dir.path() is ready when the editor
    // is built.
    LibraryEditor editor{dir.path()};
    std::string db = gbk(u8"人物.ini");

    std::string file(const std::string& name) const { return dir.file(name); }
    void store(const std::string& name, std::u8string_view utf8) { putFile(file(name), gbk(utf8)); }
    std::string content(const std::string& name) const { return fileBytes(file(name)); }
    // Counts the entries in the editor's backup folder for name. When that folder does not exist,
    // the error_code overload yields an end iterator, so the count is 0 rather than an exception.
    std::size_t backupCount(const std::string& name) const {
        std::error_code error;
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(
                 fileSystemPath(editor.backupFolder(name)), error)) {
            ++count;
        }
        return count;
    }
};

// Builds a CollectedCategory with every name, item and remark passed through gbk, so tests can
// write them as UTF-8 literals. Remarks default to none.
CollectedCategory
category(std::u8string_view name, std::vector<std::u8string_view> items,
         std::vector<std::pair<std::u8string_view, std::u8string_view>> remarks = {}) {
    CollectedCategory made{gbk(name), {}, {}};
    for (const auto item : items) {
        made.items.push_back(gbk(item));
    }
    for (const auto& [item, remark] : remarks) {
        made.remarks.emplace_back(gbk(item), gbk(remark));
    }
    return made;
}

// What a reader hands over: an empty category, a duplicate, a bare prompt,
// and names no list can hold, which are passed over rather than split.
const TagCollection kHair = {
    category(u8"发型",
             {u8"long hair，长发", u8"short hair，短发", u8"long hair，长发", u8"ponytail"},
             {{u8"long hair，长发", u8"及腰"}}),
    category(u8"空分类", {}),
    category(u8"坏；名字", {u8"x"}),
    category(u8"发色", {u8"red hair，红发", u8"a；b"}, {{u8"red hair，红发", u8""}}),
};

TEST_F(LibraryImportsTest, ANewDatabaseHoldsTheCollectionAndOneUndoTakesItAway) {
    // The name is given without an extension, and the file checked below is that name with ".ini"
    // added.
    ASSERT_EQ(editor.importDatabase(gbk(u8"发型"), kHair), EditOutcome::Done);
    const std::string made = gbk(u8"发型.ini");
    // Only 3 of the 4 categories are listed. The empty one stays in the list but gets no tag集
    // line, and the name holding the separator is gone. The repeated item and "a；b" are dropped,
    // and the empty remark is not written. The new file uses CRLF.
    EXPECT_EQ(content(made),
              gbk(u8"[其他]\r\n所有分类=发型；空分类；发色；\r\n"
                  u8"[tag集]\r\n发型=long hair，长发；short hair，短发；ponytail；\r\n"
                  u8"发色=red hair，红发；\r\n"
                  u8"[备注]\r\nlong hair，长发=及腰\r\n"));
    EXPECT_EQ(editor.undoLabel(), gbk(u8"导入数据库 发型.ini"));
    EXPECT_EQ(backupCount(made), 0u) << "there was nothing to keep";
    // The whole import is one undo step, and undoing it deletes the file.
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_FALSE(pathExists(file(made)));
    EXPECT_EQ(editor.undo(), UndoOutcome::NothingToUndo);
}

TEST_F(LibraryImportsTest, NamesAreRefusedAsANewDatabaseRefusesThem) {
    store(db, u8"[其他]\n所有分类=a；\n");
    const std::string before = content(db);
    // Each case runs against the same unchanged library. "人物" collides with db once ".ini" is
    // added.
    const struct {
        std::string name;
        EditOutcome outcome;
    } cases[] = {
        {gbk(u8"人物"), EditOutcome::NameTaken},
        {"a/b", EditOutcome::BadDatabaseName},
        {"..", EditOutcome::BadDatabaseName},
        {"", EditOutcome::NameEmpty},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editor.importDatabase(c.name, kHair), c.outcome) << c.name;
    }
    // A refused name writes nothing and records no undo step.
    EXPECT_EQ(content(db), before);
    EXPECT_EQ(editor.undo(), UndoOutcome::NothingToUndo);
    EXPECT_EQ(editMessage(EditOutcome::NameTaken, NameKind::Database), gbk(u8"已存在同名数据库！"));
}

TEST_F(LibraryImportsTest, AMergeAppendsWhatTheDatabaseLacksAndOverwritesNothing) {
    constexpr std::u8string_view kPeople = u8"; 手写的\n"
                                           u8"[其他]\n"
                                           u8"所有分类=发型；服装；\n"
                                           u8"[tag集]\n"
                                           u8"发型=long hair，长发；\n"
                                           u8"服装=dress，裙子；\n"
                                           u8"[备注]\n"
                                           u8"long hair，长发=自己的\n";
    store(db, kPeople);
    const std::string before = content(db);
    // The hash of the file as it reads now. Passing it to importInto makes the merge refuse if the
    // file differs by then.
    const auto seen = editor.databaseHash(db);
    ASSERT_TRUE(seen);
    ASSERT_EQ(editor.importInto(db, kHair, seen), EditOutcome::Done);
    // The leading comment line and the LF line ends survive. New categories go after the existing
    // ones, and items are added only where missing. The existing remark 自己的 is kept over the
    // imported 及腰.
    EXPECT_EQ(content(db), gbk(u8"; 手写的\n"
                               u8"[其他]\n"
                               u8"所有分类=发型；服装；空分类；发色；\n"
                               u8"[tag集]\n"
                               u8"发型=long hair，长发；short hair，短发；ponytail；\n"
                               u8"服装=dress，裙子；\n"
                               u8"发色=red hair，红发；\n"
                               u8"[备注]\n"
                               u8"long hair，长发=自己的\n"));
    // A merge keeps one backup of the previous file, unlike a new database.
    EXPECT_EQ(backupCount(db), 1u);
    EXPECT_EQ(editor.undoLabel(), gbk(u8"导入数据库 人物.ini"));

    // A remark the database lacks comes along, for an item it held already too.
    const TagCollection remarked = {
        category(u8"服装", {u8"dress，裙子", u8"hat，帽子"},
                 {{u8"dress，裙子", u8"长裙"}, {u8"hat，帽子", u8"草帽"}})};
    // Called without a hash, so no change check is made.
    ASSERT_EQ(editor.importInto(db, remarked), EditOutcome::Done);
    EXPECT_NE(content(db).find(gbk(u8"服装=dress，裙子；hat，帽子；\n")), std::string::npos);
    EXPECT_NE(content(db).find(gbk(u8"dress，裙子=长裙")), std::string::npos);
    EXPECT_NE(content(db).find(gbk(u8"hat，帽子=草帽")), std::string::npos);

    // Nothing new is no step.
    ASSERT_EQ(editor.importInto(db, remarked), EditOutcome::Done);
    // Two undos match the two merges that changed something, since the third call added nothing.
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(content(db), before);
    EXPECT_EQ(editor.undo(), UndoOutcome::NothingToUndo);
}

TEST_F(LibraryImportsTest, AFileChangedSinceThePreviewOrMissingIsNotWritten) {
    store(db, u8"[其他]\n所有分类=a；\n");
    // The hash is taken before the second store, so it no longer matches the file.
    const auto seen = editor.databaseHash(db);
    store(db, u8"[其他]\n所有分类=a；b；\n");
    const std::string changed = content(db);
    EXPECT_EQ(editor.importInto(db, kHair, seen), EditOutcome::ChangedSince);
    EXPECT_EQ(content(db), changed);
    EXPECT_EQ(backupCount(db), 0u);
    EXPECT_EQ(editor.undo(), UndoOutcome::NothingToUndo);
    EXPECT_EQ(editMessage(EditOutcome::ChangedSince, NameKind::Database),
              gbk(u8"数据库文件在此后已被修改，请刷新后重试！"));

    // A missing file has no hash, and a merge into it reports NotFound instead of creating the
    // file.
    EXPECT_FALSE(editor.databaseHash(gbk(u8"无.ini")));
    EXPECT_EQ(editor.importInto(gbk(u8"无.ini"), kHair), EditOutcome::NotFound);
    EXPECT_FALSE(pathExists(file(gbk(u8"无.ini"))));
}

TEST_F(LibraryImportsTest, ALongTagListIsWrittenWholeInOrder) {
    // As the largest tag lists bring it: one category of 140 000 items with
    // remarks, merged into a database that holds some of them.
    constexpr int kItems = 140'000;
    CollectedCategory general{gbk(u8"通用"), {}, {}};
    for (int i = 0; i < kItems; ++i) {
        // Appended rather than "tag" + a temporary: GCC 12 at -O3 warns of
        // an overlap there that cannot happen.
        general.items.push_back(std::string("tag").append(std::to_string(i)));
        // One remark per 1000 items gives 140 remarks, for tag0, tag1000, up to tag139000.
        if (i % 1000 == 0) {
            general.remarks.emplace_back(general.items.back(),
                                         std::string("r").append(std::to_string(i)));
        }
    }
    store(db, u8"[其他]\n所有分类=通用；\n[tag集]\n通用=tag5；\n");
    // tag5 is already present, so it stays first. Every other item is appended after it in input
    // order, 139 999 in all.
    ASSERT_EQ(editor.importInto(db, {general}, editor.databaseHash(db)), EditOutcome::Done);
    const std::string written = content(db);
    // The line's newline moves to after the appended items, so the expected text leaves it off
    // here.
    std::string expected = gbk(u8"[其他]\n所有分类=通用；\n[tag集]\n通用=tag5；");
    for (int i = 0; i < kItems; ++i) {
        if (i != 5) {
            expected.append("tag").append(std::to_string(i)).append(gbk(u8"；"));
        }
    }
    // New sections follow the file's own line ends.
    expected += "\n[" + gbk(u8"备注") + "]\n";
    for (int i = 0; i < kItems; i += 1000) {
        expected.append("tag").append(std::to_string(i)).append("=r");
        expected.append(std::to_string(i)).append("\n");
    }
    // Compared byte for byte, so any reordering, loss or duplicate among the items fails the test.
    EXPECT_EQ(written, expected);
    // One undo restores the original file, so the merge was a single step however many items it
    // added.
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(content(db), gbk(u8"[其他]\n所有分类=通用；\n[tag集]\n通用=tag5；\n"));
}

} // namespace
} // namespace dedidore
