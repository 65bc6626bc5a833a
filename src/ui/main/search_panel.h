// The search panel over MainWindow's category and tag lists: a query box,
// the best results below it (the tag item, and dimmer where it lives) and a
// count. It only shows and forwards: the window searches and acts.
#pragma once

#include <QFrame>
#include <cstdint>
#include <vector>

#include "text/text.h"

class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;

namespace dedidore {

struct SearchRow {
    Text item{};     // the tag item as stored; a dictionary entry's English name
    Text database{}; // its database's list name (none for a dictionary entry)
    Text category{}; // its category's name (none for a dictionary entry)
    // An entry that only a tag dictionary holds: it lives in no database, so
    // it shows its Chinese name, post count and hint instead. (Every member
    // has its default, so a row is made naming only what it has.)
    bool fromDictionary = false;
    Text chinese{};
    std::uint32_t postCount = 0;
    Text hint{};

    bool operator==(const SearchRow&) const = default;
};

class SearchPanel : public QFrame {
    Q_OBJECT

public:
    explicit SearchPanel(QWidget* parent);

    // Shows the panel with the query selected, so typing replaces it.
    void openPanel();
    // Hides the panel and gives the focus back to where it was.
    void closePanel();

    QString query() const;
    // Shows the results and selects the one at row (the best is 0); matches
    // counts every result found, shown or not. Rows that begin with the rows
    // shown are the same list grown longer: the new ones are appended and the
    // view stays where it was scrolled to.
    void showResults(const std::vector<SearchRow>& rows, std::size_t matches, int selected = 0);
    // Said while the index is being built and nothing can be shown yet.
    void showWaiting();
    // The selected result's row, -1 for none.
    int selectedRow() const;

signals:
    void queryChanged();
    void composeRequested(int row);
    void goToRequested(int row);
    // The view reached the end of the rows shown while more were found: the
    // window answers with a longer list. Said once until that list arrives.
    void moreRowsWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* key);
    void moveSelection(int step);
    void wantMoreRowsAtTheEnd();

    QLineEdit* queryBox_;
    QListView* results_;
    QStandardItemModel* model_;
    QLabel* count_;
    QWidget* focusBefore_ = nullptr;
    std::vector<SearchRow> shown_; // the rows the view holds
    std::size_t matches_ = 0;
    bool filling_ = false;     // showing rows moves the view: not the user's scrolling
    bool rowsAwaited_ = false; // moreRowsWanted said, its answer not yet shown
};

} // namespace dedidore
