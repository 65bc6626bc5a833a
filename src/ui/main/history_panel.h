// The history panel over MainWindow's category and tag lists, as the search
// panel is: two tabs, 历史 (the tag sets composed, newest first) and 收藏
// (the favourites, by group), a filter box above them and the entries below,
// each with its text, when it was last used and a thumbnail of a reference
// picture that matches it. It only shows and forwards: the window asks the
// store and acts.
#pragma once

#include <QFrame>
#include <QImage>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "text/text.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;
class QTabBar;
class QToolButton;

namespace dedidore {

struct HistoryRow {
    std::int64_t id = 0;   // the store's id of the entry in its tab
    Text text{};           // the tag set (GBK), shown on one line, elided
    Text name{};           // a favourite's name; empty in the history
    Text group{};          // a favourite's group; empty: in no group
    std::int64_t when = 0; // last used (history) or added (favourite), seconds since 1970 UTC
    std::int64_t uses = 1; // how often it was recorded (history)
    bool operator==(const HistoryRow&) const = default;
};

class HistoryPanel : public QFrame {
    Q_OBJECT

public:
    enum class Tab { History = 0, Favourites = 1 };

    explicit HistoryPanel(QWidget* parent);

    // Shows the panel on tab with the filter selected, so typing replaces it.
    // The window answers the tabChanged or filterChanged that follows (or,
    // when neither comes, shows the rows itself).
    void openPanel(Tab tab);
    // Hides the panel and gives the focus back to where it was.
    void closePanel();

    Tab tab() const;
    void setTab(Tab tab);
    QString filter() const;

    // Shows the entries of a tab (those of the other tab are ignored) and
    // selects the first; total counts every entry that matches, shown or not.
    // A list whose rows begin with the rows shown is the same list grown
    // longer: the view stays where it was and the selection is kept.
    void showRows(Tab tab, const std::vector<HistoryRow>& rows, std::size_t total);
    // The thumbnail of the entry with id in the tab shown; ignored when it is
    // not shown (any more).
    void setThumbnail(std::int64_t id, const QImage& image);
    // The size thumbnails are drawn at.
    static QSize thumbnailSize();

    // The selected entry's row, -1 for none; its entry.
    int selectedRow() const;
    const std::vector<HistoryRow>& rows() const { return shown_; }
    // Selects the row (clamped to the rows shown), or the entry with id
    // when it is shown; nothing else changes.
    void selectRow(int row);
    void selectEntry(std::int64_t id);

    // A one-line note under the list (a read-only store, what an import
    // did); empty clears it.
    void showNote(const QString& note);

signals:
    // The panel was closed (Esc, a press outside, closePanel).
    void closed();
    void tabChanged();
    void filterChanged();
    // Enter, a double-click or the menu's 放入tag集.
    void putRequested(int row);
    // The menu's 复制.
    void copyRequested(int row);
    // The menu's 加入收藏… (history entries).
    void addToFavouritesRequested(int row);
    // Shift+Delete (history) or the menu's 删除 (both tabs: the window asks
    // before a favourite is deleted).
    void removeRequested(int row);
    // Ctrl+Z while the panel has the focus: the last removed history entry back.
    void restoreRequested();
    // The favourites' menu: 重命名…, 移动到分组…
    void renameRequested(int row);
    void moveRequested(int row);
    // The favourites' menu: 导出收藏…, 导入收藏…
    void exportRequested();
    void importRequested();
    // The view reached the end of the rows shown while more match: the window
    // answers with a longer list. Said once until that list arrives.
    void moreRowsWanted();
    // Rows whose thumbnails are wanted now: those that came into view.
    void thumbnailsWanted(std::vector<std::int64_t> ids);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* key);
    void moveSelection(int step);
    int rowsInAPage() const;
    void showMenu(const QPoint& pos);
    void showFileMenu(const QPoint& globalPos);
    void switchTab();
    void clearRows();
    void updateNote();
    void wantMoreRowsAtTheEnd();
    void wantVisibleThumbnails();

    QTabBar* tabs_;
    QToolButton* menuButton_;
    QLineEdit* filterBox_;
    QListView* list_;
    QStandardItemModel* model_;
    QLabel* note_;
    QString noteText_;
    QWidget* focusBefore_ = nullptr;
    Tab shownTab_ = Tab::History;
    std::vector<HistoryRow> shown_;
    std::size_t total_ = 0;
    bool filling_ = false;     // showing rows moves the view: not the user's scrolling
    bool rowsAwaited_ = false; // moreRowsWanted said, its answer not yet shown
    // The rows shown answer the filter and tab still in the boxes: a new list
    // is that list after a change (an entry removed or brought back), and
    // the selection keeps its place.
    bool sameQuery_ = false;
    std::unordered_set<std::int64_t> thumbnailsAsked_; // for the list shown
};

} // namespace dedidore
