// The context menus that edit the library, driven as a user does: a right
// click or the menu key opens them, the arrow keys and Enter choose, and the
// scripted dialogs answer the questions.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "main/main_window_fixture.h"
#include "support/typing.h"
#include "text/files.h"

// Readable failures for lists of captions.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace dedidore::test {
namespace {

namespace fs = std::filesystem;

// Starts with a comment line, uses LF line ends, and has a remark section keyed by the tag text.
// The byte-for-byte checks after each edit prove that these survive. The second database uses CRLF
// and has one category.
constexpr std::u8string_view kLibrary = u8"; 手写的注释\n"
                                        u8"[其他]\n"
                                        u8"所有分类=发型；服装；表情；\n"
                                        u8"[tag集]\n"
                                        u8"发型=long hair，长发；short hair，短发；\n"
                                        u8"服装=dress，连衣裙；\n"
                                        u8"表情=smile，微笑；\n"
                                        u8"[备注]\n"
                                        u8"long hair，长发=到腰\n";

// SetUp starts the window after both databases exist, so every test begins with two entries in
// 组合框1.
class LibraryMenusTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        putText(u8"库.ini", kLibrary);
        putText(u8"别的库.ini", u8"[其他]\r\n所有分类=人物；\r\n[tag集]\r\n人物=solo，单人；\r\n");
        start();
    }

    // The popup on top, which is a submenu if one is open, or nullptr when no menu is showing.
    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    // A right click as the platform delivers it: the press and release,
    // then the request for a context menu where the mouse is.
    static QMenu* rightClickAt(QWidget* widget, QPoint pos) {
        QTest::mouseClick(widget, Qt::RightButton, {}, pos);
        QContextMenuEvent request(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
        QApplication::sendEvent(widget, &request);
        QMenu* menu = openMenu();
        EXPECT_NE(menu, nullptr) << widget->objectName().toStdString();
        return menu;
    }

    // Right-clicks the entry; the menu that opened.
    QMenu* rightClickEntry(const char* listName, int row) {
        ListBox* box = list(listName);
        return rightClickAt(box->viewport(), box->entryRect(row).center());
    }

    static QMenu* rightClick(QWidget* widget) {
        return rightClickAt(widget, widget->rect().center());
    }

    // The menu key: the platform asks the focused widget for its menu.
    static QMenu* pressMenuKey(QWidget* focused) {
        QTest::keyClick(focused, Qt::Key_Menu);
        QContextMenuEvent request(QContextMenuEvent::Keyboard, {}, focused->mapToGlobal(QPoint()));
        QApplication::sendEvent(focused, &request);
        return openMenu();
    }

    // Walks down the menu with the arrow keys to the entry and presses
    // Enter; an entry with a submenu opens it and the walk goes on there.
    void choose(QMenu* menu, const QStringList& path) {
        for (const QString& step : path) {
            ASSERT_NE(menu, nullptr) << step.toStdString();
            const int actions = static_cast<int>(menu->actions().size());
            for (int i = 0; i <= actions && (menu->activeAction() == nullptr ||
                                             menu->activeAction()->text() != step);
                 ++i) {
                QTest::keyClick(menu, Qt::Key_Down);
            }
            ASSERT_NE(menu->activeAction(), nullptr) << step.toStdString();
            ASSERT_EQ(menu->activeAction()->text(), step);
            QTest::keyClick(menu, Qt::Key_Return);
            menu = openMenu();
        }
        EXPECT_EQ(openMenu(), nullptr) << "the menu closes once an entry is chosen";
    }

    // Separators are dropped, and disabled entries get " (off)". One list comparison can then
    // check both the captions and whether each can be chosen.
    static QStringList texts(QMenu* menu) {
        QStringList shown;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                shown << action->text() + (action->isEnabled() ? "" : " (off)");
            }
        }
        return shown;
    }

    // Exact text match. Returns nullptr if no entry has that text, and whatever action->menu()
    // gives for an entry without a submenu.
    static QMenu* submenu(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action->menu();
            }
        }
        return nullptr;
    }

    // Closes from the top down until no popup remains, so an open submenu and its parent both go.
    void closeMenus() {
        while (QMenu* menu = openMenu()) {
            menu->close();
        }
    }

    // Raw bytes of 库.ini, so comparisons catch any change to encoding, line ends or comments.
    std::string library() const { return bytesOf(u8"库.ini"); }

    // Counts whatever is in 备份/<GBK name>, without looking at names. The name is given without
    // .ini, and a missing folder counts as 0.
    std::size_t backupsOf(std::u8string_view db) const {
        const fs::path folder = nativePath(pathOf(u8"备份") + "/" + gbk(db));
        if (!fs::is_directory(folder)) {
            return 0;
        }
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    // An empty string when nothing was said, so checks compare rather than index an empty list.
    std::string lastMessage() const {
        return dialogs.messages.empty() ? std::string() : dialogs.messages.back().text;
    }
};

// Undo is off while nothing was done. 上移 is off on the first category, and 下移 on the last. The
// submenus list the other categories of this database and the other databases. In 别的库.ini, its one
// category has both moves off. A right click on the combo box or on 标签5 gives the same database
// menu, with 库.ini as the only merge target. No test step here says anything.
TEST_F(LibraryMenusTest, TheMenusOfferTheirEntriesAndUndoComesFirst) {
    pickEntry("组合框1", 1); // 库.ini
    clickEntry("列表框1", 0);
    EXPECT_EQ(texts(rightClickEntry("列表框1", 0)),
              QStringList({qs(u8"撤销 (off)"), qs(u8"重命名分类…"), qs(u8"删除分类…"),
                           qs(u8"上移 (off)"), qs(u8"下移"), qs(u8"添加分类…")}));
    closeMenus();
    EXPECT_EQ(texts(rightClickEntry("列表框1", 2)),
              QStringList({qs(u8"撤销 (off)"), qs(u8"重命名分类…"), qs(u8"删除分类…"), qs(u8"上移"),
                           qs(u8"下移 (off)"), qs(u8"添加分类…")}))
        << "the right click selected the last category";
    closeMenus();

    clickEntry("列表框1", 0);
    QMenu* tags = rightClickEntry("列表框2", 0);
    EXPECT_EQ(texts(tags), QStringList({qs(u8"撤销 (off)"), qs(u8"编辑tag…"), qs(u8"移动到分类"),
                                        qs(u8"复制到数据库"), qs(u8"删除")}));
    EXPECT_EQ(texts(submenu(tags, qs(u8"移动到分类"))), QStringList({qs(u8"服装"), qs(u8"表情")}))
        << "the other categories of the database";
    EXPECT_EQ(texts(submenu(tags, qs(u8"复制到数据库"))), QStringList({qs(u8"别的库.ini")}))
        << "the other databases";
    closeMenus();
    pickEntry("组合框1", 0); // 别的库.ini: its one category cannot move
    EXPECT_EQ(texts(rightClickEntry("列表框1", 0)),
              QStringList({qs(u8"撤销 (off)"), qs(u8"重命名分类…"), qs(u8"删除分类…"),
                           qs(u8"上移 (off)"), qs(u8"下移 (off)"), qs(u8"添加分类…")}));
    closeMenus();
    closeMenus();

    for (QWidget* target : {static_cast<QWidget*>(control<QComboBox>("组合框1")),
                            static_cast<QWidget*>(control<QLabel>("标签5"))}) {
        QMenu* databases = rightClick(target);
        ASSERT_NE(databases, nullptr);
        EXPECT_EQ(texts(databases),
                  QStringList({qs(u8"撤销 (off)"), qs(u8"重命名数据库…"), qs(u8"删除数据库…"),
                               qs(u8"合并到数据库"), qs(u8"导入…"), qs(u8"导出…")}));
        EXPECT_EQ(texts(submenu(databases, qs(u8"合并到数据库"))), QStringList({qs(u8"库.ini")}));
        closeMenus();
    }
    EXPECT_EQ(dialogs.messages.size(), 0u);
}

// The form opens with the current name. Only the 所有分类 line and the category's own key change, and
// one backup is made. The tag list, the selection and the remark 到腰 follow the new name. Undo is
// labelled with the old name, restores the file byte for byte, and reselects 发型.
TEST_F(LibraryMenusTest, RenamingACategoryChangesTwoLinesAndUndoPutsTheFileBack) {
    pickEntry("组合框1", 1); // 库.ini
    const std::string before = library();
    dialogs.typeNext(std::vector<std::string>{gbk(u8"头发")});
    choose(rightClickEntry("列表框1", 0), {qs(u8"重命名分类…")});

    ASSERT_EQ(dialogs.forms.size(), 1u);
    EXPECT_EQ(dialogs.forms[0].fields[0].value, gbk(u8"发型")) << "the form starts at the name";
    std::string expected = before;
    // The expected file is built from the original bytes, so any other difference, such as a lost
    // comment or a changed line end, fails the comparison at 505.
    expected.replace(expected.find(gbk(u8"所有分类=发型")), gbk(u8"所有分类=发型").size(),
                     gbk(u8"所有分类=头发"));
    // Anchoring on the newline picks the key at the start of the tag line.
    expected.replace(expected.find(gbk(u8"\n发型=")), gbk(u8"\n发型=").size(), gbk(u8"\n头发="));
    EXPECT_EQ(library(), expected) << "comment, LF line ends and every other byte kept";
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"头发"), qs(u8"服装"), qs(u8"表情")}));
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"头发"));
    EXPECT_EQ(entries("列表框2"), QStringList({qs(u8"long hair，长发"), qs(u8"short hair，短发")}));
    EXPECT_EQ(control<QLineEdit>("编辑框3")->text(), qs(u8"到腰")) << "the remark follows";
    EXPECT_EQ(backupsOf(u8"库"), 1u);

    QMenu* menu = rightClickEntry("列表框1", 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().front()->text(), qs(u8"撤销：重命名分类 发型"));
    choose(menu, {qs(u8"撤销：重命名分类 发型")});
    EXPECT_EQ(library(), before);
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"发型"), qs(u8"服装"), qs(u8"表情")}));
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"发型")) << "the entry at the place the user was";
    EXPECT_EQ(dialogs.messages.size(), 0u);
}

// An existing category, a name with ；, a leading [ and an empty name each get their own message,
// and nothing is written. The empty name and the [ name share a message. A duplicate tag is
// refused too, and none of these refusals makes a backup. A cancelled form writes nothing and
// shows no message.
TEST_F(LibraryMenusTest, RefusedNamesAreExplainedAndNothingIsWritten) {
    struct Case {
        std::u8string name, message;
    };
    const Case cases[] = {
        {u8"服装", u8"已存在同名分类！"},
        {u8"a；b", u8"名称中不能有“；”！"},
        {u8"[x", u8"名称不能为空，不能以“[”或“;”开头，也不能含有“=”！"},
        {u8"", u8"名称不能为空，不能以“[”或“;”开头，也不能含有“=”！"},
    };
    pickEntry("组合框1", 1);
    const std::string before = library();
    for (const Case& c : cases) {
        dialogs.typeNext(std::vector<std::string>{gbk(c.name)});
        choose(rightClickEntry("列表框1", 0), {qs(u8"重命名分类…")});
        EXPECT_EQ(lastMessage(), gbk(c.message)) << gbk(c.name);
        EXPECT_EQ(library(), before) << gbk(c.name);
    }

    // A tag that exists in the category already.
    dialogs.typeNext(std::vector<std::string>{"short hair", gbk(u8"短发")});
    choose(rightClickEntry("列表框2", 0), {qs(u8"编辑tag…")});
    EXPECT_EQ(lastMessage(), gbk(u8"已存在相同tag！"));
    EXPECT_EQ(library(), before);
    EXPECT_EQ(backupsOf(u8"库"), 0u);

    // Cancelling the form writes nothing and says nothing.
    const std::size_t said = dialogs.messages.size();
    dialogs.typeNext(std::nullopt);
    choose(rightClickEntry("列表框1", 0), {qs(u8"重命名分类…")});
    EXPECT_EQ(dialogs.messages.size(), said);
    EXPECT_EQ(library(), before);
}

// The question names the category and counts its two tags. When it is cancelled, the file stays.
// The second attempt has no cancel scripted, and it deletes the category and selects the next one,
// 服装. Its tags are gone from the file, and undo restores every byte.
TEST_F(LibraryMenusTest, DeletingACategoryNamesItsTagsAndSelectsTheNextOne) {
    pickEntry("组合框1", 1);
    const std::string before = library();
    dialogs.answer(kAnswerCancel);
    choose(rightClickEntry("列表框1", 0), {qs(u8"删除分类…")});
    EXPECT_EQ(lastMessage(), gbk(u8"你确定要删除分类“发型”吗？其中的2个tag将一并删除。"));
    EXPECT_EQ(dialogs.messages.back().style, MessageStyle::OkCancel);
    EXPECT_EQ(library(), before);

    choose(rightClickEntry("列表框1", 0), {qs(u8"删除分类…")});
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"服装"), qs(u8"表情")}));
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"服装"));
    EXPECT_EQ(library().find(gbk(u8"long hair，长发；")), std::string::npos);

    choose(rightClickEntry("列表框1", 0), {qs(u8"撤销：删除分类 发型")});
    EXPECT_EQ(library(), before);
}

// Down on 发型 gives 服装,发型,表情 with 发型 still selected, and the tag list still shows its tags. Up on
// row 2 (表情) gives 服装,表情,发型. Undo takes the moves back newest first. Once both are undone, undo is
// off again.
TEST_F(LibraryMenusTest, MovingCategoriesUpAndDownKeepsThemSelected) {
    pickEntry("组合框1", 1);
    const std::string before = library();
    choose(rightClickEntry("列表框1", 0), {qs(u8"下移")});
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"服装"), qs(u8"发型"), qs(u8"表情")}));
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"发型"));
    EXPECT_EQ(entries("列表框2"), QStringList({qs(u8"long hair，长发"), qs(u8"short hair，短发")}));
    choose(rightClickEntry("列表框1", 2), {qs(u8"上移")});
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"服装"), qs(u8"表情"), qs(u8"发型")}));
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"表情"));

    // Two steps back, newest first.
    choose(rightClickEntry("列表框1", 0), {qs(u8"撤销：上移分类 表情")});
    choose(rightClickEntry("列表框1", 0), {qs(u8"撤销：下移分类 发型")});
    EXPECT_EQ(library(), before);
    EXPECT_EQ(texts(rightClickEntry("列表框1", 0)).front(), qs(u8"撤销 (off)"));
    closeMenus();
}

// The form opens with the tag's two parts. The new text replaces the old in the tag line and in
// the remark key, so the remark stays attached. The list, 标签8 and the remark box all show the
// renamed tag.
TEST_F(LibraryMenusTest, EditingATagRenamesItAndItsRemark) {
    pickEntry("组合框1", 1);
    clickEntry("列表框1", 0);
    dialogs.typeNext(std::vector<std::string>{"long hair", gbk(u8"长头发")});
    choose(rightClickEntry("列表框2", 0), {qs(u8"编辑tag…")});
    ASSERT_EQ(dialogs.forms.size(), 1u);
    EXPECT_EQ(dialogs.forms[0].fields[0].value, "long hair");
    EXPECT_EQ(dialogs.forms[0].fields[1].value, gbk(u8"长发"));
    EXPECT_NE(library().find(gbk(u8"发型=long hair，长头发；short hair，短发；")),
              std::string::npos);
    EXPECT_NE(library().find(gbk(u8"long hair，长头发=到腰")), std::string::npos);
    EXPECT_EQ(currentEntry("列表框2"), qs(u8"long hair，长头发"));
    EXPECT_EQ(labelText("标签8"), qs(u8"long hair，长头发"));
    EXPECT_EQ(control<QLineEdit>("编辑框3")->text(), qs(u8"到腰"));
}

// short hair leaves 发型 and is appended after 表情's existing tag. The selection follows it into 表情,
// and one backup is made.
TEST_F(LibraryMenusTest, MovingATagShowsItInItsNewCategory) {
    pickEntry("组合框1", 1);
    clickEntry("列表框1", 0);
    choose(rightClickEntry("列表框2", 1), {qs(u8"移动到分类"), qs(u8"表情")});
    EXPECT_NE(library().find(gbk(u8"发型=long hair，长发；\n")), std::string::npos);
    EXPECT_NE(library().find(gbk(u8"表情=smile，微笑；short hair，短发；\n")), std::string::npos);
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"表情"));
    EXPECT_EQ(currentEntry("列表框2"), qs(u8"short hair，短发"));
    EXPECT_EQ(backupsOf(u8"库"), 1u);
}

// The source file is untouched and not backed up. The target gets the tag appended to its
// category, and gets a remark section with CRLF ends like its own lines. The view switches to the
// target, with the tag and its remark shown.
TEST_F(LibraryMenusTest, CopyingATagToAnotherDatabaseWritesOnlyThatOne) {
    pickEntry("组合框1", 1);
    clickEntry("列表框1", 0);
    const std::string source = library();
    choose(rightClickEntry("列表框2", 0), {qs(u8"复制到数据库"), qs(u8"别的库.ini"), qs(u8"人物")});
    EXPECT_EQ(library(), source);
    EXPECT_EQ(bytesOf(u8"别的库.ini"),
              gbk(u8"[其他]\r\n所有分类=人物；\r\n[tag集]\r\n人物=solo，单人；long hair，长发；\r\n"
                  u8"[备注]\r\nlong hair，长发=到腰\r\n"));
    EXPECT_EQ(control<QComboBox>("组合框1")->currentText(), qs(u8"别的库.ini"));
    EXPECT_EQ(currentEntry("列表框2"), qs(u8"long hair，长发"));
    EXPECT_EQ(control<QLineEdit>("编辑框3")->text(), qs(u8"到腰"));
    EXPECT_EQ(backupsOf(u8"库"), 0u);
    EXPECT_EQ(backupsOf(u8"别的库"), 1u);
}

// The menu asks before deleting, and 按钮14 deletes the remaining tag. Two undos, latest first,
// restore both tags and the original bytes.
TEST_F(LibraryMenusTest, DeletingATagCanBeUndoneFromTheMenuAndTheButton) {
    pickEntry("组合框1", 1);
    clickEntry("列表框1", 0);
    const std::string before = library();
    choose(rightClickEntry("列表框2", 1), {qs(u8"删除")});
    EXPECT_EQ(lastMessage(), gbk(u8"你确定要删除此tag吗？"));
    EXPECT_EQ(entries("列表框2"), QStringList({qs(u8"long hair，长发")}));
    clickButton("按钮14");
    EXPECT_EQ(entries("列表框2"), QStringList());

    choose(rightClickEntry("列表框1", 0), {qs(u8"撤销：删除tag long hair，长发")});
    choose(rightClickEntry("列表框1", 0), {qs(u8"撤销：删除tag short hair，短发")});
    EXPECT_EQ(library(), before);
    EXPECT_EQ(entries("列表框2"), QStringList({qs(u8"long hair，长发"), qs(u8"short hair，短发")}));
}

// The file is changed by hand after the move. Undo must refuse with a message, leave the hand edit
// in place, and drop the step so that undo is off afterwards.
TEST_F(LibraryMenusTest, UndoRefusesWhenTheFileWasEditedByHandSince) {
    pickEntry("组合框1", 1);
    choose(rightClickEntry("列表框1", 0), {qs(u8"下移")});
    std::string handEdited = library() + gbk(u8"新备注=手写\n");
    writeFile(pathOf(u8"库.ini"), handEdited);

    choose(rightClickEntry("列表框1", 0), {qs(u8"撤销：下移分类 发型")});
    EXPECT_EQ(lastMessage(), gbk(u8"数据库文件在此后已被修改，无法撤销！"));
    EXPECT_EQ(library(), handEdited) << "the hand edit is never overwritten";
    EXPECT_EQ(texts(rightClickEntry("列表框1", 0)).front(), qs(u8"撤销 (off)"))
        << "a step that can never be undone safely is dropped";
    closeMenus();
}

// The remark typed after the rename is saved at once under the new tag name. Undoing the rename
// brings back the old tag name with the longer remark, so the file is the original with only the
// remark text extended.
TEST_F(LibraryMenusTest, ARemarkTypedAfterAnEditIsKeptWhenTheEditIsUndone) {
    pickEntry("组合框1", 1);
    clickEntry("列表框1", 0);
    const std::string before = library();
    dialogs.typeNext(std::vector<std::string>{"long hair", gbk(u8"长头发")});
    choose(rightClickEntry("列表框2", 0), {qs(u8"编辑tag…")});
    auto* remark = control<QLineEdit>("编辑框3");
    ASSERT_EQ(remark->text(), qs(u8"到腰"));
    remark->end(false);
    typeInto(remark, qs(u8"以下"));
    EXPECT_NE(library().find(gbk(u8"long hair，长头发=到腰以下")), std::string::npos);

    choose(rightClickEntry("列表框2", 0), {qs(u8"撤销：修改tag long hair，长发")});
    EXPECT_TRUE(dialogs.messages.empty()) << lastMessage();
    // The tag is back under its old name, and the remark typed for it with it.
    std::string expected = before;
    expected.replace(expected.find(gbk(u8"=到腰")), gbk(u8"=到腰").size(), gbk(u8"=到腰以下"));
    EXPECT_EQ(library(), expected);
    EXPECT_EQ(currentEntry("列表框2"), qs(u8"long hair，长发"));
    EXPECT_EQ(remark->text(), qs(u8"到腰以下"));
}

// The order in the file differs from the list shown. A move of 服装 is refused, and no backup is
// made. The list reloads in the file's order with 服装 still selected, at row 2 now. From there, a
// move works on the category by name and gets its own undo step.
TEST_F(LibraryMenusTest, MovingACategoryIsRefusedWhenTheFileHoldsAnotherThere) {
    pickEntry("组合框1", 1);
    clickEntry("列表框1", 1); // 服装
    // Another program reorders the categories after the list was shown.
    std::string changed = library();
    const std::string shown = gbk(u8"所有分类=发型；服装；表情；");
    changed.replace(changed.find(shown), shown.size(), gbk(u8"所有分类=表情；发型；服装；"));
    writeFile(pathOf(u8"库.ini"), changed);

    choose(rightClickEntry("列表框1", 1), {qs(u8"下移")});
    EXPECT_EQ(lastMessage(), gbk(u8"数据库文件在此后已被修改，请刷新后重试！"));
    EXPECT_EQ(library(), changed) << "no other category moves in its place";
    EXPECT_EQ(backupsOf(u8"库"), 0u);
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"表情"), qs(u8"发型"), qs(u8"服装")}))
        << "the list shows the file as it is now";
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"服装"));

    // From there the move goes by the name shown.
    choose(rightClickEntry("列表框1", 2), {qs(u8"上移")});
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"表情"), qs(u8"服装"), qs(u8"发型")}));
    EXPECT_EQ(texts(rightClickEntry("列表框1", 1)).front(), qs(u8"撤销：上移分类 服装"));
    closeMenus();
}

// Steps from both databases share one undo list. Undoing the tag deletion while 别的库 is shown
// switches back to 库.ini and selects the restored tag and its category. The next undo, from row 2
// of a category list that now belongs to 库.ini, switches to 别的库.ini and shows the category under
// its old name.
TEST_F(LibraryMenusTest, UndoShowsThePlaceOfTheStepItTookBack) {
    pickEntry("组合框1", 0); // 别的库.ini
    dialogs.typeNext(std::vector<std::string>{gbk(u8"角色")});
    choose(rightClickEntry("列表框1", 0), {qs(u8"重命名分类…")});
    pickEntry("组合框1", 1); // 库.ini
    clickEntry("列表框1", 0);
    choose(rightClickEntry("列表框2", 1), {qs(u8"删除")}); // short hair，短发
    clickEntry("列表框1", 2);

    // The deleted tag comes back and is shown selected, remark and all.
    pickEntry("组合框1", 0);
    choose(rightClickEntry("列表框1", 0), {qs(u8"撤销：删除tag short hair，短发")});
    EXPECT_EQ(control<QComboBox>("组合框1")->currentText(), qs(u8"库.ini"));
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"发型"));
    EXPECT_EQ(currentEntry("列表框2"), qs(u8"short hair，短发"));
    EXPECT_EQ(labelText("标签8"), qs(u8"short hair，短发"));

    // A step in the other database: that database and the category come back into view.
    choose(rightClickEntry("列表框1", 2), {qs(u8"撤销：重命名分类 人物")});
    EXPECT_EQ(control<QComboBox>("组合框1")->currentText(), qs(u8"别的库.ini"));
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"人物")}));
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"人物"));
    EXPECT_EQ(entries("列表框2"), QStringList({qs(u8"solo，单人")}));
    EXPECT_EQ(dialogs.messages.size(), 1u) << "only the deletion's question";
}

// The dialog opened by 按钮2 is modal, so its answers are scheduled first. The zero-delay timer runs
// once the dialog's own event loop is running. It types skirt and presses the dialog's 按钮1. The
// ASSERT inside returns only from the lambda. One undo removes the whole batch.
TEST_F(LibraryMenusTest, BatchCommitsAreUndoneToo) {
    pickEntry("组合框1", 1);
    clickEntry("列表框1", 1); // 服装
    const std::string before = library();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        typeText(dialog->findChild<QWidget*>(QStringLiteral("编辑框1")), "skirt");
        QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("按钮1")), Qt::LeftButton);
    });
    clickButton("按钮2");
    EXPECT_EQ(entries("列表框2"), QStringList({qs(u8"dress，连衣裙"), "skirt"}));
    choose(rightClickEntry("列表框1", 1), {qs(u8"撤销：添加tag 服装")});
    EXPECT_EQ(library(), before);
}

// A rename moves the file with unchanged bytes. The name of another database, or a name with a
// slash, gets a message and changes nothing. A merge copies the categories after the target's own
// and keeps the source. A confirmed delete removes the file and leaves two backups. Three undos,
// newest first, bring back the merged file, then the two separate files under their first names.
TEST_F(LibraryMenusTest, DatabasesAreRenamedMergedAndDeletedIntoTheBackupFolder) {
    pickEntry("组合框1", 1);
    const std::string content = library();
    dialogs.typeNext(std::vector<std::string>{gbk(u8"主库")});
    choose(rightClick(control<QComboBox>("组合框1")), {qs(u8"重命名数据库…")});
    EXPECT_EQ(dialogs.forms.back().fields[0].value, gbk(u8"库"));
    EXPECT_FALSE(fs::exists(pathOf(u8"库.ini")));
    EXPECT_EQ(bytesOf(u8"主库.ini"), content);
    EXPECT_EQ(control<QComboBox>("组合框1")->currentText(), qs(u8"主库.ini"));

    // A name of another database, and one that cannot be a file name.
    for (const auto* name : {u8"别的库", u8"a/b"}) {
        dialogs.typeNext(std::vector<std::string>{gbk(name)});
        choose(rightClick(control<QLabel>("标签5")), {qs(u8"重命名数据库…")});
        EXPECT_FALSE(lastMessage().empty());
        EXPECT_EQ(bytesOf(u8"主库.ini"), content);
    }

    choose(rightClick(control<QComboBox>("组合框1")), {qs(u8"合并到数据库"), qs(u8"别的库.ini")});
    EXPECT_EQ(control<QComboBox>("组合框1")->currentText(), qs(u8"别的库.ini"));
    EXPECT_EQ(entries("列表框1"),
              QStringList({qs(u8"人物"), qs(u8"发型"), qs(u8"服装"), qs(u8"表情")}));
    EXPECT_EQ(bytesOf(u8"主库.ini"), content) << "the source stays";

    const std::string merged = bytesOf(u8"别的库.ini");
    choose(rightClick(control<QComboBox>("组合框1")), {qs(u8"删除数据库…")});
    EXPECT_EQ(dialogs.messages.back().style, MessageStyle::OkCancel);
    EXPECT_FALSE(fs::exists(pathOf(u8"别的库.ini")));
    EXPECT_EQ(control<QComboBox>("组合框1")->count(), 1);
    EXPECT_EQ(backupsOf(u8"别的库"), 2u) << "the merge's backup and the deleted file";

    // Three steps back: the deletion, the merge, the rename.
    choose(rightClick(control<QComboBox>("组合框1")), {qs(u8"撤销：删除数据库 别的库.ini")});
    EXPECT_EQ(bytesOf(u8"别的库.ini"), merged);
    choose(rightClick(control<QComboBox>("组合框1")),
           {qs(u8"撤销：合并数据库 主库.ini -> 别的库.ini")});
    choose(rightClick(control<QComboBox>("组合框1")), {qs(u8"撤销：重命名数据库 库.ini")});
    EXPECT_EQ(library(), content);
    EXPECT_FALSE(fs::exists(pathOf(u8"主库.ini")));
    EXPECT_EQ(control<QComboBox>("组合框1")->count(), 2);
}

// Down selects 服装, and the menu key must open the menu at that entry's height. Choosing 上移 moves
// it first. Esc closes only the menu and leaves the window open.
TEST_F(LibraryMenusTest, TheKeyboardOpensTheMenuAtTheSelectedEntry) {
    pickEntry("组合框1", 1);
    ListBox* categories = list("列表框1");
    categories->setFocus();
    QTest::keyClick(categories, Qt::Key_Down); // 服装
    QMenu* menu = pressMenuKey(categories);
    ASSERT_NE(menu, nullptr);
    const QRect entry = categories->entryRect(1);
    // The height tells the entry; the screen may push the menu sideways.
    EXPECT_EQ(menu->pos().y(), categories->viewport()->mapToGlobal(entry.center()).y())
        << "opened at the entry, not at the mouse";
    choose(menu, {qs(u8"上移")});
    EXPECT_EQ(entries("列表框1"), QStringList({qs(u8"服装"), qs(u8"发型"), qs(u8"表情")}));

    // Esc closes the menu, not the window.
    ASSERT_NE(pressMenuKey(categories), nullptr);
    QTest::keyClick(openMenu(), Qt::Key_Escape);
    EXPECT_EQ(openMenu(), nullptr);
    EXPECT_TRUE(window->isVisible());
}

// A single category with 20000 tags on one line. The test checks that a rename still changes only
// two places and that all 20000 tags stay listed under the new name.
TEST_F(LibraryMenusTest, RenamingACategoryOfTwentyThousandTags) {
    std::u8string big = u8"[其他]\r\n所有分类=大；\r\n[tag集]\r\n大=";
    for (int i = 0; i < 20000; ++i) {
        const std::string n = std::to_string(i);
        big += u8"tag" + std::u8string(n.begin(), n.end()) + u8"，标签；";
    }
    big += u8"\r\n";
    putText(u8"大库.ini", big);
    // After 按钮11, the box lists three databases, and index 1 must be 大库.ini, as the ASSERT at 827
    // checks.
    clickButton("按钮11");
    pickEntry("组合框1", 1); // 别的库, 大库, 库
    ASSERT_EQ(control<QComboBox>("组合框1")->currentText(), qs(u8"大库.ini"));
    const std::string before = bytesOf(u8"大库.ini");

    dialogs.typeNext(std::vector<std::string>{gbk(u8"很大")});
    choose(rightClickEntry("列表框1", 0), {qs(u8"重命名分类…")});
    std::string expected = before;
    expected.replace(expected.find(gbk(u8"所有分类=大")), gbk(u8"所有分类=大").size(),
                     gbk(u8"所有分类=很大"));
    expected.replace(expected.find(gbk(u8"\n大=")), gbk(u8"\n大=").size(), gbk(u8"\n很大="));
    EXPECT_EQ(bytesOf(u8"大库.ini"), expected);
    EXPECT_EQ(list("列表框2")->count(), 20000);
    EXPECT_EQ(currentEntry("列表框1"), qs(u8"很大"));
}

} // namespace
} // namespace dedidore::test
