// Databases, categories and tags: the chain refreshDatabaseList ->
// loadCategories -> loadTags -> listImagesForTag, and the tag's remark.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "store/tag_database.h"
#include "text/file_search.h"
#include "ui/main/list_order.h"
#include "ui/main/main_window.h"
#include "ui/runtime/dialogs.h"
#include "ui/runtime/qt_text.h"

namespace dedidore {

namespace {

QStringList toQtList(const TextArray& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const Text& text : texts) {
        list.append(toQt(text));
    }
    return list;
}

// Lists are filled and selected from procedures with their signals blocked:
// only the user's picks run pick handling.
void refill(QListWidget* list, const QStringList& entries) {
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItems(entries);
}

// A selection beyond the last entry selects the last; an empty list keeps none.
void selectSilently(QListWidget* list, int row) {
    const QSignalBlocker blocker(list);
    const int clamped = std::min(row, list->count() - 1);
    list->setCurrentRow(clamped);
}

} // namespace

void MainWindow::refreshDatabaseList() {
    {
        const QSignalBlocker blocker(databaseList_);
        databaseList_->clear();
        FileSearch search;
        QStringList names;
        for (foundName_ = findFile(joinTexts(runDirectory_, kPathSeparator, "*.ini"),
                                   SearchFilter::Files, search);
             !foundName_.empty(); foundName_ = findFile({}, SearchFilter::Files, search)) {
            names.append(toQt(foundName_));
        }
        databaseList_->addItems(names);
        databaseList_->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
    loadCategories();
}

void MainWindow::loadCategories() {
    const TagDatabase database(runDirectory_, currentDatabase());
    refill(categoryList_, toQtList(database.readCategories()));
    selectSilently(categoryList_, categoryList_->currentRow() + 1);
    loadTags();
}

void MainWindow::loadTags() {
    const TagDatabase database(runDirectory_, currentDatabase());
    TextArray tags = database.readTags(currentCategory());
    // The list is kept sorted; sorting once per load is what keeps a large
    // category quick to show.
    sortForList(tags);
    refill(tagList_, toQtList(tags));
    selectSilently(tagList_, tagList_->currentRow() + 1);
    setSelectedTag(currentTag());
    listImagesForTag();
}

void MainWindow::tagPicked() {
    setSelectedTag(currentTag());
    const TagDatabase database(runDirectory_, currentDatabase());
    setRemarkText(database.readRemark(currentTag()));
    listImagesForTag();
}

void MainWindow::remarkChanged() {
    const Text remark = fromQt(remarkBox_->text());
    if (remark.empty()) {
        return;
    }
    const TagDatabase database(runDirectory_, currentDatabase());
    database.writeRemark(currentTag(), remark);
}

void MainWindow::deleteTag() {
    if (dialogs_.messageBox(fromQt(QStringLiteral("你确定要删除此tag吗？")),
                            MessageStyle::OkCancel) != kAnswerOk) {
        return;
    }
    const TagDatabase database(runDirectory_, currentDatabase());
    database.removeTag(currentCategory(), selectedTag());
    loadTags();
}

} // namespace dedidore
