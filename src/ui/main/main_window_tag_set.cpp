// The tag set's side of MainWindow: a double-click on a tag composes it, the
// buttons below the box copy and clear, and releasing the mouse over the box
// lists the reference images for it. The editing itself is TagSetEditor's.
#include <QPushButton>

#include "ui/main/main_window.h"
#include "ui/main/tag_set_editor.h"
#include "ui/widgets/clipboard.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

void MainWindow::connectTagSetEditor() {
    connect(tagSetEditor_, &TagSetEditor::clicked, this, [this] { listImagesForTagSet(); });
    connect(tagSetEditor_, &TagSetEditor::addUnknownTagsRequested, this,
            [this] { addUnknownTags(); });
    connect(tagSetEditor_, &TagSetEditor::addToFavouritesRequested, this,
            [this] { addTagSetToFavourites(); });
    // The history keys work where the tag set is built: in the box and in
    // the tag list the double-clicks come from.
    tagSetEditor_->takeHistoryKeysFrom(tagList_);
}

void MainWindow::compose() {
    tagSetEditor_->compose(currentTag());
}

void MainWindow::copyTagSet() {
    tagSetEditor_->copy();
    showCopied(copyTagSetButton_);
    recordInHistory(tagSet());
}

void MainWindow::clearTagSet() {
    if (dialogs_.messageBox(fromQt(QStringLiteral("你确定要清空吗？")), MessageStyle::OkCancel) ==
        kAnswerOk) {
        recordInHistory(tagSet());
        tagSetEditor_->clear();
    }
}

Text MainWindow::tagSet() const {
    return tagSetEditor_->tagSet();
}

void MainWindow::setTagSet(std::string_view text) {
    tagSetEditor_->setTagSet(text);
}

} // namespace dedidore
