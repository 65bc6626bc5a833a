// The search panel's side of MainWindow: Ctrl+F opens it, every keystroke
// searches the tag catalog, Enter composes the result and Ctrl+Enter goes to
// it. A tag of the databases shows as each item that holds it; a tag only a
// dictionary has shows once, marked 词典, and has no place to go to.
#include <functional>
#include <optional>

#include "search/tag_catalog.h"
#include "store/danbooru_name.h"
#include "ui/main/history_panel.h"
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
    historyPanel_->closePanel();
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
    if (!catalog_) {
        searchPanel_->showWaiting();
        return;
    }
    const QString query = searchPanel_->query();
    // The same query again (the refreshed catalog landing, a second Ctrl+F)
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
    const std::size_t shown = searchPages_ * kResultsPage;
    const TagCatalog::Results found = catalog_->search(fromQt(query), shown);
    searchHits_.clear();
    searchQuery_ = query;
    std::vector<SearchRow> rows;
    int selected = 0;
    const auto add = [&](SearchHit hit, SearchRow shownRow) {
        if (chosen && hit.databaseName == chosen->databaseName &&
            hit.categoryName == chosen->categoryName && hit.item == chosen->item) {
            selected = static_cast<int>(rows.size());
            chosen.reset();
        }
        searchHits_.push_back(std::move(hit));
        rows.push_back(std::move(shownRow));
    };
    for (const TagCatalog::Match& match : found.best) {
        const CatalogEntry entry = catalog_->entry(match.entry);
        for (const CatalogHolder& holder : entry.holders) {
            SearchHit hit;
            hit.database = holder.database;
            hit.category = catalog_->category(holder);
            hit.position = catalog_->positionInCategory(holder);
            hit.item = Text(catalog_->item(holder));
            hit.databaseName = catalog_->databases().databaseName(holder.database);
            hit.categoryName = catalog_->databases().categories(holder.database)[hit.category];
            hit.place = match.place;
            hit.byRemark = match.byRemark;
            add(hit,
                {.item = hit.item, .database = hit.databaseName, .category = hit.categoryName});
        }
        if (entry.holders.empty()) {
            // No database: the hit is the dictionary's name alone.
            SearchHit hit;
            hit.item = Text(entry.english);
            hit.place = match.place;
            hit.byRemark = match.byRemark;
            add(hit, {.item = hit.item,
                      .fromDictionary = true,
                      .chinese = Text(entry.chinese),
                      .postCount = entry.postCount,
                      .hint = Text(entry.hint)});
        }
        if (rows.size() >= shown) {
            break;
        }
    }
    searchPanel_->showResults(rows, found.totalRows, selected);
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
    // Exactly what a double-click on the tag in the tag list does; a
    // dictionary's name as prompt text.
    const SearchHit& hit = searchHits_[static_cast<std::size_t>(row)];
    tagSetEditor_->compose(hit.databaseName.empty() ? promptTextOfDanbooruName(hit.item)
                                                    : hit.item);
}

void MainWindow::goToSearchResult(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= searchHits_.size()) {
        return;
    }
    const SearchHit hit = searchHits_[static_cast<std::size_t>(row)];
    if (hit.databaseName.empty()) {
        return; // only a dictionary has it
    }
    searchPanel_->closePanel();
    showPlace(hit.databaseName, hit.categoryName, static_cast<int>(hit.category), hit.item);
}

} // namespace dedidore
