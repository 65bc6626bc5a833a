// The history panel over the lists: the entries of 历史 and 收藏 in two
// lines with a thumbnail, chosen with the keys and put back with Enter,
// removed with Shift+Delete and brought back with Ctrl+Z, acted on from a
// right-click menu. Esc closes the panel alone, never the window under it.
#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <gtest/gtest.h>
#include <limits>

#include "support/gbk_literal.h"
#include "ui/main/history_panel.h"
#include "ui/main/history_rows.h"

namespace dedidore::test {
namespace {

using Tab = HistoryPanel::Tab;

// The length is passed explicitly, so the whole view is converted, including any embedded null.
QString qs(std::u8string_view utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()),
                             static_cast<qsizetype>(utf8.size()));
}

std::int64_t nowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

// The row is stamped with the current time, so whenLabel gives it today's label; uses defaults to
// 1, which adds no count to the row's description.
HistoryRow entry(std::int64_t id, std::string text, std::int64_t uses = 1) {
    return {.id = id, .text = std::move(text), .when = nowSeconds(), .uses = uses};
}

// The name and group go through gbk; a favourite without a group gets an empty one.
HistoryRow favourite(std::int64_t id, std::u8string_view name, std::string text,
                     std::u8string_view group = {}) {
    return {.id = id,
            .text = std::move(text),
            .name = gbk(name),
            .group = gbk(group),
            .when = nowSeconds()};
}

// Ids count up from firstId and each text is tag<id>, so row i of entries(n) has id i + 1;
// entries(4, 10) gives tag10, to tag13,.
std::vector<HistoryRow> entries(int count, std::int64_t firstId = 1) {
    std::vector<HistoryRow> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(entry(firstId + i, "tag" + std::to_string(firstId + i) + ","));
    }
    return rows;
}

// The panel in a small window that, as the main window does, closes on Esc
// and has shortcuts of its own for Ctrl+Z and Ctrl+Tab.
class HistoryPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(420, 520);
        // outside is a focusable box above the panel: focus must return to it, and clicking it is
        // a press outside the panel.
        outside = new QLineEdit(&window);
        outside->setGeometry(0, 0, 420, 30);
        panel = new HistoryPanel(&window);
        panel->setGeometry(0, 40, 420, 360);
        // The window's own Esc closes it, so a window still visible after Esc shows the panel used
        // the key itself.
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
        QObject::connect(esc, &QShortcut::activated, &window, &QWidget::close);
        // These shortcuts only count into windowShortcuts; a count of 0 at the end of a test shows
        // the panel handled those keys before the window saw them.
        for (const QKeySequence& keys :
             {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Tab),
              QKeySequence(Qt::SHIFT | Qt::Key_Delete)}) {
            auto* shortcut = new QShortcut(keys, &window);
            QObject::connect(shortcut, &QShortcut::activated, [this] { ++windowShortcuts; });
        }
        window.show();
        window.activateWindow();
        // The window must be active for key events and shortcuts to reach it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus starts outside so open() can check that the panel takes it into the filter box.
        outside->setFocus();
    }

    void TearDown() override {
        // Every popup left open is closed, so the next test does not start with a menu grabbing
        // input.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

    template <typename Control> Control* control(const char* name) const {
        // A missing child fails the test but is still returned as null.
        auto* found = panel->findChild<Control*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* filterBox() const { return control<QLineEdit>("historyFilter"); }
    QListView* list() const { return control<QListView>("historyList"); }
    QString note() const { return control<QLabel>("historyNote")->text(); }

    // Opens the panel on tab showing rows, as the window answers the opening.
    void open(Tab tab, const std::vector<HistoryRow>& rows) {
        // openPanel followed by showRows mimics the window answering the opening; passing
        // rows.size() as the total means no more rows are pending.
        panel->openPanel(tab);
        panel->showRows(tab, rows, rows.size());
        ASSERT_TRUE(panel->isVisible());
        ASSERT_TRUE(filterBox()->hasFocus());
    }

    // The rectangle is in viewport coordinates, which is what the clicks on the viewport need.
    QRect rowRect(int row) const { return list()->visualRect(list()->model()->index(row, 0)); }

    // A right click as the platform delivers it: the press, then the request
    // for a context menu where the mouse is. The menu that opened, if any.
    QMenu* rightClickAt(QPoint pos) const {
        QWidget* viewport = list()->viewport();
        QTest::mouseClick(viewport, Qt::RightButton, {}, pos);
        QContextMenuEvent request(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
        QApplication::sendEvent(viewport, &request);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QStringList texts(const QMenu* menu) {
        QStringList shown;
        for (const QAction* action : menu->actions()) {
            // Separators show as -, so a whole menu compares as one list.
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return shown;
    }

    static void choose(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                // The action is triggered directly rather than clicked, then the menu is closed;
                // an entry that is not there is reported as a failure, not a crash.
                action->trigger();
                menu->close();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    QWidget window;
    QLineEdit* outside = nullptr;
    HistoryPanel* panel = nullptr;
    int windowShortcuts = 0;
};

TEST_F(HistoryPanelTest, ArrowsChooseAndEnterOrADoubleClickPutsTheChosenEntry) {
    open(Tab::History, entries(30));
    QSignalSpy put(panel, &HistoryPanel::putRequested);
    EXPECT_EQ(panel->selectedRow(), 0) << "the newest is chosen";

    // Up on row 0 stays put; then Down, Down, Up leaves row 1, which Enter puts.
    QTest::keyClick(filterBox(), Qt::Key_Up);
    EXPECT_EQ(panel->selectedRow(), 0) << "stays at the top";
    QTest::keyClick(filterBox(), Qt::Key_Down);
    QTest::keyClick(filterBox(), Qt::Key_Down);
    QTest::keyClick(filterBox(), Qt::Key_Up);
    QTest::keyClick(filterBox(), Qt::Key_Return);
    ASSERT_EQ(put.size(), 1);
    // putRequested carries the row index, not the id: row 1 holds id 2.
    EXPECT_EQ(put.takeFirst().at(0).toInt(), 1);

    QTest::keyClick(filterBox(), Qt::Key_PageDown);
    const int page = panel->selectedRow();
    EXPECT_GT(page, 2) << "a page is more than a row";
    // Enter on the keypad puts just like Return.
    QTest::keyClick(filterBox(), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(put.size(), 1);
    EXPECT_EQ(put.takeFirst().at(0).toInt(), page);
    // Ten PageDowns over 30 rows stop on the last row, 29.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(filterBox(), Qt::Key_PageDown);
    }
    EXPECT_EQ(panel->selectedRow(), 29) << "stops at the last";
    QTest::keyClick(filterBox(), Qt::Key_PageUp);
    EXPECT_LT(panel->selectedRow(), 29);

    // The same keys with the focus in the list.
    list()->setFocus();
    const int before = panel->selectedRow();
    QTest::keyClick(list(), Qt::Key_Up);
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_EQ(put.size(), 1);
    // std::max covers the case where the selection was already row 0.
    EXPECT_EQ(put.takeFirst().at(0).toInt(), std::max(0, before - 1));

    list()->scrollToTop();
    // The click chooses row 2 first; the double click then puts it.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowRect(2).center());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rowRect(2).center());
    ASSERT_FALSE(put.isEmpty());
    EXPECT_EQ(put.last().at(0).toInt(), 2);
    EXPECT_EQ(windowShortcuts, 0);
}

TEST_F(HistoryPanelTest, EnterWithNothingShownPutsNothing) {
    open(Tab::History, {});
    QSignalSpy put(panel, &HistoryPanel::putRequested);
    // With no rows, selectedRow is -1, and neither Enter nor Down emits anything.
    QTest::keyClick(filterBox(), Qt::Key_Return);
    QTest::keyClick(filterBox(), Qt::Key_Down);
    EXPECT_TRUE(put.isEmpty());
    EXPECT_EQ(panel->selectedRow(), -1);
}

TEST_F(HistoryPanelTest, ShiftDeleteRemovesAHistoryEntryWhileDeleteEditsTheFilter) {
    open(Tab::History, entries(3));
    QSignalSpy removed(panel, &HistoryPanel::removeRequested);
    QTest::keyClicks(filterBox(), "abc");
    QTest::keyClick(filterBox(), Qt::Key_Home);
    // Plain Delete at the start of abc removes the a and asks to remove no row.
    QTest::keyClick(filterBox(), Qt::Key_Delete);
    EXPECT_EQ(filterBox()->text(), "bc");
    EXPECT_TRUE(removed.isEmpty());

    // Down chooses row 1, and Shift+Delete asks to remove that row index while the filter text
    // stays bc.
    QTest::keyClick(filterBox(), Qt::Key_Down);
    QTest::keyClick(filterBox(), Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(filterBox()->text(), "bc") << "not cut from the filter";

    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(removed.size(), 1);

    // A favourite is deleted from its menu only, after a question.
    panel->setTab(Tab::Favourites);
    panel->showRows(Tab::Favourites, {favourite(7, u8"长发", "long hair,")}, 1);
    filterBox()->setFocus();
    // On the favourites tab, Shift+Delete from the filter box neither asks to remove nor edits the
    // filter text.
    QTest::keyClick(filterBox(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(filterBox()->text(), "bc");
    EXPECT_EQ(windowShortcuts, 0);
}

TEST_F(HistoryPanelTest, CtrlZBringsBackTheLastRemovedEntryNotTheFiltersTyping) {
    open(Tab::History, entries(3));
    QSignalSpy restored(panel, &HistoryPanel::restoreRequested);
    QTest::keyClicks(filterBox(), "ab");
    // Ctrl+Z in the filter box asks for a restore instead of undoing the typed text.
    QTest::keyClick(filterBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(restored.size(), 1);
    EXPECT_EQ(filterBox()->text(), "ab");

    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(restored.size(), 2);
    EXPECT_EQ(windowShortcuts, 0) << "the window's own Ctrl+Z is not run";
}

TEST_F(HistoryPanelTest, CtrlTabSwitchesTabsAndDropsTheOtherTabsRows) {
    open(Tab::History, entries(3));
    QSignalSpy changed(panel, &HistoryPanel::tabChanged);
    auto* menuButton = control<QToolButton>("historyMenuButton");
    // The menu button is hidden on the history tab and shown on favourites.
    EXPECT_FALSE(menuButton->isVisible());

    QTest::keyClick(filterBox(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(panel->tab(), Tab::Favourites);
    EXPECT_EQ(control<QTabBar>("historyTabs")->currentIndex(), 1);
    EXPECT_EQ(changed.size(), 1);
    // Switching tabs empties the rows until the window answers for the new tab, and focus stays in
    // the filter box.
    EXPECT_TRUE(panel->rows().empty());
    EXPECT_EQ(list()->model()->rowCount(), 0);
    EXPECT_TRUE(menuButton->isVisible());
    EXPECT_TRUE(filterBox()->hasFocus());

    // Rows sent for History while Favourites is shown are dropped.
    panel->showRows(Tab::History, entries(2), 2);
    EXPECT_TRUE(panel->rows().empty()) << "rows of the other tab are ignored";
    panel->showRows(Tab::Favourites, {favourite(5, u8"长发", "long hair,")}, 1);
    EXPECT_EQ(panel->rows().size(), 1u);

    // Ctrl+Shift with Backtab or Tab also switches, bringing tabChanged to three.
    QTest::keyClick(filterBox(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(panel->tab(), Tab::History);
    QTest::keyClick(filterBox(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(panel->tab(), Tab::Favourites);
    EXPECT_EQ(changed.size(), 3);
    EXPECT_EQ(windowShortcuts, 0);

    // Opening on the tab shown says nothing; on the other, it says so.
    panel->openPanel(Tab::Favourites);
    EXPECT_EQ(changed.size(), 3);
    panel->openPanel(Tab::History);
    EXPECT_EQ(changed.size(), 4);
}

TEST_F(HistoryPanelTest, EscAndAPressOutsideCloseThePanelOnly) {
    open(Tab::History, entries(3));
    // Esc closes only the panel, although the window has its own Esc shortcut that closes it.
    QTest::keyClick(filterBox(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(window.isVisible()) << "the window stays open";
    // Focus returns to outside, where it was before the panel opened.
    EXPECT_TRUE(outside->hasFocus()) << "the focus goes back";

    open(Tab::History, entries(3));
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(window.isVisible());

    open(Tab::History, entries(3));
    // A press inside chooses row 1 and keeps the panel; a press on outside closes it.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowRect(1).center());
    EXPECT_TRUE(panel->isVisible()) << "a press inside keeps it";
    EXPECT_EQ(panel->selectedRow(), 1);
    QTest::mouseClick(outside, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(HistoryPanelTest, TypingAsksForTheFilteredRowsAndTheNoteCountsThem) {
    open(Tab::History, entries(3));
    QSignalSpy changed(panel, &HistoryPanel::filterChanged);
    EXPECT_EQ(note(), "") << "no count without a filter";
    QTest::keyClicks(filterBox(), "ta");
    // filterChanged fires once per keystroke, so typing ta gives two.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(panel->filter(), "ta");
    // The note counts the total passed to showRows, not the rows shown: two rows with a total of
    // 250 read 共 250 条.
    panel->showRows(Tab::History, entries(2), 250);
    EXPECT_EQ(note(), qs(u8"共 250 条"));

    // A note set with showNote replaces the count until an empty note clears it.
    panel->showNote(qs(u8"历史文件只读"));
    EXPECT_EQ(note(), qs(u8"历史文件只读")) << "a note is said before the count";
    panel->showRows(Tab::History, entries(1), 1);
    EXPECT_EQ(note(), qs(u8"历史文件只读"));
    panel->showNote({});
    EXPECT_EQ(note(), qs(u8"共 1 条"));

    // With the filter empty again, no count is shown.
    filterBox()->clear();
    panel->showRows(Tab::History, entries(3), 3);
    EXPECT_EQ(note(), "");
}

TEST_F(HistoryPanelTest, AGrownListKeepsTheSelectionAndANewQueryStartsAtTheTop) {
    open(Tab::History, entries(5));
    QTest::keyClick(filterBox(), Qt::Key_Down);
    QTest::keyClick(filterBox(), Qt::Key_Down);
    // Growing from 5 to 8 rows keeps row 2 chosen.
    panel->showRows(Tab::History, entries(8), 8);
    EXPECT_EQ(panel->selectedRow(), 2);
    EXPECT_EQ(list()->model()->rowCount(), 8);

    // The same filter answered again after an entry went: the choice keeps
    // its entry, or its place when it was the one removed.
    std::vector<HistoryRow> rows = entries(8);
    // Removing id 1 moves the chosen id 3 to row 1; removing id 3 next keeps row 1 chosen, which
    // now holds id 4.
    rows.erase(rows.begin());
    panel->showRows(Tab::History, rows, rows.size());
    EXPECT_EQ(panel->selectedRow(), 1);
    EXPECT_EQ(panel->rows()[1].id, 3);
    rows.erase(rows.begin() + 1);
    panel->showRows(Tab::History, rows, rows.size());
    EXPECT_EQ(panel->selectedRow(), 1);
    EXPECT_EQ(panel->rows()[1].id, 4);

    // A new filter is a new query, so the choice goes back to row 0.
    QTest::keyClicks(filterBox(), "t");
    panel->showRows(Tab::History, entries(4, 10), 4);
    EXPECT_EQ(panel->selectedRow(), 0);
    EXPECT_EQ(list()->model()->index(0, 0).data().toString(), "tag10,");

    // Opened again, the newest is chosen again.
    QTest::keyClick(filterBox(), Qt::Key_Down);
    // Closing and reopening the panel also chooses the newest row again.
    panel->closePanel();
    panel->openPanel(Tab::History);
    panel->showRows(Tab::History, entries(3, 20), 3);
    EXPECT_EQ(panel->selectedRow(), 0);
}

TEST_F(HistoryPanelTest, ScrollingToTheEndAsksForMoreRowsOnceUntilTheyCome) {
    open(Tab::History, {});
    // 40 rows are shown out of a total of 100, so reaching the scroll bar's end asks for more.
    panel->showRows(Tab::History, entries(40), 100);
    QSignalSpy more(panel, &HistoryPanel::moreRowsWanted);
    EXPECT_TRUE(more.isEmpty());
    QScrollBar* bar = list()->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_EQ(more.size(), 1);
    // Moving back a step and returning to the end before the answer arrives does not ask again.
    bar->setValue(bar->maximum() - 1);
    EXPECT_EQ(more.size(), 1) << "said once until the answer";

    // With 80 of 100 shown, the end asks again; once all 100 are shown there is nothing left to
    // ask for.
    panel->showRows(Tab::History, entries(80), 100);
    EXPECT_EQ(list()->model()->rowCount(), 80);
    bar->setValue(bar->maximum());
    EXPECT_EQ(more.size(), 2);
    panel->showRows(Tab::History, entries(100), 100);
    bar->setValue(bar->maximum());
    EXPECT_EQ(more.size(), 2) << "all are shown";
}

TEST_F(HistoryPanelTest, EachEntryHasItsMenuOnItsTab) {
    open(Tab::History, entries(3));
    QSignalSpy copy(panel, &HistoryPanel::copyRequested);
    QSignalSpy put(panel, &HistoryPanel::putRequested);
    QSignalSpy favour(panel, &HistoryPanel::addToFavouritesRequested);
    QSignalSpy removed(panel, &HistoryPanel::removeRequested);
    QSignalSpy rename(panel, &HistoryPanel::renameRequested);
    QSignalSpy move(panel, &HistoryPanel::moveRequested);
    QSignalSpy exported(panel, &HistoryPanel::exportRequested);
    QSignalSpy imported(panel, &HistoryPanel::importRequested);

    // Right-clicking row 1 chooses it and opens the menu named historyMenu.
    QMenu* menu = rightClickAt(rowRect(1).center());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "historyMenu");
    EXPECT_EQ(texts(menu),
              QStringList({qs(u8"复制"), qs(u8"放入tag集"), qs(u8"加入收藏…"), qs(u8"删除")}));
    // On the history tab, 删除 shows Shift+Delete as its shortcut; the favourites' 删除 at index 4
    // below has none.
    EXPECT_EQ(menu->actions().at(3)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    EXPECT_EQ(panel->selectedRow(), 1) << "the entry clicked is chosen";
    choose(menu, qs(u8"复制"));
    // Each choice is made from a fresh menu on row 2, and every signal carries that row index.
    for (const char8_t* text : {u8"放入tag集", u8"加入收藏…", u8"删除"}) {
        choose(rightClickAt(rowRect(2).center()), qs(text));
    }
    EXPECT_EQ(copy.value(0).at(0).toInt(), 1);
    EXPECT_EQ(put.value(0).at(0).toInt(), 2);
    EXPECT_EQ(favour.value(0).at(0).toInt(), 2);
    EXPECT_EQ(removed.value(0).at(0).toInt(), 2);
    // The point 5 px in from the viewport's bottom-left corner lies below the three rows, so no
    // row is hit.
    EXPECT_EQ(rightClickAt(list()->viewport()->rect().bottomLeft() - QPoint(-5, 5)), nullptr)
        << "the history's empty area has no menu";

    panel->setTab(Tab::Favourites);
    panel->showRows(Tab::Favourites,
                    {favourite(4, u8"长发", "long hair,"), favourite(9, u8"短发", "short hair,")},
                    2);
    menu = rightClickAt(rowRect(1).center());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(menu),
              QStringList({qs(u8"复制"), qs(u8"放入tag集"), qs(u8"重命名…"), qs(u8"移动到分组…"),
                           qs(u8"删除"), "-", qs(u8"导出收藏…"), qs(u8"导入收藏…")}));
    EXPECT_TRUE(menu->actions().at(4)->shortcut().isEmpty());
    // Each choice is made on row 1; the removal here is the second removeRequested, hence
    // value(1).
    for (const char8_t* text : {u8"重命名…", u8"移动到分组…", u8"删除", u8"导出收藏…"}) {
        choose(rightClickAt(rowRect(1).center()), qs(text));
    }
    EXPECT_EQ(rename.value(0).at(0).toInt(), 1);
    EXPECT_EQ(move.value(0).at(0).toInt(), 1);
    EXPECT_EQ(removed.value(1).at(0).toInt(), 1);
    EXPECT_EQ(exported.size(), 1);

    // On the favourites tab, the empty area still offers export and import.
    menu = rightClickAt(list()->viewport()->rect().bottomLeft() - QPoint(-5, 5));
    ASSERT_NE(menu, nullptr) << "the favourites' empty area";
    EXPECT_EQ(texts(menu), QStringList({qs(u8"导出收藏…"), qs(u8"导入收藏…")}));
    choose(menu, qs(u8"导入收藏…"));
    EXPECT_EQ(imported.size(), 1);

    // With no favourite at all, the button beside the tabs has them too.
    panel->showRows(Tab::Favourites, {}, 0);
    QTest::mouseClick(control<QToolButton>("historyMenuButton"), Qt::LeftButton);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(menu), QStringList({qs(u8"导出收藏…"), qs(u8"导入收藏…")}));
    choose(menu, qs(u8"导出收藏…"));
    EXPECT_EQ(exported.size(), 2);
    // The totals show that no choice emitted extra signals: three from the history menus, and two
    // removals in all.
    EXPECT_EQ(copy.size() + put.size() + favour.size(), 3);
    EXPECT_EQ(removed.size(), 2);
}

TEST_F(HistoryPanelTest, RowsSayWhenHowOftenAndInWhichGroup) {
    open(Tab::History, {entry(1, "1girl,solo,", 3), entry(2, "long hair,")});
    const QAbstractItemModel* model = list()->model();
    EXPECT_EQ(model->index(0, 0).data().toString(), "1girl,solo,");
    // The expected label comes from whenLabel on the row's own stamp, so the check does not depend
    // on the clock.
    const QString today = whenLabel(panel->rows()[0].when, QDateTime::currentDateTime());
    EXPECT_EQ(model->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(),
              today + QStringLiteral(" · ×3"));
    EXPECT_EQ(model->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(), today);

    panel->setTab(Tab::Favourites);
    panel->showRows(Tab::Favourites,
                    {favourite(4, u8"长发", "long hair,", u8"人物"),
                     favourite(5, u8"<b>粗</b>", "<lora:x:1>,")},
                    2);
    EXPECT_EQ(model->index(0, 0).data().toString(), qs(u8"长发")) << "a favourite shows its name";
    // A favourite's group follows its date in the description.
    EXPECT_EQ(model->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(),
              today + qs(u8" · 人物"));
    // Markup in a name or a tag set is shown as written.
    const QString tip = model->index(1, 0).data(Qt::ToolTipRole).toString();
    // The tooltip escapes < and > as &lt; and &gt;, so the markup stays visible text.
    EXPECT_TRUE(tip.contains("&lt;b&gt;")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("&lt;lora:x:1&gt;")) << tip.toStdString();
}

TEST(WhenLabel, SaysTodayYesterdayTheDayOrTheYear) {
    const QTimeZone utc = QTimeZone::utc();
    const auto at = [&utc](int y, int m, int d, int h, int min) {
        // Turns a UTC wall time into epoch seconds, so every case is independent of the machine's
        // time zone.
        return QDateTime(QDate(y, m, d), QTime(h, min), utc).toSecsSinceEpoch();
    };
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 0), utc);
    const QDateTime newYear(QDate(2027, 1, 1), QTime(0, 30), utc);
    // Each case fixes both the entry time and now. The same day gives 今天 with the time, even for a
    // time later than now, and the day before gives 昨天. Earlier days of the same year give month,
    // day and time, while earlier years give only the date. Across a new year, the day before
    // still reads 昨天, but two days back already shows the year.
    const struct {
        std::int64_t when;
        QDateTime now;
        const char8_t* label;
    } cases[] = {
        {at(2026, 12, 14, 8, 5), now, u8"今天 08:05"},
        {at(2026, 12, 14, 23, 59), now, u8"今天 23:59"}, // a clock a little ahead
        {at(2026, 12, 13, 23, 59), now, u8"昨天 23:59"},
        {at(2026, 12, 13, 0, 0), now, u8"昨天 00:00"},
        {at(2026, 12, 12, 23, 59), now, u8"12月12日 23:59"},
        {at(2026, 1, 1, 0, 0), now, u8"1月1日 00:00"},
        {at(2025, 12, 3, 14, 32), now, u8"2025年12月3日"},
        {at(2026, 12, 31, 23, 0), newYear, u8"昨天 23:00"},
        {at(2026, 12, 30, 23, 0), newYear, u8"2026年12月30日"},
        {0, now, u8"1970年1月1日"},
        {std::numeric_limits<std::int64_t>::max(), now, u8""},
        {std::numeric_limits<std::int64_t>::min(), now, u8""},
    };
    // The extreme int64 values are expected to give an empty label.
    for (const auto& c : cases) {
        EXPECT_EQ(whenLabel(c.when, c.now), qs(c.label)) << c.when;
    }
}

TEST_F(HistoryPanelTest, ThumbnailsAreAskedOnceForTheRowsInViewAndDrawnBesideThem) {
    panel->openPanel(Tab::History);
    QSignalSpy wanted(panel, &HistoryPanel::thumbnailsWanted);
    // Showing 60 rows asks once, for the ids in view only: starting at 1 and fewer than 30.
    panel->showRows(Tab::History, entries(60), 60);
    ASSERT_EQ(wanted.size(), 1);
    const auto first = wanted.takeFirst().at(0).value<std::vector<std::int64_t>>();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), 1);
    EXPECT_LT(first.size(), 30u) << "the rows in view, not all";
    const std::int64_t lastInView = first.back();

    // Showing the same list again asks for nothing, since each id is asked once per list.
    panel->showRows(Tab::History, entries(60), 60);
    EXPECT_TRUE(wanted.isEmpty()) << "each id once for a list";
    QScrollBar* bar = list()->verticalScrollBar();
    // Scrolling to the end asks only for ids not yet asked, ending at 60; scrolling back to the
    // top asks nothing.
    bar->setValue(bar->maximum());
    ASSERT_EQ(wanted.size(), 1);
    const auto scrolled = wanted.takeFirst().at(0).value<std::vector<std::int64_t>>();
    ASSERT_FALSE(scrolled.empty());
    EXPECT_GT(scrolled.front(), lastInView);
    EXPECT_EQ(scrolled.back(), 60);
    bar->setValue(0);
    EXPECT_TRUE(wanted.isEmpty());

    // A wide red picture is drawn 40×20 in the middle of the thumbnail's box.
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    panel->setThumbnail(2, red);
    panel->setThumbnail(999, red); // not shown: nothing happens
    // A null image for a shown row is accepted as well.
    panel->setThumbnail(3, QImage());
    const QImage shot = list()->viewport()->grab().toImage();
    const QRect row = rowRect(1);
    // The box centre lies 2 px in from the row's left plus half the thumbnail width. The grab is
    // in device pixels, so points are scaled by devicePixelRatio.
    const QPoint box(row.left() + 2 + HistoryPanel::thumbnailSize().width() / 2, row.center().y());
    EXPECT_EQ(shot.pixelColor(box * shot.devicePixelRatio()), QColor(Qt::red));
    // 15 px above the centre lies outside the 20 px-high drawing of a 2:1 picture.
    EXPECT_NE(shot.pixelColor((box - QPoint(0, 15)) * shot.devicePixelRatio()), QColor(Qt::red))
        << "the aspect is kept";
    // Row 0 holds id 1, which got no thumbnail, so its box is not red.
    EXPECT_NE(shot.pixelColor(QPoint(box.x(), rowRect(0).center().y()) * shot.devicePixelRatio()),
              QColor(Qt::red));

    // A new list asks again.
    QTest::keyClicks(filterBox(), "t");
    panel->showRows(Tab::History, entries(3), 3);
    ASSERT_EQ(wanted.size(), 1);
    EXPECT_EQ(wanted.takeFirst().at(0).value<std::vector<std::int64_t>>(),
              (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(HistoryPanelTest, AHugeTagSetWithControlCharactersIsDrawnOnOneLine) {
    // 1 << 20 is 1048576, so the text carries over a million a's after the control characters.
    std::string huge = "1girl,\x01\x02\n\r\t\x7f" + std::string(1 << 20, 'a') + gbk(u8"长发");
    huge += "\xFF\xFE\x81"; // not GBK at its end
    open(Tab::History, {entry(1, huge, 2), entry(2, "solo,")});
    const QString line = list()->model()->index(0, 0).data().toString();
    // The line shown and its tooltip are cut below 2000 characters, while rows() keeps the full
    // text.
    EXPECT_LT(line.size(), 2000);
    // \x01, \x02 and \x7f show as U+FFFD, and \n, \r and \t each show as a space.
    EXPECT_TRUE(line.startsWith(qs(u8"1girl,\uFFFD\uFFFD   \uFFFDaaa"))) << line.toStdString();
    EXPECT_LT(list()->model()->index(0, 0).data(Qt::ToolTipRole).toString().size(), 2000);
    EXPECT_EQ(panel->rows().front().text, huge) << "the entry itself is kept whole";
    const QImage shot = list()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Both rows report the same height, so the huge entry is drawn on one line like the short one.
    EXPECT_EQ(list()->sizeHintForRow(0), list()->sizeHintForRow(1)) << "uniform rows";
}

} // namespace
} // namespace dedidore::test
