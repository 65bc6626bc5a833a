// Databases, categories and tags: the chain refreshDatabaseList ->
// loadCategories -> loadTags -> listImagesForTag, and the tag's remark.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "store/tag_database.h"
#include "text/file_search.h"
#include "ui/main/list_order.h"
#include "ui/main/main_window.h"
#include "ui/runtime/dialogs.h"
#include "ui/runtime/list_box.h"
#include "ui/runtime/qt_text.h"

namespace dedidore {

void MainWindow::refreshDatabaseList() {
    {
        const QSignalBlocker blocker(databaseList_);
        databaseList_->clear();
        FileSearch search;
        for (foundName_ = findFile(joinTexts(runDirectory_, kPathSeparator, "*.ini"),
                                   SearchFilter::Files, search);
             !foundName_.empty(); foundName_ = findFile({}, SearchFilter::Files, search)) {
            // The entry keeps the name's bytes: they are the file's key.
            databaseList_->addItem(toQt(foundName_), QByteArray::fromStdString(foundName_));
        }
        databaseList_->setCurrentIndex(databaseList_->count() == 0 ? -1 : 0);
    }
    loadCategories();
}

void MainWindow::loadCategories() {
    const TagDatabase database(runDirectory_, currentDatabase());
    categoryList_->setEntries(database.readCategories());
    categoryList_->selectRow(categoryList_->currentRow() + 1);
    loadTags();
}

void MainWindow::loadTags() {
    const TagDatabase database(runDirectory_, currentDatabase());
    TextArray tags = database.readTags(currentCategory());
    // The list is kept sorted; sorting once per load is what keeps a large
    // category quick to show.
    sortForList(tags);
    tagList_->setEntries(std::move(tags));
    tagList_->selectRow(tagList_->currentRow() + 1);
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
