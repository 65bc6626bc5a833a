// The picture area of MainWindow: the image list, the picture, the prompt box
// and their buttons.
#include <QLabel>
#include <QPlainTextEdit>

#include "store/english_part.h"
#include "store/settings_file.h"
#include "ui/main/image_listing.h"
#include "ui/main/main_window.h"
#include "ui/runtime/clipboard.h"
#include "ui/runtime/dialogs.h"
#include "ui/runtime/list_box.h"
#include "ui/runtime/picture_box.h"
#include "ui/runtime/qt_text.h"

namespace dedidore {

void MainWindow::listImagesForTag() {
    listImages(englishPart(selectedTag()));
}

void MainWindow::listImagesForTagSet() {
    listImages(tagSet());
}

void MainWindow::listImages(std::string_view key) {
    const TextArray names = listReferenceImages(runDirectory_, secondFolder(), key, foundName_);
    // One batch: a list of many thousand names stays quick to fill.
    imageList_->setEntries(names);
    imageList_->selectRow(0);
    showSelectedImage();
}

void MainWindow::showSelectedImage() {
    const Text name = imageList_->entryText(imageList_->currentRow());
    picture_->setPicture(readFile(imagePath(runDirectory_, secondFolder(), name)));
    setPrompt(shownPrompt(name));
}

void MainWindow::nextImage() {
    const int row = imageList_->currentRow();
    if (row < imageList_->count() - 1) {
        imageList_->selectRow(row + 1);
        showSelectedImage();
    }
}

void MainWindow::previousImage() {
    const int row = imageList_->currentRow();
    if (row > 0) {
        imageList_->selectRow(row - 1);
        showSelectedImage();
    }
}

void MainWindow::copyPrompt() {
    setClipboardText(prompt());
}

void MainWindow::replaceTagSet() {
    if (dialogs_.messageBox(fromQt(QStringLiteral("是否替换原有tag集？")),
                            MessageStyle::OkCancel) == kAnswerOk) {
        setTagSet(prompt());
    }
}

void MainWindow::appendPrompt() {
    setTagSet(joinTexts(tagSet(), ",", prompt()));
}

void MainWindow::changeSecondFolder() {
    // The chooser's prompt is the common dialog's text setting, left empty.
    setSecondFolder(dialogs_.chooseFolder({}));
    SettingsFile(runDirectory_).writeSecondFolder(secondFolder());
}

} // namespace dedidore
