// The picture area of MainWindow: the image list, the picture, the prompt box
// and their buttons.
#include <QLabel>
#include <QPlainTextEdit>

#include "store/english_part.h"
#include "store/image_listing.h"
#include "store/settings_file.h"
#include "ui/main/main_window.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/clipboard.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

void MainWindow::listImagesForTag() {
    listImages(englishPart(selectedTag()));
}

void MainWindow::listImagesForTagSet() {
    listImages(tagSet());
}

void MainWindow::listImages(std::string_view key) {
    listingKey_ = Text(key);
    browser_.images.setEntries(listReferenceImages(runDirectory_, secondFolder(), key,
                                                   embeddedPrompts(referenceFolder(runDirectory_)),
                                                   embeddedPrompts(secondFolder())));
    browser_.images.select(0);
    // One batch: a list of many thousand names stays quick to fill.
    showLevel(imageList_, browser_.images);
    showSelectedImage();
}

void MainWindow::showSelectedImage() {
    const Text name = browser_.images.current();
    picture_->setPicture(readFile(imagePath(runDirectory_, secondFolder(), name)));
    readShownParameters();
    setPrompt(shownPrompt(name));
}

void MainWindow::nextImage() {
    const int row = browser_.images.selected();
    if (row < browser_.images.count() - 1) {
        browser_.images.select(row + 1);
        imageList_->selectRow(browser_.images.selected());
        showSelectedImage();
    }
}

void MainWindow::previousImage() {
    const int row = browser_.images.selected();
    if (row > 0) {
        browser_.images.select(row - 1);
        imageList_->selectRow(browser_.images.selected());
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
    startPictureIndexing();
}

} // namespace dedidore
