// What runs while MainWindow is loaded, before it is shown.
#include <QLabel>

#include "store/settings_file.h"
#include "text/file_search.h"
#include "ui/main/main_window.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/preferences.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

void MainWindow::mainWindowCreated() {
    FileSearch search;
    const Text referenceFolder =
        joinTexts(runDirectory_, kPathSeparator, fromQt(QStringLiteral("参考图")));
    if (findFile(referenceFolder, SearchFilter::Folders, search).empty()) {
        // First run: make the reference folder and greet the user.
        createDirectory(referenceFolder);
        dialogs_.messageBox(fromQt(QStringLiteral("By：Raderurir\r\n    ——Rodavir")),
                            MessageStyle::Ok);
    }
    setSecondFolder(SettingsFile(runDirectory_).readSecondFolder());
    // Before the first listing, which it shapes; nothing is listed yet to redraw.
    browsing_.setListedPictures(readJpegAndWebpListed() ? ListedPictures::PngJpegWebp
                                                        : ListedPictures::Png);
    refreshDatabaseList();
    closeSearch(search);
    indexPicturesOnFirstPaint_ = true;
}

} // namespace dedidore
