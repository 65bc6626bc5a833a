// The picture area of MainWindow: the image list, the picture, the prompt box
// and their buttons.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "store/settings_file.h"
#include "ui/main/main_window.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/clipboard.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/preferences.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

void MainWindow::listImagesForTag() {
    showChange(browsing_.listImagesForTag());
}

void MainWindow::listImagesForTagSet() {
    showChange(browsing_.listImagesForTagSet(tagSet()));
}

// The parameters are read from the bytes the picture box now holds, so setPicture has to come
// first. The prompt box gets the prompt from the file name.
void MainWindow::showSelectedImage() {
    const SelectedImage shown = browsing_.selectedImage();
    picture_->setPicture(readFile(shown.path));
    readShownParameters();
    setPrompt(shown.prompt);
}

void MainWindow::nextImage() {
    showChange(browsing_.nextImage());
}

void MainWindow::previousImage() {
    showChange(browsing_.previousImage());
}

void MainWindow::copyPrompt() {
    setClipboardText(prompt());
    showCopied(copyPromptButton_);
}

void MainWindow::replaceTagSet() {
    if (dialogs_.messageBox(fromQt(QStringLiteral("是否替换原有tag集？")),
                            MessageStyle::OkCancel) == kAnswerOk) {
        recordInHistory(tagSet());
        setTagSet(prompt());
    }
}

void MainWindow::appendPrompt() {
    // Joins the tag set and the prompt box text with a comma.
    setTagSet(joinTexts(tagSet(), ",", prompt()));
}

void MainWindow::setJpegAndWebpListed(bool listed) {
    // The choice is saved before the listing changes.
    writeJpegAndWebpListed(listed);
    showChange(
        browsing_.setListedPictures(listed ? ListedPictures::PngJpegWebp : ListedPictures::Png));
}

void MainWindow::changeSecondFolder() {
    // The chooser's prompt is the common dialog's text setting, left empty.
    setSecondFolder(dialogs_.chooseFolder({}));
    SettingsFile(runDirectory_).writeSecondFolder(secondFolder());
    // Indexing runs again, so the newly chosen folder is indexed.
    startPictureIndexing();
}

} // namespace dedidore
