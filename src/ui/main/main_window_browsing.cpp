// Databases, categories and tags: the chain refreshDatabaseList ->
// loadCategories -> loadTags -> listImagesForTag, and the tag's remark.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "store/list_order.h"
#include "store/tag_database.h"
#include "text/file_search.h"
#include "ui/main/main_window.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

void MainWindow::refreshDatabaseList() {
    TextArray names;
    FileSearch search;
    for (Text name = findFile(joinTexts(runDirectory_, kPathSeparator, "*.ini"),
                              SearchFilter::Files, search);
         !name.empty(); name = findFile({}, SearchFilter::Files, search)) {
        names.push_back(std::move(name));
    }
    closeSearch(search);
    browser_.databases.setEntries(std::move(names));
    browser_.databases.select(0);
    showDatabases();
    loadCategories();
}

void MainWindow::loadCategories() {
    const TagDatabase database(runDirectory_, currentDatabase());
    browser_.categories.setEntries(database.readCategories());
    browser_.categories.select(browser_.categories.selected() + 1);
    showLevel(categoryList_, browser_.categories);
    loadTags();
}

void MainWindow::loadTags() {
    const TagDatabase database(runDirectory_, currentDatabase());
    TextArray tags = database.readTags(currentCategory());
    // The list is kept sorted; sorting once per load is what keeps a large
    // category quick to show.
    sortForList(tags);
    browser_.tags.setEntries(std::move(tags));
    browser_.tags.select(browser_.tags.selected() + 1);
    showLevel(tagList_, browser_.tags);
    setSelectedTag(currentTag());
    // The box shows the remark of the tag now selected, so an edit can never
    // store another tag's remark under it. Only shown: nothing is written.
    showRemark(database.readRemark(currentTag()));
    listImagesForTag();
}

void MainWindow::tagPicked() {
    setSelectedTag(currentTag());
    const TagDatabase database(runDirectory_, currentDatabase());
    setRemarkText(database.readRemark(currentTag()));
    listImagesForTag();
}

void MainWindow::remarkChanged() {
    const Text remark = remarkText_.current(remarkBox_->text());
    if (remark.empty()) {
        return;
    }
    // Through the library's writer, so that 撤销 of an earlier edit neither
    // refuses because of this remark nor loses it.
    editor_.writeRemark(currentDatabase(), currentTag(), remark);
}

void MainWindow::deleteTag() {
    if (dialogs_.messageBox(fromQt(QStringLiteral("你确定要删除此tag吗？")),
                            MessageStyle::OkCancel) != kAnswerOk) {
        return;
    }
    // Through the editor, so 撤销 can bring the tag back. A failed write is
    // not reported: the refresh shows what the file holds.
    const Text db = currentDatabase();
    const Text category = currentCategory();
    const Text item = selectedTag();
    changeLibrary([&] { return editor_.removeTag(db, category, item); });
    loadTags();
}

} // namespace dedidore
