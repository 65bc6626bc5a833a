// Databases, categories and tags: the chain refreshDatabaseList ->
// loadCategories -> loadTags -> listImagesForTag runs in Browsing; the window
// forwards to it, redraws what it changed, and edits the tag's remark.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/main/main_window.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

void MainWindow::refreshDatabaseList() {
    showChange(browsing_.refreshDatabaseList());
}

void MainWindow::loadCategories() {
    showChange(browsing_.loadCategories());
}

void MainWindow::loadTags() {
    showChange(browsing_.loadTags());
}

void MainWindow::tagPicked() {
    showChange(browsing_.tagPicked());
}

void MainWindow::showChange(const BrowsingChange& change) {
    if (change.databases == LevelChange::Refilled) {
        showDatabases();
    } else if (change.databases == LevelChange::Moved) {
        databaseList_->setCurrentIndex(browser_.databases.selected());
    }
    const auto redraw = [this](LevelChange how, ListBox* list, const BrowserLevel& level) {
        if (how == LevelChange::Refilled) {
            showLevel(list, level);
        } else if (how == LevelChange::Moved) {
            list->selectRow(level.selected());
        }
    };
    redraw(change.categories, categoryList_, browser_.categories);
    redraw(change.tags, tagList_, browser_.tags);
    redraw(change.images, imageList_, browser_.images);
    if (change.selectedTag) {
        selectedTagLabel_->setText(toQt(browser_.selectedTag));
    }
    if (change.remark == RemarkChange::Shown) {
        showRemark(change.remarkText);
    } else if (change.remark == RemarkChange::Set) {
        setRemarkText(change.remarkText);
    }
    if (change.imageShown) {
        showSelectedImage();
    }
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
