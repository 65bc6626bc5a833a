// Editing the library from the lists' context menus: categories, tags and
// databases are renamed, moved, copied, merged and deleted through the
// LibraryEditor, which backs every file up first; 撤销 at the top of each
// menu takes the newest change back. After a change the browsing procedures
// run again and show the changed entry.
#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include "store/database_name.h"
#include "store/english_part.h"
#include "ui/main/main_window.h"
#include "ui/widgets/busy_cursor.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

// A name from a file as a menu entry: "&" is shown, not taken as a mnemonic.
QString menuText(std::string_view name) {
    QString text = toQt(name);
    // Each "&" is doubled, so a category named "A&B" becomes "A&&B", which the menu shows as "A&B"
    // with no underlined shortcut letter.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

// More entries than this make a chooser with a filter box, not a menu as
// tall as the screen.
constexpr std::size_t kLongestMenu = 20;

} // namespace

// The category and tag lists raise their own menuRequested signal, whose point goes straight to
// the menu as a screen position. The database combo box and its caption use Qt's custom context
// menu instead.
void MainWindow::connectMenus() {
    connect(categoryList_, &ListBox::menuRequested, this,
            [this](const QPoint& at) { showCategoryMenu(at); });
    connect(tagList_, &ListBox::menuRequested, this, [this](const QPoint& at) { showTagMenu(at); });
    // The combo box and its caption open the same database menu; the casts give the initializer
    // list a single element type.
    for (QWidget* widget :
         {static_cast<QWidget*>(databaseList_), static_cast<QWidget*>(databaseCaption_)}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        // customContextMenuRequested gives the point in the widget's own coordinates, so it is
        // mapped to the screen before the popup is placed.
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& pos) { showDatabaseMenu(widget->mapToGlobal(pos)); });
    }
}

// Every library menu starts with the undo entry and a separator. Callers append their own actions
// and then call popup.
QMenu* MainWindow::newLibraryMenu(const QString& name) {
    // One menu at a time; it is deleted when closed.
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // An empty label means there is nothing to undo, so the entry reads plain 撤销 and is disabled.
    // Otherwise it names the newest change after 撤销：.
    const Text label = editor_.undoLabel();
    QAction* undo = menu->addAction(label.empty() ? QStringLiteral("撤销")
                                                  : QStringLiteral("撤销：") + menuText(label));
    undo->setEnabled(!label.empty());
    connect(undo, &QAction::triggered, this, [this] { undoLibraryChange(); });
    menu->addSeparator();
    return menu;
}

// Entries are enabled from the category level's selected row and count. With 3 categories and row
// 2 selected, 上移 is on (2 > 0) and 下移 is off (2 + 1 < 3 fails). With no selection (row -1),
// rename, delete and both moves are off.
void MainWindow::showCategoryMenu(const QPoint& globalPos) {
    QMenu* menu = newLibraryMenu(QStringLiteral("categoryMenu"));
    const int row = browser_.categories.selected();
    const int count = browser_.categories.count();
    QAction* rename = menu->addAction(QStringLiteral("重命名分类…"));
    rename->setEnabled(row >= 0);
    connect(rename, &QAction::triggered, this, [this] { renameCategory(); });
    QAction* remove = menu->addAction(QStringLiteral("删除分类…"));
    remove->setEnabled(row >= 0);
    connect(remove, &QAction::triggered, this, [this] { deleteCategory(); });
    QAction* up = menu->addAction(QStringLiteral("上移"));
    up->setEnabled(row > 0);
    // moveCategory reads the selected row again when it runs; only the step of -1 or 1 is bound
    // here.
    connect(up, &QAction::triggered, this, [this] { moveCategory(-1); });
    QAction* down = menu->addAction(QStringLiteral("下移"));
    down->setEnabled(row >= 0 && row + 1 < count);
    connect(down, &QAction::triggered, this, [this] { moveCategory(1); });
    menu->addSeparator();
    QAction* add = menu->addAction(QStringLiteral("添加分类…"));
    connect(add, &QAction::triggered, this, [this] { addCategories(); });
    menu->popup(globalPos);
}

void MainWindow::showTagMenu(const QPoint& globalPos) {
    QMenu* menu = newLibraryMenu(QStringLiteral("tagMenu"));
    const bool hasTag = browser_.tags.selected() >= 0;
    QAction* edit = menu->addAction(QStringLiteral("编辑tag…"));
    edit->setEnabled(hasTag);
    connect(edit, &QAction::triggered, this, [this] { editTag(); });

    // The move targets are the current database's non-empty categories, except the selected one.
    TextArray categories;
    const int current = browser_.categories.selected();
    for (int row = 0; row < browser_.categories.count(); ++row) {
        const Text category = browser_.categories.entry(row);
        if (row != current && !category.empty()) {
            categories.push_back(category);
        }
    }
    // With more than kLongestMenu (20) targets, one entry opens a chooser. The lambda holds its
    // own copy of the list, and the chosen index is looked up in that copy.
    if (categories.size() > kLongestMenu) {
        QAction* moveTo = menu->addAction(QStringLiteral("移动到分类…"));
        moveTo->setEnabled(hasTag);
        connect(moveTo, &QAction::triggered, this, [this, categories] {
            if (const auto chosen =
                    dialogs_.chooseEntry(fromQt(QStringLiteral("移动到分类")), categories)) {
                moveTagTo(categories[*chosen]);
            }
        });
    } else {
        QMenu* moveTo = menu->addMenu(QStringLiteral("移动到分类"));
        for (const Text& category : categories) {
            connect(moveTo->addAction(menuText(category)), &QAction::triggered, this,
                    [this, category] { moveTagTo(category); });
        }
        // The submenu is enabled only when a tag is selected and at least one target exists.
        moveTo->setEnabled(hasTag && !moveTo->isEmpty());
    }

    // The copy targets are the database level's entries, minus the current database.
    TextArray databases;
    for (const Text& db : browser_.databases.entries()) {
        if (db != currentDatabase()) {
            databases.push_back(db);
        }
    }
    if (databases.size() > kLongestMenu) {
        QAction* copyTo = menu->addAction(QStringLiteral("复制到数据库…"));
        copyTo->setEnabled(hasTag);
        connect(copyTo, &QAction::triggered, this, [this, databases] {
            if (const auto chosen =
                    dialogs_.chooseEntry(fromQt(QStringLiteral("复制到数据库")), databases)) {
                chooseCategoryToCopyTo(databases[*chosen]);
            }
        });
    } else {
        // Each database gets a submenu that stays empty until it is about to show for the first
        // time.
        QMenu* copyTo = menu->addMenu(QStringLiteral("复制到数据库"));
        for (const Text& db : databases) {
            // The categories are read when the database's menu opens.
            QMenu* dbMenu = copyTo->addMenu(menuText(db));
            connect(dbMenu, &QMenu::aboutToShow, this, [this, dbMenu, db] {
                // aboutToShow fires on every opening. A submenu that is already filled is left as
                // it is, so a database's categories are read at most once per menu.
                if (!dbMenu->isEmpty()) {
                    return;
                }
                TextArray targets;
                for (const Text& category : browsing_.categoriesOf(db)) {
                    if (!category.empty()) {
                        targets.push_back(category);
                    }
                }
                // A database with more than 20 categories gets a single entry that opens the
                // chooser through chooseCategoryToCopyTo, which reads the categories again.
                if (targets.size() > kLongestMenu) {
                    connect(dbMenu->addAction(QStringLiteral("选择分类…")), &QAction::triggered,
                            this, [this, db] { chooseCategoryToCopyTo(db); });
                    return;
                }
                for (const Text& category : targets) {
                    connect(dbMenu->addAction(menuText(category)), &QAction::triggered, this,
                            [this, db, category] { copyTagTo(db, category); });
                }
                // The disabled placeholder tells the user that nothing is offered. It also keeps
                // the submenu non-empty, so later openings do not read the database again.
                if (dbMenu->isEmpty()) {
                    dbMenu->addAction(QStringLiteral("（没有分类）"))->setEnabled(false);
                }
            });
        }
        // The submenus are still empty at this point, but each one counts as an entry. copyTo is
        // therefore enabled whenever a tag is selected and another database exists.
        copyTo->setEnabled(hasTag && !copyTo->isEmpty());
    }

    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("删除"));
    remove->setEnabled(hasTag);
    connect(remove, &QAction::triggered, this, [this] { deleteTag(); });
    menu->popup(globalPos);
}

// Reads the database's non-empty categories through browsing_. When there are none, it shows a
// message instead of an empty chooser.
void MainWindow::chooseCategoryToCopyTo(const Text& db) {
    TextArray categories;
    for (const Text& category : browsing_.categoriesOf(db)) {
        if (!category.empty()) {
            categories.push_back(category);
        }
    }
    if (categories.empty()) {
        dialogs_.messageBox(fromQt(QStringLiteral("这个数据库还没有分类。")), MessageStyle::Ok);
        return;
    }
    const QString title = QStringLiteral("复制到 %1 的分类").arg(toQt(db));
    if (const auto chosen = dialogs_.chooseEntry(fromQt(title), categories)) {
        copyTagTo(db, categories[*chosen]);
    }
}

// The merge targets are every other database. 导入 is always enabled, while rename, delete, merge
// and export need a selected database.
void MainWindow::showDatabaseMenu(const QPoint& globalPos) {
    QMenu* menu = newLibraryMenu(QStringLiteral("databaseMenu"));
    const bool hasDatabase = browser_.databases.selected() >= 0;
    QAction* rename = menu->addAction(QStringLiteral("重命名数据库…"));
    rename->setEnabled(hasDatabase);
    connect(rename, &QAction::triggered, this, [this] { renameDatabase(); });
    QAction* remove = menu->addAction(QStringLiteral("删除数据库…"));
    remove->setEnabled(hasDatabase);
    connect(remove, &QAction::triggered, this, [this] { deleteDatabase(); });
    QMenu* mergeInto = menu->addMenu(QStringLiteral("合并到数据库"));
    for (const Text& db : browser_.databases.entries()) {
        if (db != currentDatabase()) {
            connect(mergeInto->addAction(menuText(db)), &QAction::triggered, this,
                    [this, db] { mergeDatabaseInto(db); });
        }
    }
    mergeInto->setEnabled(hasDatabase && !mergeInto->isEmpty());
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("导入…")), &QAction::triggered, this,
            [this] { importCollection(); });
    QAction* exportAction = menu->addAction(QStringLiteral("导出…"));
    exportAction->setEnabled(hasDatabase);
    connect(exportAction, &QAction::triggered, this, [this] { exportCollection(); });
    menu->popup(globalPos);
}

EditOutcome MainWindow::changeLibrary(const std::function<EditOutcome()>& change) {
    // Back to the arrow before any message is shown.
    const BusyCursor busy;
    const EditOutcome outcome = change();
    // Reindexing is started only after a successful edit, and only once a catalog exists. Before
    // that, the first run still to come reads the library as it stands.
    if (outcome == EditOutcome::Done && catalog_) {
        // The proposals and the search panel learn the change.
        startIndexing();
    }
    return outcome;
}

// Returns true only for Done. Any other outcome is shown through editMessage with the kind of
// name, and false tells the caller to leave the view alone.
bool MainWindow::reportEdit(EditOutcome outcome, NameKind kind) {
    if (outcome == EditOutcome::Done) {
        return true;
    }
    dialogs_.messageBox(editMessage(outcome, kind), MessageStyle::Ok);
    return false;
}

void MainWindow::renameCategory() {
    const Text db = currentDatabase();
    const Text category = currentCategory();
    const int row = browser_.categories.selected();
    const auto answer = dialogs_.askTexts(fromQt(QStringLiteral("重命名分类")),
                                          {{fromQt(QStringLiteral("新名称：")), category}});
    // A cancelled dialog or an unchanged name ends here, and no file is touched.
    if (!answer || answer->front() == category) {
        return;
    }
    const Text newName = answer->front();
    if (reportEdit(changeLibrary([&] { return editor_.renameCategory(db, category, newName); }),
                   NameKind::Category)) {
        // The row is read before the dialog, because the lists are refilled once the edit
        // succeeds.
        showPlace(db, newName, row, {});
    }
}

void MainWindow::deleteCategory() {
    const Text db = currentDatabase();
    const Text category = currentCategory();
    const int row = browser_.categories.selected();
    // The tag count is read before the confirmation, so the question states how many tags go with
    // the category.
    const QString question = QStringLiteral("你确定要删除分类“%1”吗？其中的%2个tag将一并删除。")
                                 .arg(toQt(category))
                                 .arg(editor_.tagCount(db, category));
    if (dialogs_.messageBox(fromQt(question), MessageStyle::OkCancel) != kAnswerOk) {
        return;
    }
    if (reportEdit(changeLibrary([&] { return editor_.deleteCategory(db, category); }),
                   NameKind::Category)) {
        showPlace(db, {}, row, {}); // the entry that took its place, or the new last one
    }
}

// The step is -1 for up and 1 for down. On success the category is shown at row + step, so row 3
// with step -1 lands on row 2.
void MainWindow::moveCategory(int step) {
    const Text db = currentDatabase();
    const Text category = currentCategory();
    const int row = browser_.categories.selected();
    const EditOutcome outcome =
        changeLibrary([&] { return editor_.moveCategory(db, category, row, step); });
    if (reportEdit(outcome, NameKind::Category)) {
        showPlace(db, category, row + step, {});
    } else if (outcome == EditOutcome::ChangedSince) {
        showPlace(db, category, row, {}); // the list as the file holds it now
    }
}

// Splits the tag into English and Chinese parts, asks for both and joins them again. An answer
// without exactly two texts, or a joined tag equal to the old one, changes nothing.
void MainWindow::editTag() {
    const Text db = currentDatabase();
    const Text category = currentCategory();
    const Text item = currentTag();
    TagParts parts = tagParts(item);
    const auto answer = dialogs_.askTexts(fromQt(QStringLiteral("编辑tag")),
                                          {{fromQt(QStringLiteral("英文：")), parts.english},
                                           {fromQt(QStringLiteral("中文：")), parts.chinese}});
    if (!answer || answer->size() != 2) {
        return;
    }
    parts.english = (*answer)[0];
    parts.chinese = (*answer)[1];
    const Text newItem = joinTagParts(parts);
    if (newItem == item) {
        return;
    }
    // The editor gets the database with the old and new item but no category. The view then shows
    // the new item in the category that was selected.
    if (reportEdit(changeLibrary([&] { return editor_.editTag(db, item, newItem); }),
                   NameKind::Tag)) {
        showPlace(db, category, browser_.categories.selected(), newItem);
    }
}

void MainWindow::moveTagTo(const Text& toCategory) {
    const Text db = currentDatabase();
    const Text item = currentTag();
    const Text category = currentCategory();
    if (reportEdit(changeLibrary([&] { return editor_.moveTag(db, category, item, toCategory); }),
                   NameKind::Tag)) {
        // The view follows the tag to its new category and passes no row, so the target is given
        // by name alone.
        showPlace(db, toCategory, -1, item);
    }
}

void MainWindow::copyTagTo(const Text& toDb, const Text& toCategory) {
    const Text item = currentTag();
    const Text db = currentDatabase();
    if (reportEdit(changeLibrary([&] { return editor_.copyTag(db, item, toDb, toCategory); }),
                   NameKind::Tag)) {
        // After a copy, the view goes to the target database and category, with the copied tag.
        showPlace(toDb, toCategory, -1, item);
    }
}

void MainWindow::renameDatabase() {
    const Text db = currentDatabase();
    // The dialog shows the database's title rather than its file name. The file name is rebuilt
    // below by appending ".ini", so a new name "旅行" is shown as "旅行.ini".
    const Text name = databaseTitle(db);
    const auto answer = dialogs_.askTexts(fromQt(QStringLiteral("重命名数据库")),
                                          {{fromQt(QStringLiteral("新名称：")), name}});
    if (!answer || answer->front() == name) {
        return;
    }
    const Text newName = answer->front();
    if (reportEdit(changeLibrary([&] { return editor_.renameDatabase(db, newName); }),
                   NameKind::Database)) {
        // The database list is refilled first, so the renamed file is among the entries when
        // showPlace looks for it.
        refreshDatabaseList();
        showPlace(joinTexts(newName, ".ini"), {}, -1, {});
    }
}

void MainWindow::deleteDatabase() {
    const Text db = currentDatabase();
    const QString question =
        QStringLiteral("你确定要删除数据库“%1”吗？文件将移入“备份”文件夹。").arg(toQt(db));
    if (dialogs_.messageBox(fromQt(question), MessageStyle::OkCancel) != kAnswerOk) {
        return;
    }
    // Only the database list is refilled after a delete, and the selection is whatever that
    // refresh leaves.
    if (reportEdit(changeLibrary([&] { return editor_.deleteDatabase(db); }), NameKind::Database)) {
        refreshDatabaseList();
    }
}

void MainWindow::mergeDatabaseInto(const Text& toDb) {
    const Text db = currentDatabase();
    if (reportEdit(changeLibrary([&] { return editor_.mergeDatabase(db, toDb); }),
                   NameKind::Database)) {
        showPlace(toDb, {}, -1, {});
    }
}

void MainWindow::undoLibraryChange() {
    LibraryPlace undone;
    UndoOutcome outcome = UndoOutcome::Done;
    {
        // The busy cursor is scoped to the undo alone, so it is gone before any message box
        // appears.
        const BusyCursor busy;
        outcome = editor_.undo(&undone);
    }
    if (outcome != UndoOutcome::Done) {
        dialogs_.messageBox(undoMessage(outcome), MessageStyle::Ok);
        return;
    }
    // The current place is saved before the refresh, because refreshDatabaseList may move or
    // refill the selection.
    const Text db = currentDatabase();
    const Text category = currentCategory();
    const int row = browser_.categories.selected();
    const Text tag = currentTag();
    refreshDatabaseList();
    // What came back, as after the step itself; where the user was when
    // that database is gone (an undone creation).
    if (!showPlace(undone.db, undone.category, -1, undone.tag)) {
        showPlace(db, category, row, tag);
    }
}

// Forwards to browsing_, redraws what changed through showChange, and returns whether the place
// was found. undoLibraryChange uses that result to fall back to where the user was.
bool MainWindow::showPlace(const Text& db, const Text& category, int categoryRow, const Text& tag) {
    const PlaceShown place = browsing_.showPlace(db, category, categoryRow, tag);
    showChange(place.change);
    return place.found;
}

} // namespace dedidore
