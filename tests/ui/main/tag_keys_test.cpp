// Tags go where the hands expect: Enter on a tag composes it as a
// double-click does, a tag or a picture dragged into the tag set lands at the
// drop point, copies say so, and long move and copy menus become a chooser.
// QDrag cannot run headless, so a drop is the events the box would get, with
// what the list's own drag would carry.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "main/main_window_fixture.h"

namespace dedidore::test {
namespace {

// An 8 by 8 blue PNG. It carries a "parameters" text entry only when the text is non-empty, so the
// plain picture holds no prompt at all. The explicit byte count matters because PNG data contains
// zero bytes.
std::string pngWithParameters(const QString& parameters) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    if (!parameters.isEmpty()) {
        image.setText(QStringLiteral("parameters"), parameters);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// SetUp places two pictures in 参考图 whose names begin with the tag long hair. One is plain. The
// other holds a prompt line, then a Negative prompt line and a settings line.
class TagKeysTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        putFile(pathOf(u8"参考图") + "/long hair plain.png", pngWithParameters({}));
        putFile(pathOf(u8"参考图") + "/long hair z.png",
                pngWithParameters(QStringLiteral("1girl, long hair, smile\n"
                                                 "Negative prompt: lowres\n"
                                                 "Steps: 20, Sampler: Euler a, Seed: 1")));
    }

    // A database whose category 发型 holds the tags and which has further
    // categories named 分类1 to 分类<extra>.
    void writeLibrary(int extra) {
        // With extra 2, the names become 发型；分类1；分类2； and two lines 分类1=x，叉； and 分类2=x，叉； follow.
        // 发型 stays first, so it is category row 0. The digits are copied byte by byte, which holds
        // because they are ASCII.
        std::u8string names = u8"发型；";
        std::u8string lines;
        for (int i = 1; i <= extra; ++i) {
            const std::string number = std::to_string(i);
            const std::u8string name8 = u8"分类" + std::u8string(number.begin(), number.end());
            names += name8 + u8"；";
            lines += name8 + u8"=x，叉；\r\n";
        }
        putText(u8"库.ini", u8"[其他]\r\n所有分类=" + names + u8"\r\n[tag集]\r\n" +
                                u8"发型=long hair，长发；hair，头发；\r\n" + lines);
    }

    QPlainTextEdit* box() const { return control<QPlainTextEdit>("编辑框1"); }
    QString tagSet() const { return box()->toPlainText(); }

    // The events a drop of data at the cursor place of the box makes.
    void dropAt(QMimeData* data, int place) {
        // Taking ownership first means the mime data is deleted even when an ASSERT below returns
        // early. It also covers the dragDataOf result.
        std::unique_ptr<QMimeData> owned(data);
        ASSERT_NE(data, nullptr);
        QWidget* viewport = box()->viewport();
        QTextCursor cursor = box()->textCursor();
        cursor.setPosition(place);
        // The drop point is the centre of the cursor rectangle at the given text position. Enter
        // and move must each be accepted, as a real drag needs, before the drop is sent.
        const QPointF at = box()->cursorRect(cursor).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        ASSERT_TRUE(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    // Null when no popup is open or the popup is not a QMenu.
    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    QMenu* rightClickTag(int row) {
        ListBox* tags = list("列表框2");
        // The right click selects the row. The context menu request is then sent explicitly at the
        // same point, and whatever popup it opened is returned, or null.
        const QPoint pos = tags->entryRect(row).center();
        QTest::mouseClick(tags->viewport(), Qt::RightButton, {}, pos);
        QContextMenuEvent request(QContextMenuEvent::Mouse, pos,
                                  tags->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(tags->viewport(), &request);
        return openMenu();
    }

    // Matches the whole text, so 移动到分类 and 移动到分类… are told apart.
    static QAction* entryOf(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
};

TEST_F(TagKeysTest, EnterAndTheKeypadsEnterComposeAsADoubleClickDoes) {
    writeLibrary(0);
    start();
    clickEntry("列表框1", 0);
    ListBox* tags = list("列表框2");
    // The row is looked up by its text, so the test does not depend on the tag list's order.
    const int row = static_cast<int>(entries("列表框2").indexOf(qs(u8"long hair，长发")));
    ASSERT_GE(row, 0);
    clickEntry("列表框2", row);
    QTest::keyClick(tags, Qt::Key_Return);
    // Composing writes the tag with a comma. Composing it again wraps it in one more pair of
    // brackets, so keypad Enter gives (long hair) and the double-click gives ((long hair)).
    EXPECT_EQ(tagSet(), "long hair,");
    QTest::keyClick(tags, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(tagSet(), "(long hair),");
    // Shift+Enter is no composition.
    QTest::keyClick(tags, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(tagSet(), "(long hair),");
    // The same as a double-click of the same tag gives.
    doubleClickEntry("列表框2", row);
    EXPECT_EQ(tagSet(), "((long hair)),");
}

TEST_F(TagKeysTest, ADraggedTagIsPlacedAtTheDropPointAsOneUndoStep) {
    writeLibrary(0);
    start();
    clickEntry("列表框1", 0);
    // setPlainText clears Qt's undo history, so the two Ctrl+Z below can only undo the two drops.
    box()->setPlainText("a,b,");
    const int row = static_cast<int>(entries("列表框2").indexOf(qs(u8"hair，头发")));
    ASSERT_GE(row, 0);
    dropAt(list("列表框2")->dragDataOf(row), 2);
    // Position 2 lies between "a," and "b,", so the tag and its comma go in there.
    EXPECT_EQ(tagSet(), "a,hair,b,");
    // Placed, not wrapped in brackets, when it is there already.
    dropAt(list("列表框2")->dragDataOf(row), 0);
    EXPECT_EQ(tagSet(), "hair,a,hair,b,");
    box()->setFocus();
    QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(tagSet(), "a,hair,b,");
    // Each drop is undone by a single Ctrl+Z: the first removes the second drop, the next the
    // first.
    QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(tagSet(), "a,b,");
}

TEST_F(TagKeysTest, TextFromOtherProgramsIsDroppedAsBefore) {
    writeLibrary(0);
    start();
    box()->setPlainText("a,");
    auto* plain = new QMimeData;
    plain->setText("x");
    dropAt(plain, 2);
    // Foreign text is inserted raw at position 2, with no comma added, unlike a tag.
    EXPECT_EQ(tagSet(), "a,x");
}

TEST_F(TagKeysTest, ADroppedPictureAddsThePromptInsideItElseItsNamesPrompt) {
    writeLibrary(0);
    start();
    clickEntry("列表框1", 0);
    // Choosing long hair lists both pictures in 列表框3; they are looked up by name, not by row.
    clickEntry("列表框2", static_cast<int>(entries("列表框2").indexOf(qs(u8"long hair，长发"))));
    const QStringList pictures = entries("列表框3");
    const int plain = static_cast<int>(pictures.indexOf(QStringLiteral("long hair plain.png")));
    const int carrying = static_cast<int>(pictures.indexOf(QStringLiteral("long hair z.png")));
    ASSERT_GE(plain, 0);
    ASSERT_GE(carrying, 0);
    box()->setPlainText("a");
    dropAt(list("列表框3")->dragDataOf(plain), 1);
    // A comma is put between "a" and the inserted text. The plain picture gives its file name
    // without the extension.
    EXPECT_EQ(tagSet(), "a,long hair plain,");
    dropAt(list("列表框3")->dragDataOf(carrying), 2);
    // Only the prompt line of the picture is inserted, and a comma is added. The negative prompt
    // and the settings line are left out.
    EXPECT_EQ(tagSet(), "a,1girl, long hair, smile,long hair plain,");
}

TEST_F(TagKeysTest, CopyingSaysSoNearTheButton) {
    writeLibrary(0);
    start();
    box()->setPlainText("a,");
    clickButton("按钮3");
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), qs(u8"已复制"));
    // Copying leaves the tag set unchanged.
    EXPECT_EQ(tagSet(), "a,");

    // The tag set's own menu: Qt's copy entry says so as well.
    QToolTip::hideText();
    box()->selectAll();
    const QPoint at = box()->viewport()->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, box()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(box()->viewport(), &request);
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // Qt's standard text menu gives its copy action the object name edit-copy. Down is pressed at
    // most 20 times, so a menu that never reaches it fails instead of looping forever.
    QAction* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"));
    ASSERT_NE(copy, nullptr);
    for (int i = 0; i < 20 && menu->activeAction() != copy; ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
    }
    ASSERT_EQ(menu->activeAction(), copy);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), qs(u8"已复制"));
}

// 发型 plus extra categories, minus the current one, gives the move targets. With extra 20 there are
// 20 targets and a submenu of 20 actions. With extra 21 there are 21 targets, and the entry
// becomes 移动到分类… with a chooser. The window from the previous run is dropped before the file is
// rewritten.
TEST_F(TagKeysTest, MoreThanTwentyCategoriesAreChosenInAChooser) {
    for (const int extra : {20, 21}) {
        SCOPED_TRACE(extra);
        window.reset();
        writeLibrary(extra);
        start();
        clickEntry("列表框1", 0);
        clickEntry("列表框2", 0);
        QMenu* menu = rightClickTag(0);
        ASSERT_NE(menu, nullptr);
        if (extra == 20) {
            QAction* moveTo = entryOf(menu, qs(u8"移动到分类"));
            ASSERT_NE(moveTo, nullptr);
            ASSERT_NE(moveTo->menu(), nullptr);
            EXPECT_EQ(moveTo->menu()->actions().size(), 20);
            menu->close();
            continue;
        }
        EXPECT_EQ(entryOf(menu, qs(u8"移动到分类")), nullptr);
        QAction* moveTo = entryOf(menu, qs(u8"移动到分类…"));
        ASSERT_NE(moveTo, nullptr);
        // Row 0 is hair，头发, not long hair, so this is the tag being moved.
        ASSERT_EQ(currentEntry("列表框2"), qs(u8"hair，头发"));
        // The answer is queued before trigger, because the chooser is asked during the trigger
        // call.
        dialogs.chooseEntryNext(gbk(u8"分类21"));
        moveTo->trigger();
        menu->close();
        ASSERT_EQ(dialogs.entryQuestions.size(), 1u);
        EXPECT_EQ(dialogs.entryQuestions[0].entries.size(), 21u);
        EXPECT_EQ(currentEntry("列表框1"), qs(u8"分类21"));
        EXPECT_TRUE(entries("列表框2").contains(qs(u8"hair，头发")));
        // The moved tag is appended after the category's existing x，叉 entry in the file.
        EXPECT_NE(bytesOf(u8"库.ini").find(gbk(u8"分类21=x，叉；hair，头发；")), std::string::npos);
    }
}

// 库.ini and 库01 to 库21 make 22 databases, so copying offers 21 others, one more than the limit of
// 20. That switches the menu to the chooser. The database is chosen first, then one of its
// categories.
TEST_F(TagKeysTest, MoreThanTwentyDatabasesAreChosenInAChooserAndThenTheCategory) {
    writeLibrary(0);
    for (int i = 1; i <= 21; ++i) {
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        putFile(pathOf(u8"库") + number + ".ini",
                gbk(u8"[其他]\r\n所有分类=人物；服装；\r\n[tag集]\r\n人物=solo，单人；\r\n"));
    }
    start();
    // Picked by name because 库.ini is not known to be the first listed.
    pickEntry("组合框1", static_cast<int>(control<QComboBox>("组合框1")->findText(qs(u8"库.ini"))));
    clickEntry("列表框1", 0);
    clickEntry("列表框2", 0);
    ASSERT_EQ(currentEntry("列表框2"), qs(u8"hair，头发"));
    QMenu* menu = rightClickTag(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entryOf(menu, qs(u8"复制到数据库")), nullptr);
    QAction* copyTo = entryOf(menu, qs(u8"复制到数据库…"));
    ASSERT_NE(copyTo, nullptr);
    dialogs.chooseEntryNext(gbk(u8"库21.ini"));
    dialogs.chooseEntryNext(gbk(u8"服装"));
    copyTo->trigger();
    menu->close();
    ASSERT_EQ(dialogs.entryQuestions.size(), 2u);
    EXPECT_EQ(dialogs.entryQuestions[0].entries.size(), 21u) << "the current one is left out";
    EXPECT_EQ(dialogs.entryQuestions[1].entries, TextArray({gbk(u8"人物"), gbk(u8"服装")}));
    EXPECT_NE(bytesOf(u8"库21.ini").find(gbk(u8"服装=hair，头发；")), std::string::npos);
    // Only the chosen database changes; a neighbour of it stays without the tag.
    EXPECT_EQ(bytesOf(u8"库20.ini").find("hair"), std::string::npos);
}

TEST_F(TagKeysTest, TheCopyEntriesOfThePictureMenuSaySoToo) {
    writeLibrary(0);
    start();
    clickEntry("列表框1", 0);
    clickEntry("列表框2", static_cast<int>(entries("列表框2").indexOf(qs(u8"long hair，长发"))));
    // long hair z.png is the picture holding a prompt, so the copy entry must be enabled.
    clickEntry("列表框3",
               static_cast<int>(entries("列表框3").indexOf(QStringLiteral("long hair z.png"))));
    QToolTip::hideText();
    auto* picture = control<QWidget>("图片框1");
    const QPoint at = picture->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, picture->mapToGlobal(at));
    QApplication::sendEvent(picture, &request);
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QAction* copy = entryOf(menu, qs(u8"复制图中提示词"));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->isEnabled());
    // Chosen as a user does: the menu closes, then the entry acts.
    for (int i = 0; i < 10 && menu->activeAction() != copy; ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
    }
    ASSERT_EQ(menu->activeAction(), copy);
    QTest::keyClick(menu, Qt::Key_Return);
    // No popup remains open once the entry has acted.
    EXPECT_EQ(openMenu(), nullptr);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), qs(u8"已复制"));
}

} // namespace
} // namespace dedidore::test
