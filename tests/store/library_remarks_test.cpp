// Remarks are written a keystroke at a time past the undo steps: an undo
// after one is not refused, and what it restores keeps the remark.
#include <functional>
#include <gtest/gtest.h>

#include "store/library_edits.h"
#include "store/tag_database.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/profile.h"

namespace dedidore {
namespace {

using test::fileBytes;
using test::gbk;
using test::putFile;
using test::TempFolder;

constexpr std::u8string_view kAnimals = u8"[其他]\r\n"
                                        u8"所有分类=猫科；犬科；\r\n"
                                        u8"[tag集]\r\n"
                                        u8"猫科=cat，猫；tiger，老虎；\r\n"
                                        u8"犬科=dog，狗；\r\n"
                                        u8"[备注]\r\n"
                                        u8"cat，猫=常见\r\n"
                                        u8"lion，狮子=own\r\n";

class LibraryRemarksTest : public ::testing::Test {
protected:
    TempFolder dir;
    LibraryEditor editor{dir.path()};
    std::string db = gbk(u8"动物.ini");
    std::string other = gbk(u8"人物.ini");

    void store(const std::string& name, std::u8string_view utf8) {
        putFile(dir.file(name), gbk(utf8));
    }
    std::string content(const std::string& name) const { return fileBytes(dir.file(name)); }
    // content with the remark set, as a write of it would leave it.
    static std::string withRemark(const std::string& content, std::u8string_view item,
                                  std::u8string_view remark) {
        return *withProfileValue(content, kRemarksSection, gbk(item), gbk(remark));
    }
};

TEST_F(LibraryRemarksTest, AnUndoAfterARemarkWasTypedRestoresTheEditAndKeepsTheRemark) {
    struct Case {
        const char* what;
        std::function<EditOutcome(LibraryEditor&, const std::string& file)> edit;
        std::u8string_view typedFor; // the tag selected after the edit
        std::u8string_view keptFor;  // where the remark is after the undo
    };
    const Case cases[] = {
        {"rename a category",
         [](LibraryEditor& e, const std::string& file) {
             return e.renameCategory(file, gbk(u8"犬科"), gbk(u8"狗类"));
         },
         u8"dog，狗", u8"dog，狗"},
        {"move a category",
         [](LibraryEditor& e, const std::string& file) {
             return e.moveCategory(file, gbk(u8"犬科"), 1, -1);
         },
         u8"dog，狗", u8"dog，狗"},
        {"delete a category",
         [](LibraryEditor& e, const std::string& file) {
             return e.deleteCategory(file, gbk(u8"猫科"));
         },
         u8"dog，狗", u8"dog，狗"},
        // The tag comes back with the remark it kept when it was deleted; the
        // one typed for the tag selected next stays too.
        {"delete a tag",
         [](LibraryEditor& e, const std::string& file) {
             return e.removeTag(file, gbk(u8"猫科"), gbk(u8"tiger，老虎"));
         },
         u8"cat，猫", u8"cat，猫"},
        {"move a tag",
         [](LibraryEditor& e, const std::string& file) {
             return e.moveTag(file, gbk(u8"猫科"), gbk(u8"tiger，老虎"), gbk(u8"犬科"));
         },
         u8"tiger，老虎", u8"tiger，老虎"},
        // The remark followed the tag to its new name, and is typed there: it
        // goes back with the tag to its old name.
        {"edit a tag",
         [](LibraryEditor& e, const std::string& file) {
             return e.editTag(file, gbk(u8"cat，猫"), gbk(u8"kitty，小猫"));
         },
         u8"kitty，小猫", u8"cat，猫"},
        {"edit a tag that had no remark",
         [](LibraryEditor& e, const std::string& file) {
             return e.editTag(file, gbk(u8"tiger，老虎"), gbk(u8"big cat，大猫"));
         },
         u8"big cat，大猫", u8"tiger，老虎"},
        // The new name had a remark of its own, which the renamed tag took
        // over: typed there, the remark stays that name's.
        {"edit a tag to a name with a remark",
         [](LibraryEditor& e, const std::string& file) {
             return e.editTag(file, gbk(u8"tiger，老虎"), gbk(u8"lion，狮子"));
         },
         u8"lion，狮子", u8"lion，狮子"},
        // The tag goes with the undo, its remark stays in the file as remarks
        // of removed tags do, and shows again when the tag is added again.
        {"add tags",
         [](LibraryEditor& e, const std::string& file) {
             return e.appendTags(file, gbk(u8"犬科"), gbk(u8"wolf，狼"));
         },
         u8"wolf，狼", u8"wolf，狼"},
    };
    for (const Case& c : cases) {
        store(db, kAnimals);
        LibraryEditor session(dir.path());
        const std::string original = content(db);
        ASSERT_EQ(c.edit(session, db), EditOutcome::Done) << c.what;
        // A keystroke at a time.
        ASSERT_EQ(session.writeRemark(db, gbk(c.typedFor), gbk(u8"新")), EditOutcome::Done);
        ASSERT_EQ(session.writeRemark(db, gbk(c.typedFor), gbk(u8"新的")), EditOutcome::Done);
        ASSERT_EQ(session.undo(), UndoOutcome::Done) << c.what;
        EXPECT_EQ(content(db), withRemark(original, c.keptFor, u8"新的")) << c.what;
    }
}

TEST_F(LibraryRemarksTest, StepsUndoneOneAfterAnotherKeepEveryRemarkTypedBetween) {
    store(db, kAnimals);
    const std::string original = content(db);
    ASSERT_EQ(editor.renameCategory(db, gbk(u8"犬科"), gbk(u8"狗类")), EditOutcome::Done);
    ASSERT_EQ(editor.writeRemark(db, gbk(u8"dog，狗"), "a"), EditOutcome::Done);
    ASSERT_EQ(editor.removeTag(db, gbk(u8"猫科"), gbk(u8"cat，猫")), EditOutcome::Done);
    ASSERT_EQ(editor.writeRemark(db, gbk(u8"tiger，老虎"), "b"), EditOutcome::Done);
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    ASSERT_EQ(editor.writeRemark(db, gbk(u8"cat，猫"), "c"), EditOutcome::Done);
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(content(db), withRemark(withRemark(withRemark(original, u8"dog，狗", u8"a"),
                                                 u8"tiger，老虎", u8"b"),
                                      u8"cat，猫", u8"c"));
    EXPECT_EQ(editor.undo(), UndoOutcome::NothingToUndo);
}

TEST_F(LibraryRemarksTest, ARemarkWrittenAgainAsItReadsGoesWithTheUndo) {
    // Picking a tag writes its remark again: after a copy, the copied
    // remark. Undoing the copy takes it away with the tag.
    store(db, kAnimals);
    store(other, u8"[其他]\r\n所有分类=宠物；\r\n");
    const std::string before = content(other);
    ASSERT_EQ(editor.copyTag(db, gbk(u8"cat，猫"), other, gbk(u8"宠物")), EditOutcome::Done);
    ASSERT_EQ(editor.writeRemark(other, gbk(u8"cat，猫"), gbk(u8"常见")), EditOutcome::Done);
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(content(other), before);
}

TEST_F(LibraryRemarksTest, ARenamedDatabaseTakesTheRemarksTypedInItBackToItsOldName) {
    store(db, kAnimals);
    const std::string original = content(db);
    const std::string renamed = gbk(u8"动物们.ini");
    ASSERT_EQ(editor.renameDatabase(db, gbk(u8"动物们")), EditOutcome::Done);
    ASSERT_EQ(editor.writeRemark(renamed, gbk(u8"dog，狗"), "x"), EditOutcome::Done);
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(content(db), withRemark(original, u8"dog，狗", u8"x"));
    EXPECT_FALSE(test::pathExists(dir.file(renamed)));
}

TEST_F(LibraryRemarksTest, AnotherProgramsChangeStillRefusesTheUndo) {
    store(db, kAnimals);
    ASSERT_EQ(editor.renameCategory(db, gbk(u8"犬科"), gbk(u8"狗类")), EditOutcome::Done);
    putFile(dir.file(db), content(db) + "x=1\r\n");
    ASSERT_EQ(editor.writeRemark(db, gbk(u8"dog，狗"), "y"), EditOutcome::Done);
    const std::string changed = content(db);
    EXPECT_EQ(editor.undo(), UndoOutcome::ChangedSince);
    EXPECT_EQ(content(db), changed);
}

TEST_F(LibraryRemarksTest, ARemarkInAnotherDatabaseLeavesTheStepAlone) {
    store(db, kAnimals);
    store(other, u8"[其他]\r\n所有分类=宠物；\r\n");
    ASSERT_EQ(editor.renameCategory(db, gbk(u8"犬科"), gbk(u8"狗类")), EditOutcome::Done);
    ASSERT_EQ(editor.writeRemark(other, "solo", "z"), EditOutcome::Done);
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(content(db), gbk(kAnimals));
    EXPECT_EQ(TagDatabase(dir.path(), other).readRemark("solo"), "z");
}

} // namespace
} // namespace dedidore
