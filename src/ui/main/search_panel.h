// The search panel over MainWindow's category and tag lists: a query box,
// the best results below it (the tag item, and dimmer where it lives) and a
// count. It only shows and forwards: the window searches and acts.
#pragma once

#include <QFrame>
#include <vector>

#include "text/text.h"

class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;

namespace dedidore {

struct SearchRow {
    Text item;     // the tag item as stored
    Text database; // its database's list name
    Text category; // its category's name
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
    // Replaces the results and selects the one at row (the best is 0).
    void showResults(const std::vector<SearchRow>& rows, std::size_t matches, int selected = 0);
    // Said while the index is being built and nothing can be shown yet.
    void showWaiting();
    // The selected result's row, -1 for none.
    int selectedRow() const;

signals:
    void queryChanged();
    void composeRequested(int row);
    void goToRequested(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* key);
    void moveSelection(int step);

    QLineEdit* queryBox_;
    QListView* results_;
    QStandardItemModel* model_;
    QLabel* count_;
    QWidget* focusBefore_ = nullptr;
};

} // namespace dedidore
