// The search panel's side of MainWindow: Ctrl+F opens it, every keystroke
// searches the tag index, Enter composes the result and Ctrl+Enter goes to
// it. The index is built and refreshed as background work; the window keeps
// answering from the index it has until the new one arrives.
#include <functional>
#include <optional>

#include "search/tag_index.h"
#include "ui/main/main_window.h"
#include "ui/main/search_panel.h"
#include "ui/main/tag_set_editor.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

// Results are shown a page at a time: the first at each query, the next
// ones as the panel's list is scrolled to its end.
constexpr std::size_t kResultsPage = 200;

} // namespace

void MainWindow::openSearch() {
    searchPanel_->openPanel();
    // Databases changed on disk since the last opening are read again; the
    // files that did not change are not.
    startIndexing();
    runSearch();
}

void MainWindow::runSearch() {
    if (!searchPanel_->isVisible()) {
        return;
    }
    if (!index_) {
        searchPanel_->showWaiting();
        return;
    }
    const QString query = searchPanel_->query();
    // The same query again (the refreshed index landing, a second Ctrl+F)
    // keeps the result the user chose with the arrows, by its place, while
    // it is still found; a new query selects its best result.
    std::optional<SearchHit> chosen;
    const int row = searchPanel_->selectedRow();
    if (query == searchQuery_ && row >= 0 && static_cast<std::size_t>(row) < searchHits_.size()) {
        chosen = searchHits_[static_cast<std::size_t>(row)];
    }
    if (query != searchQuery_) {
        searchPages_ = 1;
    }
    SearchResults found = index_->search(fromQt(query), searchPages_ * kResultsPage);
    searchHits_ = std::move(found.hits);
    searchQuery_ = query;
    std::vector<SearchRow> rows;
    rows.reserve(searchHits_.size());
    int selected = 0;
    for (const SearchHit& hit : searchHits_) {
        if (chosen && hit.databaseName == chosen->databaseName &&
            hit.categoryName == chosen->categoryName && hit.item == chosen->item) {
            selected = static_cast<int>(rows.size());
            chosen.reset();
        }
        rows.push_back(
            {.item = hit.item, .database = hit.databaseName, .category = hit.categoryName});
    }
    searchPanel_->showResults(rows, found.total, selected);
}

void MainWindow::showMoreSearchResults() {
    // The same query with one page more: the panel appends what follows the
    // rows it shows and keeps the one chosen.
    ++searchPages_;
    runSearch();
}

void MainWindow::composeSearchResult(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= searchHits_.size()) {
        return;
    }
    // Exactly what a double-click on the tag in the tag list does.
    tagSetEditor_->compose(searchHits_[static_cast<std::size_t>(row)].item);
}

void MainWindow::goToSearchResult(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= searchHits_.size()) {
        return;
    }
    const SearchHit hit = searchHits_[static_cast<std::size_t>(row)];
    searchPanel_->closePanel();
    showPlace(hit.databaseName, hit.categoryName, static_cast<int>(hit.category), hit.item);
}

} // namespace dedidore
