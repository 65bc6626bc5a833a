// The history and favourites as the main window keeps them: what is recorded
// when, Ctrl+H and Ctrl+B from any control, putting an entry in place as one
// undo step, removing and bringing back, favourites kept, renamed, moved,
// deleted, exported and imported; the file itself checked through a second
// connection, as another running copy would see it.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include "history/history_store.h"
#include "main/main_window_fixture.h"
#include "text/files.h"
#include "ui/main/history_panel.h"
#include "ui/widgets/qt_text.h"

namespace dedidore::test {
namespace {

// Copies the UTF-8 bytes of the view into a std::string unchanged. The export check at 278
// searches the file for these bytes, and the import file at 282 is written from them.
std::string u8str(std::u8string_view text) {
    return {text.begin(), text.end()};
}

// The smallest library the window accepts here: two categories under 所有分类 and their tags, with
// CRLF line ends. SetUp writes it as 库.ini so that the filter test has tags to match.
constexpr std::u8string_view kLibrary = u8"[其他]\r\n所有分类=发型；人物；\r\n[tag集]\r\n"
                                        u8"发型=long hair，长发；short hair，短发；\r\n"
                                        u8"人物=1girl，一个女孩；\r\n";

// Unlike the library menu tests, SetUp here does not start the window. Each test calls start()
// itself, so it can first seed the history file or damage it while no window has it open.
class HistoryWindowTest : public MainWindowTest {
protected:
    // Only the reference folder and the library are made here; the history file is left to each
    // test.
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        putText(u8"库.ini", kLibrary);
    }

    // The file as another copy of the program reads it.
    std::unique_ptr<HistoryStore> store() const { return HistoryStore::open(dir.path()); }
    // Each call opens a new store and reads at most 100 entries. It therefore sees only what the
    // window has already written to the file. The tests expect newest first (see 115).
    TextArray historyTexts() const {
        TextArray texts;
        for (const HistoryEntry& entry : store()->history(0, 100)) {
            texts.push_back(entry.text);
        }
        return texts;
    }

    QPlainTextEdit* box() const { return control<QPlainTextEdit>("编辑框1"); }
    HistoryPanel* panel() const { return control<HistoryPanel>("historyPanel"); }
    QLineEdit* filter() const { return control<QLineEdit>("historyFilter"); }
    QListView* rows() const { return control<QListView>("historyList"); }
    // A favourite is shown by its name, and a plain history entry by its text. For example, the
    // favourite at 226 shows as "masterpiece, 1girl, long hair" rather than its four-tag text.
    QStringList shown() const {
        QStringList texts;
        for (const HistoryRow& row : panel()->rows()) {
            texts << toQt(row.name.empty() ? row.text : row.name);
        }
        return texts;
    }

    // Replaces the whole text in one call, unlike typeInto. The first test relies on typing never
    // making an entry.
    void setTagSet(std::u8string_view text) { box()->setPlainText(qs(text)); }

    // Focus is set first, so the key goes through the chosen control. The Ctrl+H loop relies on
    // this to prove the shortcut works from each of the three.
    void press(QWidget* from, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        from->setFocus();
        QTest::keyClick(from, key, modifiers);
    }

    // The entry's menu, opened by a right click on its row.
    QMenu* menuOf(int row) const {
        QWidget* viewport = rows()->viewport();
        const QPoint at = rows()->visualRect(rows()->model()->index(row, 0)).center();
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &request);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Matches by prefix, so 重命名 still finds an entry with more text after it. The menu is closed
    // before the action runs, so no popup is active when the action asks its question. If nothing
    // matches, the failure is recorded and the test goes on.
    static void choose(QMenu* menu, const QString& text) {
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(text)) {
                menu->close();
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
};

// The first copy makes one entry and the second raises its use count to 2, without adding a second
// entry. A cancelled 清空 records nothing, so "kept when not emptied" is absent at 115. Closing
// records the text left in the box. Texts with Chinese are stored as GBK, hence gbk() at 101 and
// 115.
TEST_F(HistoryWindowTest, RecordsTheTagSetWhenCopiedEmptiedReplacedOrLeftAtClosing) {
    start();
    // Typing is no entry: undo covers it.
    typeInto(box(), QStringLiteral("typed, "));
    EXPECT_TRUE(historyTexts().empty());

    setTagSet(u8"1girl, 长发");
    clickButton("按钮3"); // 复制
    clickButton("按钮3"); // the same again: one entry, two uses
    const auto copied = store()->history(0, 10);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].text, gbk(u8"1girl, 长发"));
    EXPECT_EQ(copied[0].uses, 2);

    setTagSet(u8"kept when not emptied");
    // The scripted answer to the next question is used by the 清空 that follows.
    dialogs.answer(kAnswerCancel);
    clickButton("按钮4"); // 清空, cancelled
    setTagSet(u8"emptied");
    dialogs.answer(kAnswerOk);
    clickButton("按钮4");
    EXPECT_TRUE(box()->toPlainText().isEmpty());

    // The box is already empty here. The list at 115 has no empty text, and it has no second
    // "emptied" entry.
    clickButton("按钮4"); // an empty tag set is never an entry
    setTagSet(u8"left at closing");
    window->close();
    EXPECT_EQ(historyTexts(), (TextArray{"left at closing", "emptied", gbk(u8"1girl, 长发")}));
}

// Two entries are seeded, with the later stamp expected on top. For each control, Ctrl+H must open
// the panel with the filter focused, and Esc must close only the panel. Down then Return puts the
// second row in place. The replaced text is recorded as newest, and a single Ctrl+Z brings it
// back.
TEST_F(HistoryWindowTest, CtrlHFromAnyControlAndEnterPutsTheEntryInPlaceAsOneUndoStep) {
    {
        // The seeding store is destroyed at the end of this block, before start().
        const auto seeded = store();
        seeded->record("older, smile", 1000);
        seeded->record("newest, long hair", 2000);
    }
    start();
    setTagSet(u8"being composed");
    for (QWidget* from :
         std::initializer_list<QWidget*>{list("列表框2"), control<QLineEdit>("编辑框3"), box()}) {
        press(from, Qt::Key_H, Qt::ControlModifier);
        ASSERT_TRUE(panel()->isVisible());
        EXPECT_TRUE(filter()->hasFocus());
        EXPECT_EQ(shown(), (QStringList{"newest, long hair", "older, smile"}));
        press(filter(), Qt::Key_Escape); // the panel only
        EXPECT_FALSE(panel()->isVisible());
        EXPECT_TRUE(window->isVisible());
    }

    press(box(), Qt::Key_H, Qt::ControlModifier);
    // The key goes to the filter, yet it moves the row selection from the first row to "older,
    // smile".
    QTest::keyClick(filter(), Qt::Key_Down);
    QTest::keyClick(filter(), Qt::Key_Return);
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(box()->toPlainText(), "older, smile");
    // The replaced tag set went into the history, newest.
    EXPECT_EQ(historyTexts().front(), "being composed");
    press(box(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box()->toPlainText(), "being composed");
}

// After Down, the selected row is "second". The first Shift+Delete removes it. The same row index
// then holds "first", so the second press removes that. The file holds only "third" right away,
// which shows that removals are written at once. Each Ctrl+Z brings one back, latest removal
// first.
TEST_F(HistoryWindowTest, ShiftDeleteRemovesAndCtrlZBringsBackWhileThePanelIsOpen) {
    {
        const auto seeded = store();
        seeded->record("first", 1000);
        seeded->record("second", 2000);
        seeded->record("third", 3000);
    }
    start();
    press(box(), Qt::Key_H, Qt::ControlModifier);
    QTest::keyClick(filter(), Qt::Key_Down);
    QTest::keyClick(filter(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(shown(), (QStringList{"third", "first"}));
    QTest::keyClick(filter(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(historyTexts(), (TextArray{"third"}));
    QTest::keyClick(filter(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), (QStringList{"third", "first"}));
    QTest::keyClick(filter(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(historyTexts(), (TextArray{"third", "second", "first"}));

    // Once the panel is closed, a removal is for good.
    QTest::keyClick(filter(), Qt::Key_Delete, Qt::ShiftModifier);
    QTest::keyClick(filter(), Qt::Key_Escape);
    press(box(), Qt::Key_H, Qt::ControlModifier);
    QTest::keyClick(filter(), Qt::Key_Z, Qt::ControlModifier);
    // One entry is removed before Esc, and three were there before. The Ctrl+Z after reopening
    // brings nothing back, so two remain.
    EXPECT_EQ(historyTexts().size(), 2u);
}

// "LONG HAIR" finds "Long_Hair" regardless of case, and a space matches the underscore. 长发 finds
// the Chinese entry by its text and the English one by its tag, with the later stamp first.
// "changfa" finds only the English entry.
TEST_F(HistoryWindowTest, TheFilterFindsTextsAndTheTagsOfAChineseName) {
    {
        const auto seeded = store();
        seeded->record("1girl, Long_Hair, smile", 1000);
        seeded->record("short hair", 2000);
        seeded->record(gbk(u8"长发, 手写"), 3000);
    }
    start();
    // The catalog is made after the first paint; the search panel says when.
    press(box(), Qt::Key_F, Qt::ControlModifier);
    // Waits until the count label no longer starts with 正在, which is the sign that the catalog is
    // ready.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !control<QLabel>("searchCount")->text().startsWith(qs(u8"正在")); }));
    press(box(), Qt::Key_H, Qt::ControlModifier);
    // Opening the history panel hides the search panel.
    EXPECT_FALSE(control<QWidget>("searchPanel")->isVisible());

    QTest::keyClicks(filter(), QStringLiteral("LONG HAIR"));
    // The texts are read on another thread the first time; the rows come after.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !shown().isEmpty(); }));
    EXPECT_EQ(shown(), (QStringList{"1girl, Long_Hair, smile"}));
    filter()->clear();
    filter()->insert(qs(u8"长发"));
    EXPECT_EQ(shown(), (QStringList{qs(u8"长发, 手写"), "1girl, Long_Hair, smile"}));
    filter()->clear();
    QTest::keyClicks(filter(), QStringLiteral("changfa"));
    EXPECT_EQ(shown(), (QStringList{"1girl, Long_Hair, smile"}));
}

// With the name left blank, the favourite is named by its first three tags: "masterpiece, 1girl,
// long hair" out of four. The second question lists the group kept before and presets it, even
// though that question is then cancelled. Ctrl+B opens on the favourites tab, and Return with no
// row moved puts the first favourite in place.
TEST_F(HistoryWindowTest, CtrlDKeepsAFavouriteNamedByItsFirstTagsInAGroup) {
    start();
    setTagSet(u8"masterpiece, 1girl, long hair, smile");
    dialogs.keepFavouriteNext(FavouriteAnswer{"", gbk(u8"人像")}); // the name left blank
    press(box(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(dialogs.favouriteQuestions.size(), 1u);
    EXPECT_EQ(dialogs.favouriteQuestions[0].name, "masterpiece, 1girl, long hair");

    setTagSet(u8"cat");
    dialogs.keepFavouriteNext(std::nullopt); // cancelled: nothing kept
    press(box(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(dialogs.favouriteQuestions.back().groups, (TextArray{gbk(u8"人像")}));
    EXPECT_EQ(dialogs.favouriteQuestions.back().group, gbk(u8"人像")); // the last one chosen

    const auto kept = store()->favourites();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "masterpiece, 1girl, long hair");
    EXPECT_EQ(kept[0].group, gbk(u8"人像"));
    EXPECT_EQ(kept[0].text, "masterpiece, 1girl, long hair, smile");

    // Ctrl+B opens the favourites; Enter puts one in place.
    setTagSet(u8"");
    press(list("列表框1"), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(panel()->tab(), HistoryPanel::Tab::Favourites);
    EXPECT_EQ(shown(), (QStringList{"masterpiece, 1girl, long hair"}));
    QTest::keyClick(filter(), Qt::Key_Return);
    EXPECT_EQ(box()->toPlainText(), "masterpiece, 1girl, long hair, smile");
    // Ctrl+Tab goes to the history and back.
    press(box(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(filter(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(panel()->tab(), HistoryPanel::Tab::History);
}

// The rename takes its text from the scripted form. The move question must ask for the group
// first. A cancelled delete changes nothing. Shift+Delete leaves a favourite alone, and only a
// confirmed 删除 removes it from the file and the panel.
TEST_F(HistoryWindowTest, FavouritesAreRenamedMovedAndDeletedOnlyWhenTheUserSaysSo) {
    {
        const auto seeded = store();
        seeded->addFavourite("portrait", "", "1girl, smile", 1000);
    }
    start();
    press(box(), Qt::Key_B, Qt::ControlModifier);
    dialogs.typeNext(std::vector<std::string>{"portrait, kept"});
    choose(menuOf(0), qs(u8"重命名"));
    dialogs.keepFavouriteNext(FavouriteAnswer{"portrait, kept", gbk(u8"人像")});
    choose(menuOf(0), qs(u8"移动到分组"));
    EXPECT_TRUE(dialogs.favouriteQuestions.back().groupFirst);

    dialogs.answer(kAnswerCancel);
    choose(menuOf(0), qs(u8"删除"));
    EXPECT_EQ(dialogs.messages.back().style, MessageStyle::OkCancel);
    auto kept = store()->favourites();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "portrait, kept");
    EXPECT_EQ(kept[0].group, gbk(u8"人像"));

    // Shift+Delete removes history entries, never a favourite.
    QTest::keyClick(filter(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(store()->favourites().size(), 1u);
    dialogs.answer(kAnswerOk);
    choose(menuOf(0), qs(u8"删除"));
    EXPECT_TRUE(store()->favourites().empty());
    EXPECT_TRUE(shown().isEmpty());
}

// The store is seeded with GBK, yet the export must hold the marker key and UTF-8 text. The
// imported file repeats the seeded favourite and adds one more, so the count goes from 1 to 2, not
// 3. A truncated file gives exactly one message and leaves both favourites as they were.
TEST_F(HistoryWindowTest, FavouritesGoOutAndComeBackWithoutDuplicatesAndBadFilesAreRefused) {
    {
        const auto seeded = store();
        seeded->addFavourite(gbk(u8"长发"), gbk(u8"人像"), gbk(u8"long hair, 长发"), 1000);
    }
    start();
    press(box(), Qt::Key_B, Qt::ControlModifier);
    const std::string exported = dir.file("out.json");
    dialogs.chooseFileNext(exported);
    QTest::mouseClick(control<QWidget>("historyMenuButton"), Qt::LeftButton);
    choose(qobject_cast<QMenu*>(QApplication::activePopupWidget()), qs(u8"导出收藏"));
    const std::string json = fileBytes(exported);
    EXPECT_NE(json.find("\"dedidore-favourites\""), std::string::npos);
    EXPECT_NE(json.find(u8str(u8"长发")), std::string::npos); // UTF-8 in the file

    // The web UI's layout, with one entry already there.
    const std::string webui = dir.file("webui.json");
    putFile(webui, u8str(u8R"([{"name":"长发","prompt":"long hair, 长发"},)"
                         u8R"({"name":"cat","prompt":"cat ears"}])"));
    dialogs.chooseFileNext(webui);
    QTest::mouseClick(control<QWidget>("historyMenuButton"), Qt::LeftButton);
    choose(qobject_cast<QMenu*>(QApplication::activePopupWidget()), qs(u8"导入收藏"));
    EXPECT_EQ(store()->favourites().size(), 2u);
    EXPECT_EQ(shown().size(), 2);

    // The message count is taken here, so the check at 296 counts only the messages from the
    // broken import.
    const std::size_t messages = dialogs.messages.size();
    const std::string broken = dir.file("broken.json");
    putFile(broken, "[{\"name\": ");
    dialogs.chooseFileNext(broken);
    QTest::mouseClick(control<QWidget>("historyMenuButton"), Qt::LeftButton);
    choose(qobject_cast<QMenu*>(QApplication::activePopupWidget()), qs(u8"导入收藏"));
    ASSERT_EQ(dialogs.messages.size(), messages + 1);
    EXPECT_EQ(store()->favourites().size(), 2u);
}

// A file of 4096 'x' bytes stands where the history file goes. Nothing is said at start. The first
// copy says one thing, and afterwards the history holds just the new entry. The second copy adds
// no message.
TEST_F(HistoryWindowTest, ADamagedFileIsKeptAsideWithOneMessageAndTheWindowWorks) {
    putFile(dir.file(HistoryStore::fileName()), std::string(4096, 'x'));
    start();
    EXPECT_TRUE(dialogs.messages.empty()); // nothing is opened at start-up
    setTagSet(u8"1girl");
    clickButton("按钮3");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(historyTexts(), (TextArray{"1girl"}));
    clickButton("按钮3");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

} // namespace
} // namespace dedidore::test
