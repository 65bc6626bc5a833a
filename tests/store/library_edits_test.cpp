/*
 * Exercises LibraryEditor on GBK .ini tag databases under one root. It covers renaming, deleting
 * and moving categories; editing, moving, copying and removing tags; and merging, renaming and
 * deleting whole databases. Each test writes a file with putFile, runs edits and compares the
 * file's raw bytes, or reads it back through TagDatabase. Every successful change first leaves a
 * backup in that database's backup folder and pushes an undo step. undo() takes back the newest
 * step and refuses when the file changed since.
 */
#include "store/library_edits.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "store/tag_database.h"
#include "support/gbk_literal.h"
#include "support/temp_folder.h"
#include "text/files.h"

namespace dedidore {
namespace {

// Reads the raw bytes at a std::filesystem path, the form backups() returns. A file that cannot be
// opened gives an empty string, because the stream iterator starts at its end.
std::string bytesAt(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using test::fileBytes;
using test::fileSystemPath;
using test::gbk;
using test::pathExists;
using test::putFile;
using test::TempFolder;

// Databases as hand-edited files are: LF lines, comments, a category in the
// list without a tag key, a remark section in the middle.
class LibraryEditsTest : public ::testing::Test {
protected:
    TempFolder dir;
    LibraryEditor editor{dir.path()};
    // Both titles are GBK bytes, the form the editor takes. db is the usual source, and other is
    // the target of copies and merges.
    std::string db = gbk(u8"动物.ini");
    std::string other = gbk(u8"人物.ini");

    std::string file(const std::string& name) const { return dir.file(name); }
    void store(const std::string& name, std::u8string_view utf8) { putFile(file(name), gbk(utf8)); }
    std::string content(const std::string& name) const { return fileBytes(file(name)); }
    // Lists the database's backup folder, sorted by path. With the error_code overload of
    // directory_iterator, a missing folder yields an end iterator rather than throwing, so the
    // list is just empty.
    std::vector<std::filesystem::path> backups(const std::string& name) const {
        std::vector<std::filesystem::path> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(
                 fileSystemPath(editor.backupFolder(name)), error)) {
            found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

// cat，猫 sits in both 猫科 and 犬科 and has a remark, so a tag edit can be checked at every place the
// item appears.
constexpr std::u8string_view kAnimals = u8"; 我的数据库\n"
                                        u8"[其他]\n"
                                        u8"所有分类=猫科；犬科；空分类；\n"
                                        u8"[tag集]\n"
                                        u8"猫科=cat，猫；tiger，老虎；\n"
                                        u8"; 犬科 below\n"
                                        u8"犬科=dog，狗；cat，猫；\n"
                                        u8"[备注]\n"
                                        u8"cat，猫=常见\n";

// Renaming changes the name in the 所有分类 list and the key of its tag line in place. Comments, the
// other lines and the remark section keep their bytes, and the undo label names the old category.
TEST_F(LibraryEditsTest, RenameCategoryMovesOnlyItsTagLine) {
    store(db, kAnimals);
    ASSERT_EQ(editor.renameCategory(db, gbk(u8"犬科"), gbk(u8"狗类")), EditOutcome::Done);
    EXPECT_EQ(content(db), gbk(u8"; 我的数据库\n"
                               u8"[其他]\n"
                               u8"所有分类=猫科；狗类；空分类；\n"
                               u8"[tag集]\n"
                               u8"猫科=cat，猫；tiger，老虎；\n"
                               u8"; 犬科 below\n"
                               u8"狗类=dog，狗；cat，猫；\n"
                               u8"[备注]\n"
                               u8"cat，猫=常见\n"));
    EXPECT_EQ(editor.undoLabel(), gbk(u8"重命名分类 犬科"));
    // A listed category without a tag key renames in the list alone.
    ASSERT_EQ(editor.renameCategory(db, gbk(u8"空分类"), "Misc"), EditOutcome::Done);
    // Read back through TagDatabase, the renamed empty category still has no tags.
    EXPECT_EQ(TagDatabase(dir.path(), db).readCategories(),
              (TextArray{gbk(u8"猫科"), gbk(u8"狗类"), "Misc"}));
    EXPECT_EQ(TagDatabase(dir.path(), db).readTags("Misc"), TextArray{});
}

// The file uses CRLF lines. Every refused rename must leave its bytes, make no backup and push no
// undo step.
TEST_F(LibraryEditsTest, NamesThatCannotBeStoredOrExistAreRefusedAndNothingIsWritten) {
    store(db, u8"[其他]\r\n所有分类=Cats；犬科；\r\n[tag集]\r\nCats=x；\r\n");
    const std::string before = content(db);
    struct Case {
        std::u8string_view from, to;
        EditOutcome expected;
    };
    // '；' is the list separator, so a name holding it is refused on its own outcome. Names with
    // '=' or square brackets cannot be stored, and a name of blanks counts as empty.
    const Case cases[] = {
        {u8"犬科", u8"Cats", EditOutcome::NameTaken},
        {u8"犬科", u8"cATS", EditOutcome::NameTaken}, // reads would share the key
        {u8"犬科", u8"a；b", EditOutcome::NameHasSeparator},
        {u8"犬科", u8"a=b", EditOutcome::NameNotStorable},
        {u8"犬科", u8"[a]", EditOutcome::NameNotStorable},
        {u8"犬科", u8"  ", EditOutcome::NameEmpty},
        {u8"无此分类", u8"新", EditOutcome::NotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor.renameCategory(db, gbk(c.from), gbk(c.to)), c.expected)
            << std::string(c.to.begin(), c.to.end());
    }
    EXPECT_EQ(content(db), before);
    EXPECT_TRUE(backups(db).empty());
    EXPECT_EQ(editor.undoLabel(), "");
    // A database file that does not exist gives NotFound too.
    EXPECT_EQ(editor.renameCategory(gbk(u8"无.ini"), "a", "b"), EditOutcome::NotFound);
    // A new spelling of the same name is no clash.
    EXPECT_EQ(editor.renameCategory(db, "Cats", "CATS"), EditOutcome::Done);
    // The rename keeps the CRLF endings and changes both the list entry and the key.
    EXPECT_EQ(content(db), gbk(u8"[其他]\r\n所有分类=CATS；犬科；\r\n[tag集]\r\nCATS=x；\r\n"));
}

// editMessage picks its text by outcome and by kind of name, and Done has no text. checkName
// refuses a second full-width comma only in a tag; a category may hold one.
TEST_F(LibraryEditsTest, MessagesNameTheClash) {
    EXPECT_EQ(editMessage(EditOutcome::NameTaken, NameKind::Category), gbk(u8"已存在同名分类！"));
    EXPECT_EQ(editMessage(EditOutcome::NameTaken, NameKind::Tag), gbk(u8"已存在相同tag！"));
    EXPECT_EQ(editMessage(EditOutcome::Done, NameKind::Tag), "");
    EXPECT_EQ(checkName(gbk(u8"a，b，c"), NameKind::Tag), EditOutcome::ItemHasTwoCommas);
    EXPECT_EQ(checkName(gbk(u8"a，b，c"), NameKind::Category), EditOutcome::Done);
}

// Each case writes raw bytes and renames a to b, and only the list entry and the read key change.
// The 10300-byte value checks that a very long line is copied whole.
TEST_F(LibraryEditsTest, HandEditedFilesKeepTheirBytes) {
    const std::string longTags(10300, 'x');
    struct Case {
        const char* what;
        std::string before, after;
    };
    const Case cases[] = {
        {"UTF-8 mark and lone CR lines",
         "\xEF\xBB\xBF" + gbk(u8"[其他]\r所有分类=a；\r[tag集]\ra=t；\r"),
         "\xEF\xBB\xBF" + gbk(u8"[其他]\r所有分类=b；\r[tag集]\rb=t；\r")},
        {"duplicate keys: the one read moves, the shadowed one goes",
         gbk(u8"[其他]\r\n所有分类=a；\r\n[tag集]\r\na=t；\r\nA=old；\r\n"),
         gbk(u8"[其他]\r\n所有分类=b；\r\n[tag集]\r\nb=t；\r\n")},
        {"a value longer than the old read buffer",
         gbk(u8"[其他]\n所有分类=a；\n[tag集]\na=") + longTags + "\n",
         gbk(u8"[其他]\n所有分类=b；\n[tag集]\nb=") + longTags + "\n"},
        {"duplicate section: the first is the one read",
         gbk(u8"[tag集]\na=t；\n[其他]\n所有分类=a；\n[tag集]\na=u；\n"),
         gbk(u8"[tag集]\nb=t；\n[其他]\n所有分类=b；\n[tag集]\na=u；\n")},
    };
    for (const Case& c : cases) {
        putFile(file(db), c.before);
        EXPECT_EQ(editor.renameCategory(db, "a", "b"), EditOutcome::Done) << c.what;
        EXPECT_EQ(content(db), c.after) << c.what;
    }
}

// tagCount gives the number of items in a category's tag line, and 0 for a listed category without
// one. Deleting removes the list entry and the tag line but keeps the comment line that stands
// before 犬科.
TEST_F(LibraryEditsTest, DeleteAndMoveCategories) {
    store(db, kAnimals);
    EXPECT_EQ(editor.tagCount(db, gbk(u8"猫科")), 2);
    EXPECT_EQ(editor.tagCount(db, gbk(u8"空分类")), 0);
    ASSERT_EQ(editor.deleteCategory(db, gbk(u8"猫科")), EditOutcome::Done);
    EXPECT_EQ(content(db), gbk(u8"; 我的数据库\n[其他]\n所有分类=犬科；空分类；\n[tag集]\n"
                               u8"; 犬科 below\n犬科=dog，狗；cat，猫；\n[备注]\ncat，猫=常见\n"));
    // moveCategory takes the category, the index the caller saw it at, and a step: 空分类 at index 1
    // moves up by one to index 0.
    ASSERT_EQ(editor.moveCategory(db, gbk(u8"空分类"), 1, -1), EditOutcome::Done);
    EXPECT_EQ(TagDatabase(dir.path(), db).readCategories(),
              (TextArray{gbk(u8"空分类"), gbk(u8"犬科")}));
    EXPECT_EQ(editor.undoLabel(), gbk(u8"上移分类 空分类"));
    const std::string before = content(db);
    struct Case {
        std::u8string_view category;
        int index, step;
        EditOutcome outcome;
    };
    // The index guards against a stale view: a wrong index is ChangedSince. A step off either end,
    // a step larger than one or a missing category is NotFound.
    const Case cases[] = {
        {u8"空分类", 0, -1, EditOutcome::NotFound},     // nothing before the first
        {u8"犬科", 1, 1, EditOutcome::NotFound},        // nor after the last
        {u8"空分类", 0, 2, EditOutcome::NotFound},      // one step at a time
        {u8"犬科", 0, 1, EditOutcome::ChangedSince},    // it is elsewhere now
        {u8"空分类", 5, -1, EditOutcome::ChangedSince}, // the list is shorter now
        {u8"空分类", -1, 1, EditOutcome::ChangedSince},
        {u8"猫科", 0, 1, EditOutcome::NotFound}, // gone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor.moveCategory(db, gbk(c.category), c.index, c.step), c.outcome)
            << c.index << " " << c.step;
    }
    // None of the refused moves wrote anything.
    EXPECT_EQ(content(db), before);
    EXPECT_EQ(editMessage(EditOutcome::ChangedSince, NameKind::Category),
              gbk(u8"数据库文件在此后已被修改，请刷新后重试！"));
}

// Cat and cat in the list both read the one key cat. Deleting Cat removes only its list entry and
// keeps the tag line that cat still reads.
TEST_F(LibraryEditsTest, DeletingOneOfTwoSpellingsKeepsTheSharedTags) {
    store(db, u8"[其他]\r\n所有分类=Cat；cat；\r\n[tag集]\r\ncat=x；\r\n");
    ASSERT_EQ(editor.deleteCategory(db, "Cat"), EditOutcome::Done);
    EXPECT_EQ(content(db), gbk(u8"[其他]\r\n所有分类=cat；\r\n[tag集]\r\ncat=x；\r\n"));
}

// editTag replaces the item in every category's tag line and renames its remark key to the new
// item.
TEST_F(LibraryEditsTest, EditTagRenamesEverywhereAndTheRemarkFollows) {
    store(db, kAnimals);
    ASSERT_EQ(editor.editTag(db, gbk(u8"cat，猫"), gbk(u8"kitty，小猫")), EditOutcome::Done);
    EXPECT_EQ(content(db), gbk(u8"; 我的数据库\n[其他]\n所有分类=猫科；犬科；空分类；\n[tag集]\n"
                               u8"猫科=kitty，小猫；tiger，老虎；\n; 犬科 below\n"
                               u8"犬科=dog，狗；kitty，小猫；\n[备注]\nkitty，小猫=常见\n"));
    // tiger，老虎 is already in 猫科, which holds the item, so the edit is refused.
    EXPECT_EQ(editor.editTag(db, gbk(u8"kitty，小猫"), gbk(u8"tiger，老虎")),
              EditOutcome::NameTaken);
    EXPECT_EQ(editor.editTag(db, gbk(u8"kitty，小猫"), gbk(u8"a，b，c")),
              EditOutcome::ItemHasTwoCommas);
    EXPECT_EQ(editor.editTag(db, gbk(u8"无"), gbk(u8"有")), EditOutcome::NotFound);
}

// When the new name already has a remark, that remark stays. The old item's remark is left in
// place rather than moved over it.
TEST_F(LibraryEditsTest, EditTagKeepsTheRemarkTheNewNameHasAlready) {
    store(db, u8"[其他]\n所有分类=a；\n[tag集]\na=x；\n[备注]\nx=old\ny=kept\n");
    ASSERT_EQ(editor.editTag(db, "x", "y"), EditOutcome::Done);
    EXPECT_EQ(content(db), gbk(u8"[其他]\n所有分类=a；\n[tag集]\na=y；\n[备注]\nx=old\ny=kept\n"));
}

TEST_F(LibraryEditsTest, EditTagInCategoriesThatShareOneKey) {
    // Two spellings in the list read one tag list: it is renamed once, and
    // a clash found in any category holding the item refuses the whole edit.
    store(db, u8"[其他]\n所有分类=Cat；cat；b；\n[tag集]\ncat=x；y；\nb=x；z；\n");
    const std::string before = content(db);
    EXPECT_EQ(editor.editTag(db, "x", "z"), EditOutcome::NameTaken);
    EXPECT_EQ(content(db), before);
    // Both tag lines change in one write. cat's line changes once, even though two list entries
    // read it.
    ASSERT_EQ(editor.editTag(db, "x", "w"), EditOutcome::Done);
    EXPECT_EQ(content(db),
              gbk(u8"[其他]\n所有分类=Cat；cat；b；\n[tag集]\ncat=w；y；\nb=w；z；\n"));
}

// copyTag into a category the target lacks gives NotFound. Merging adds y and its remark to the
// target but keeps the target's own remark for x.
TEST_F(LibraryEditsTest, CopyAndMergeKeepTheTargetsOwnRemarks) {
    store(db, u8"[其他]\n所有分类=a；\n[tag集]\na=x；y；\n[备注]\nx=from source\ny=new\n");
    store(other, u8"[其他]\n所有分类=a；\n[tag集]\na=x；\n[备注]\nx=own\n");
    EXPECT_EQ(editor.copyTag(db, "y", other, gbk(u8"无此分类")), EditOutcome::NotFound);
    ASSERT_EQ(editor.mergeDatabase(db, other), EditOutcome::Done);
    EXPECT_EQ(content(other),
              gbk(u8"[其他]\n所有分类=a；\n[tag集]\na=x；y；\n[备注]\nx=own\ny=new\n"));
    EXPECT_EQ(editor.undoLabel(), gbk(u8"合并数据库 动物.ini -> 人物.ini"));
    // A merge with nothing to add still reports Done but pushes no step: the label stays the first
    // merge's, and the undo after that one finds nothing.
    EXPECT_EQ(editor.mergeDatabase(db, other), EditOutcome::Done) << "nothing left to add";
    EXPECT_EQ(editor.undoLabel(), gbk(u8"合并数据库 动物.ini -> 人物.ini"));
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(content(other), gbk(u8"[其他]\n所有分类=a；\n[tag集]\na=x；\n[备注]\nx=own\n"));
    EXPECT_EQ(editor.undo(), UndoOutcome::NothingToUndo)
        << "an edit that changed nothing is no step";
}

// moveTag takes the source category, the item and the target category, all in one database, and
// writes them in a single change.
TEST_F(LibraryEditsTest, MoveTagWithinTheDatabase) {
    store(db, kAnimals);
    ASSERT_EQ(editor.moveTag(db, gbk(u8"猫科"), gbk(u8"tiger，老虎"), gbk(u8"空分类")),
              EditOutcome::Done);
    EXPECT_EQ(TagDatabase(dir.path(), db).readTags(gbk(u8"猫科")), TextArray{gbk(u8"cat，猫")});
    EXPECT_EQ(TagDatabase(dir.path(), db).readTags(gbk(u8"空分类")),
              TextArray{gbk(u8"tiger，老虎")});
    EXPECT_EQ(backups(db).size(), 1u) << "one operation, one write";
    // cat，猫 is already in 犬科, so moving it there is NameTaken. Moving it to its own category is
    // SameList, and an unknown target is NotFound.
    EXPECT_EQ(editor.moveTag(db, gbk(u8"猫科"), gbk(u8"cat，猫"), gbk(u8"犬科")),
              EditOutcome::NameTaken);
    EXPECT_EQ(editor.moveTag(db, gbk(u8"猫科"), gbk(u8"cat，猫"), gbk(u8"猫科")),
              EditOutcome::SameList);
    EXPECT_EQ(editor.moveTag(db, gbk(u8"猫科"), gbk(u8"cat，猫"), gbk(u8"无")),
              EditOutcome::NotFound);
}

TEST_F(LibraryEditsTest, MoveTagKeepsHandEditedListsAsTheyAre) {
    // "\xB0\xA3\xBB\xB0" is two characters whose bytes hold "；" across
    // them: no separator.
    const std::string split = "\xB0\xA3\xBB\xB0";
    // The cases write ";" for the "；" that the file holds.
    const auto list = [semicolon = gbk(u8"；")](std::string value) {
        // Turns each ';' written in a case into the GBK separator that the file holds.
        for (std::size_t at = value.find(';'); at != std::string::npos; at = value.find(';', at)) {
            value.replace(at, 1, semicolon);
        }
        return value;
    };
    struct Case {
        const char* what;
        std::string from, to, item;
        EditOutcome outcome;
        std::string fromAfter, toAfter;
    };
    // Each case sets both tag lines with CRLF endings and compares the whole file afterwards, so
    // any byte the move should not touch is checked as well.
    const Case cases[] = {
        {"the last element without its separator", "w;x", "y;", "x", EditOutcome::Done, "w;",
         "y;x;"},
        {"a target without its last separator", "x;", "y", "x", EditOutcome::Done, "", "y;x;"},
        {"every copy of the item goes", "x;w;x;x", "", "x", EditOutcome::Done, "w;", "x;"},
        {"a separator's bytes across two characters", split + ";x;", split, "x", EditOutcome::Done,
         split + ";", split + ";x;"},
        {"a target ending in the first byte of one", "x;", "\xB0\xA3\xBB", "x", EditOutcome::Done,
         "", "\xB0\xA3\xBB;x;"},
        {"an element that only looks like two", split + ";", "", "\xB0", EditOutcome::NotFound,
         split + ";", ""},
        {"a target holding another spelling", "X;", "y;x;", "X", EditOutcome::NameTaken, "X;",
         "y;x;"},
    };
    for (const Case& c : cases) {
        putFile(file(db), gbk(u8"[其他]\r\n所有分类=a；b；\r\n[tag集]\r\na=") + list(c.from) +
                              gbk(u8"\r\nb=") + list(c.to) + "\r\n");
        // A refused move must leave both lines exactly as they were written.
        EXPECT_EQ(editor.moveTag(db, "a", c.item, "b"), c.outcome) << c.what;
        EXPECT_EQ(content(db), gbk(u8"[其他]\r\n所有分类=a；b；\r\n[tag集]\r\na=") +
                                   list(c.fromAfter) + gbk(u8"\r\nb=") + list(c.toAfter) + "\r\n")
            << c.what;
    }
}

TEST_F(LibraryEditsTest, EditsOfDatabasesLargeAndSmallKeepToTheirOwnBytes) {
    // The editor keeps its buffers from one edit to the next: a small file
    // edited after a large one must get none of the large one's bytes.
    std::string tags;
    // 20000 items of about 16 bytes each make a tag line of roughly 300 KB.
    for (int i = 0; i < 20000; ++i) {
        tags += "tag" + std::to_string(i) + gbk(u8"，标签；");
    }
    const std::string large = gbk(u8"[其他]\r\n所有分类=a；b；\r\n[tag集]\r\na=") + tags +
                              gbk(u8"\r\nb=x；\r\n[备注]\r\nx=remark\r\n");
    putFile(file(db), large);
    store(other, u8"[其他]\n所有分类=c；\n[tag集]\nc=z；\n");
    // Moving x to a and back must restore the large file byte for byte, with the small file edited
    // in between.
    ASSERT_EQ(editor.moveTag(db, "b", "x", "a"), EditOutcome::Done);
    ASSERT_EQ(editor.renameCategory(other, "c", "d"), EditOutcome::Done);
    EXPECT_EQ(content(other), gbk(u8"[其他]\n所有分类=d；\n[tag集]\nd=z；\n"));
    ASSERT_EQ(editor.moveTag(db, "a", "x", "b"), EditOutcome::Done);
    EXPECT_EQ(content(db), large);
    ASSERT_EQ(editor.renameCategory(db, "a", "e"), EditOutcome::Done);
    EXPECT_EQ(TagDatabase(dir.path(), db).readTags("e").size(), 20000u);
    ASSERT_EQ(editor.moveTag(other, "d", "z", "d"), EditOutcome::SameList);
    ASSERT_EQ(editor.deleteCategory(other, "d"), EditOutcome::Done);
    // Deleting the last category leaves an empty list value and an empty [tag集] section.
    EXPECT_EQ(content(other), gbk(u8"[其他]\n所有分类=\n[tag集]\n"));
    // Each step back restores its file whole.
    for (int i = 0; i < 2; ++i) {
        // Two undos take back the deletion in other and the rename in db. The SameList refusal
        // pushed no step between them.
        ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    }
    EXPECT_EQ(content(db), large);
    EXPECT_EQ(content(other), gbk(u8"[其他]\n所有分类=d；\n[tag集]\nd=z；\n"));
}

// contentHash must change when any one of the 100 bytes has its 0x20 bit flipped, and when
// eight-byte words swap places.
TEST(ContentHash, TellsEveryOneByteChangeAndEveryMovedWord) {
    std::string bytes;
    for (int i = 0; i < 100; ++i) {
        bytes += static_cast<char>('a' + i % 26);
    }
    const std::uint64_t original = contentHash(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        changed[i] = static_cast<char>(changed[i] ^ 0x20);
        EXPECT_NE(contentHash(changed), original) << "byte " << i;
    }
    // Eight-byte words swapped, within a 32-byte stretch and across them.
    for (const auto& [a, b] : {std::pair{0, 8}, {8, 24}, {0, 32}, {16, 64}}) {
        std::string moved = bytes;
        std::swap_ranges(moved.begin() + a, moved.begin() + a + 8, moved.begin() + b);
        EXPECT_NE(contentHash(moved), original) << a << " " << b;
    }
    // Appending a NUL, or cutting a 96-byte prefix down to 95, must change the hash, so the length
    // counts and not only the bytes seen.
    EXPECT_NE(contentHash(bytes + '\0'), original);
    EXPECT_NE(contentHash(bytes.substr(0, 96)), contentHash(bytes.substr(0, 95)));
}

// copyTag writes only the target. It adds the item's remark after the target's own remarks and,
// since the target has no [tag集] section, adds one at the end with the item.
TEST_F(LibraryEditsTest, CopyTagWritesOnlyTheTargetAndBringsTheRemark) {
    store(db, kAnimals);
    store(other, u8"[其他]\n所有分类=宠物；\n[备注]\ndog，狗=own\n");
    const std::string source = content(db);
    ASSERT_EQ(editor.copyTag(db, gbk(u8"cat，猫"), other, gbk(u8"宠物")), EditOutcome::Done);
    ASSERT_EQ(editor.copyTag(db, gbk(u8"dog，狗"), other, gbk(u8"宠物")), EditOutcome::Done);
    EXPECT_EQ(content(db), source);
    EXPECT_EQ(content(other), gbk(u8"[其他]\n所有分类=宠物；\n[备注]\ndog，狗=own\ncat，猫=常见\n"
                                  u8"[tag集]\n宠物=cat，猫；dog，狗；\n"));
    // A second copy of the same item into the same category is a clash.
    EXPECT_EQ(editor.copyTag(db, gbk(u8"cat，猫"), other, gbk(u8"宠物")), EditOutcome::NameTaken);
    EXPECT_EQ(editor.copyTag(db, gbk(u8"cat，猫"), db, gbk(u8"犬科")), EditOutcome::SameList);
}

// Merging leaves the source's bytes alone. The target's categories come first, followed by those
// it lacks in source order, and a shared category gains only the items it lacks, after its own.
TEST_F(LibraryEditsTest, MergeAppendsWhatTheTargetLacks) {
    store(db, kAnimals);
    store(other, u8"[其他]\n所有分类=犬科；\n[tag集]\n犬科=dog，狗；\n");
    const std::string source = content(db);
    ASSERT_EQ(editor.mergeDatabase(db, other), EditOutcome::Done);
    EXPECT_EQ(content(db), source);
    const TagDatabase merged(dir.path(), other);
    EXPECT_EQ(merged.readCategories(), (TextArray{gbk(u8"犬科"), gbk(u8"猫科"), gbk(u8"空分类")}));
    EXPECT_EQ(merged.readTags(gbk(u8"犬科")), (TextArray{gbk(u8"dog，狗"), gbk(u8"cat，猫")}));
    EXPECT_EQ(merged.readTags(gbk(u8"猫科")), (TextArray{gbk(u8"cat，猫"), gbk(u8"tiger，老虎")}));
    EXPECT_EQ(merged.readRemark(gbk(u8"cat，猫")), gbk(u8"常见"));
    // A database merged into itself is refused as SameList.
    EXPECT_EQ(editor.mergeDatabase(db, db), EditOutcome::SameList);
}

TEST_F(LibraryEditsTest, MergeBringsEveryRemarkTheTargetLacksAndOverwritesNone) {
    // The target holds x without a remark, z with its own, w with an empty
    // one; y and v it lacks. Spellings differ in case, as reads ignore it.
    store(db, u8"[其他]\n所有分类=a；b；\n[tag集]\na=x；y；z；\nb=W；v；\n"
              u8"[备注]\nx=from source\ny=new\nz=other\nw=given\n");
    store(other, u8"[其他]\n所有分类=A；b；\n[tag集]\nA=X；z；\nb=w；\n[备注]\nz=own\nw=\n");
    ASSERT_EQ(editor.mergeDatabase(db, other), EditOutcome::Done);
    const TagDatabase merged(dir.path(), other);
    EXPECT_EQ(merged.readCategories(), (TextArray{"A", "b"}));
    // Items compare without case too: X stands for x, so a gains only y, and b gains only v, since
    // W is w. Reads ignore case, so "a" finds the target's A.
    EXPECT_EQ(merged.readTags("a"), (TextArray{"X", "z", "y"}));
    EXPECT_EQ(merged.readTags("b"), (TextArray{"w", "v"}));
    struct Case {
        const char* item;
        const char* remark;
    };
    const Case cases[] = {
        {"x", "from source"}, // the tag was there, its remark was not
        {"y", "new"},         // both were lacking
        {"z", "own"},         // the target's own stays
        {"w", "given"},       // an empty remark is none
        {"v", ""},            // none to bring
    };
    for (const Case& c : cases) {
        EXPECT_EQ(merged.readRemark(c.item), c.remark) << c.item;
    }
    // The source loses nothing and keeps its bytes.
    EXPECT_EQ(content(db), gbk(u8"[其他]\n所有分类=a；b；\n[tag集]\na=x；y；z；\nb=W；v；\n"
                               u8"[备注]\nx=from source\ny=new\nz=other\nw=given\n"));
}

TEST_F(LibraryEditsTest, MergeOfALargeDatabaseKeepsEveryTagAndRemarkInOrder) {
    // Many categories and tags, duplicates within the source, a category the
    // target holds in another spelling, and remarks for one tag in three.
    std::string source = gbk(u8"[其他]\r\n所有分类=");
    std::string lists = gbk(u8"[tag集]\r\n");
    std::string remarks = gbk(u8"[备注]\r\n");
    // The target's own category Keep comes first, with its item old ahead of anything the source
    // adds.
    std::vector<std::pair<std::string, TextArray>> expected = {{"Keep", {"old"}}};
    for (int c = 0; c < 40; ++c) {
        // Category 0 is keep, another spelling of the target's Keep, so its tags join Keep's list
        // rather than making a new category.
        const std::string category = c == 0 ? "keep" : "c" + std::to_string(c);
        source += category + gbk(u8"；");
        lists += category + "=";
        TextArray tags = c == 0 ? TextArray{"old"} : TextArray{};
        for (int t = 0; t < 500; ++t) {
            const std::string tag =
                "tag " + std::to_string(c) + "-" + std::to_string(t) + gbk(u8"，标签");
            lists += tag + gbk(u8"；");
            tags.push_back(tag);
            // Every third tag, t = 0, 3, …, 498, gets a remark, so tag 39-498 has one and tag
            // 39-499 none.
            if (t % 3 == 0) {
                remarks += tag + "=remark " + std::to_string(t) + "\r\n";
            }
        }
        // Once more in its own category, where it goes once; in others, where it is new.
        if (c % 7 == 0) {
            lists += "tag 0-0" + gbk(u8"，标签；");
            if (c != 0) {
                tags.push_back("tag 0-0" + gbk(u8"，标签"));
            }
        }
        lists += "\r\n";
        if (c != 0) {
            expected.emplace_back(category, tags);
        } else {
            // keep's expected list is old followed by its 500 tags. The repeat of tag 0-0 in its
            // own category is not added again.
            expected[0].second = tags;
        }
    }
    putFile(file(db), source + "\r\n" + lists + remarks);
    putFile(file(other), gbk(u8"[其他]\r\n所有分类=Keep；\r\n[tag集]\r\nKeep=old；\r\n"));
    ASSERT_EQ(editor.mergeDatabase(db, other), EditOutcome::Done);
    const TagDatabase merged(dir.path(), other);
    TextArray categories;
    for (const auto& [category, tags] : expected) {
        categories.push_back(category);
        EXPECT_EQ(merged.readTags(category), tags) << category;
    }
    EXPECT_EQ(merged.readCategories(), categories);
    EXPECT_EQ(merged.readRemark(gbk(u8"tag 39-498，标签")), "remark 498");
    EXPECT_EQ(merged.readRemark(gbk(u8"tag 39-499，标签")), "");
    // tag 0-0 appears in several categories but keeps the one remark its source line gave.
    EXPECT_EQ(merged.readRemark(gbk(u8"tag 0-0，标签")), "remark 0");
    // One write: one backup, and one step back to the file as it was.
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(content(other), gbk(u8"[其他]\r\n所有分类=Keep；\r\n[tag集]\r\nKeep=old；\r\n"));
}

TEST_F(LibraryEditsTest, RenameAndDeleteDatabasesNeverDestroyAFile) {
    store(db, kAnimals);
    // An empty file under 人物.ini is enough to make that title taken.
    store(other, u8"");
    const std::string original = content(db);
    EXPECT_EQ(editor.renameDatabase(db, gbk(u8"人物")), EditOutcome::NameTaken);
    // A title holding a slash is a bad database name.
    EXPECT_EQ(editor.renameDatabase(db, "a/b"), EditOutcome::BadDatabaseName);
    // Renaming moves the file to the new title with its bytes unchanged.
    ASSERT_EQ(editor.renameDatabase(db, gbk(u8"动物们")), EditOutcome::Done);
    EXPECT_FALSE(pathExists(file(db)));
    EXPECT_EQ(content(gbk(u8"动物们.ini")), original);
    // Deleting moves the file into its backup folder rather than destroying it, so that folder
    // then holds exactly the old bytes.
    ASSERT_EQ(editor.deleteDatabase(gbk(u8"动物们.ini")), EditOutcome::Done);
    EXPECT_FALSE(pathExists(file(gbk(u8"动物们.ini"))));
    const auto moved = backups(gbk(u8"动物们.ini"));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(bytesAt(moved[0]), original);
    // Both steps back.
    EXPECT_EQ(editor.undoLabel(), gbk(u8"删除数据库 动物们.ini"));
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(content(gbk(u8"动物们.ini")), original);
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(content(db), original);
    EXPECT_FALSE(pathExists(file(gbk(u8"动物们.ini"))));
    // Both steps are taken back, so nothing is left to undo.
    EXPECT_EQ(editor.undo(), UndoOutcome::NothingToUndo);
}

TEST_F(LibraryEditsTest, EveryChangeBacksUpTheOldFileFirst) {
    store(db, kAnimals);
    const std::string original = content(db);
    // Each of the three edits backs up the file before writing, so the earliest backup holds the
    // file as it was before any of them.
    ASSERT_EQ(editor.removeTag(db, gbk(u8"猫科"), gbk(u8"tiger，老虎")), EditOutcome::Done);
    ASSERT_EQ(editor.appendTags(db, gbk(u8"猫科"), gbk(u8"lion，狮子")), EditOutcome::Done);
    ASSERT_EQ(editor.appendCategories(db, gbk(u8"鸟类")), EditOutcome::Done);
    const auto copies = backups(db);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(bytesAt(copies[0]), original);
    // Backups by database; the oldest beyond the kept number go.
    for (int i = 0; i < LibraryEditor::kKeptBackups; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "20000101-000000-%03d-00.ini", i);
        putFile(editor.backupFolder(db) + kPathSeparator + name, "old");
    }
    ASSERT_EQ(editor.renameCategory(db, gbk(u8"鸟类"), gbk(u8"鸟")), EditOutcome::Done);
    const auto kept = backups(db);
    // There are three earlier backups, plus kKeptBackups planted files, plus the one the rename
    // made. Pruning back to kKeptBackups removes four, and the planted names ending 000 to 003 go.
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(LibraryEditor::kKeptBackups));
    // Those an older version named go first, oldest first, and the four
    // backups made here stay.
    const auto holds = [&kept](const std::string& name) {
        return std::any_of(kept.begin(), kept.end(),
                           [&](const std::filesystem::path& p) { return p.filename() == name; });
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(holds("20000101-000000-00" + std::to_string(i) + "-00.ini")) << i;
    }
    EXPECT_TRUE(holds("20000101-000000-004-00.ini"));
    EXPECT_EQ(bytesAt(kept.front()), original) << "the first backup made here";
    // Backups are kept per database: other was never edited and has none.
    EXPECT_TRUE(backups(other).empty());
}

TEST_F(LibraryEditsTest, UndoStepsBackAndRefusesAFileChangedSince) {
    store(db, kAnimals);
    ASSERT_EQ(editor.renameCategory(db, gbk(u8"犬科"), gbk(u8"狗类")), EditOutcome::Done);
    const std::string renamed = content(db);
    ASSERT_EQ(editor.editTag(db, gbk(u8"cat，猫"), gbk(u8"kitty，小猫")), EditOutcome::Done);
    EXPECT_EQ(editor.undoLabel(), gbk(u8"修改tag cat，猫"));
    // Undo restores the file as it was before the newest step, and the label then names the step
    // beneath.
    ASSERT_EQ(editor.undo(), UndoOutcome::Done);
    EXPECT_EQ(content(db), renamed);
    EXPECT_EQ(editor.undoLabel(), gbk(u8"重命名分类 犬科"));
    // Another program writes the file: undo would lose that, so it refuses.
    putFile(file(db), renamed + "x=1\n");
    EXPECT_EQ(editor.undo(), UndoOutcome::ChangedSince);
    EXPECT_EQ(content(db), renamed + "x=1\n");
    EXPECT_EQ(undoMessage(UndoOutcome::ChangedSince),
              gbk(u8"数据库文件在此后已被修改，无法撤销！"));
    // The refused step is dropped rather than kept for a later try, so the next undo finds
    // nothing.
    EXPECT_EQ(editor.undo(), UndoOutcome::NothingToUndo);
}

// undo(&place) fills a LibraryPlace with the database, category and tag to show once a step is
// taken back. Each case edits once and undoes at once, so db ends as kAnimals.
TEST_F(LibraryEditsTest, UndoTellsWhereTheStepItTookBackTookPlace) {
    store(db, kAnimals);
    store(other, u8"[其他]\n所有分类=宠物；\n[tag集]\n宠物=dog，狗；\n");
    struct Case {
        const char* what;
        std::function<EditOutcome()> edit;
        std::string placeDb, category, tag;
    };
    const std::string cat = gbk(u8"cat，猫");
    // The place is where the step happened: the first category holding an edited tag, the source
    // category of a moved tag, the target of a copy or merge, and the old name of a renamed
    // database. Adding categories gives no category.
    const Case cases[] = {
        {"rename a category", [&] { return editor.renameCategory(db, gbk(u8"犬科"), "x"); }, db,
         gbk(u8"犬科"), ""},
        {"delete a category", [&] { return editor.deleteCategory(db, gbk(u8"猫科")); }, db,
         gbk(u8"猫科"), ""},
        {"move a category", [&] { return editor.moveCategory(db, gbk(u8"犬科"), 1, -1); }, db,
         gbk(u8"犬科"), ""},
        {"edit a tag: its first category", [&] { return editor.editTag(db, cat, "kitty"); }, db,
         gbk(u8"猫科"), cat},
        {"move a tag: where it was",
         [&] { return editor.moveTag(db, gbk(u8"犬科"), cat, gbk(u8"空分类")); }, db, gbk(u8"犬科"),
         cat},
        {"copy a tag: where it went", [&] { return editor.copyTag(db, cat, other, gbk(u8"宠物")); },
         other, gbk(u8"宠物"), cat},
        {"remove a tag", [&] { return editor.removeTag(db, gbk(u8"猫科"), cat); }, db,
         gbk(u8"猫科"), cat},
        {"add tags", [&] { return editor.appendTags(db, gbk(u8"猫科"), "lion"); }, db,
         gbk(u8"猫科"), ""},
        {"add categories", [&] { return editor.appendCategories(db, "new"); }, db, "", ""},
        {"merge: the target", [&] { return editor.mergeDatabase(db, other); }, other, "", ""},
        {"rename a database: its old name", [&] { return editor.renameDatabase(db, "y"); }, db, "",
         ""},
        {"delete a database", [&] { return editor.deleteDatabase(other); }, other, "", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.edit(), EditOutcome::Done) << c.what;
        LibraryPlace place;
        ASSERT_EQ(editor.undo(&place), UndoOutcome::Done) << c.what;
        EXPECT_EQ(place.db, c.placeDb) << c.what;
        EXPECT_EQ(place.category, c.category) << c.what;
        EXPECT_EQ(place.tag, c.tag) << c.what;
    }
    EXPECT_EQ(content(db), gbk(kAnimals));
}

TEST_F(LibraryEditsTest, AFailedBackupOrWriteLeavesTheDatabase) {
    store(db, kAnimals);
    const std::string original = content(db);
    // A file where the backup folder should be.
    putFile(dir.file(gbk(u8"备份")), "");
    EXPECT_EQ(editor.renameCategory(db, gbk(u8"犬科"), gbk(u8"狗类")), EditOutcome::BackupFailed);
    EXPECT_EQ(content(db), original);
    EXPECT_EQ(editor.undoLabel(), "");
#ifndef _WIN32
    std::filesystem::remove(fileSystemPath(dir.file(gbk(u8"备份"))));
    // A read-only database makes the write fail after the backup step. The backup and the folders
    // made for it are removed, and no undo step stays.
    ASSERT_EQ(::chmod(test::nativePath(file(db)).c_str(), 0444), 0);
    EXPECT_EQ(editor.renameCategory(db, gbk(u8"犬科"), gbk(u8"狗类")), EditOutcome::WriteFailed);
    EXPECT_EQ(content(db), original);
    EXPECT_EQ(editor.undoLabel(), "");
    EXPECT_TRUE(backups(db).empty()) << "no backup of a change that did not happen";
    EXPECT_FALSE(std::filesystem::exists(fileSystemPath(dir.file(gbk(u8"备份")))))
        << "nor the folders made for it";
#endif
}

} // namespace
} // namespace dedidore
