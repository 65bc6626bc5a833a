// The index of what the reference pictures carry inside: background work
// refreshes it for the reference folder and the second folder, and hands each
// folder's embedded prompts to the window, which lists by them too. Listing
// never waits for it; a folder the current list came from is listed again
// when its prompts arrive changed, with the same picture kept selected. It
// starts after the window's first paint, at the lowest priority.
#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <functional>
#include <utility>

#include "pictures/picture_index.h"
#include "store/image_listing.h"
#include "ui/main/main_window.h"
#include "ui/widgets/background_work.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

// A cache: in the user's cache folder, never in the program folder.
Text pictureIndexPath() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        return {};
    }
    return fromQt(QDir::toNativeSeparators(cache + QStringLiteral("/dedidore/pictures.sqlite")));
}

struct FolderPrompts {
    Text folder;
    std::shared_ptr<const EmbeddedPrompts> prompts;
};

} // namespace

void MainWindow::startPictureIndexing() {
    if (pictureIndexWork_ == nullptr) {
        using Work = BackgroundWork<FolderPrompts>;
        pictureIndexWork_ = std::make_unique<Work>(
            // The folders as they are when the run begins: a change of the
            // second folder while one runs makes it run again.
            [this]() -> Work::Job {
                const Text path = pictureIndexPath();
                if (path.empty()) {
                    return {};
                }
                std::vector<Text> folders = {referenceFolder(runDirectory_)};
                if (secondFolderInUse(secondFolder())) {
                    folders.push_back(secondFolder());
                }
                return [path, folders](const std::function<bool()>& stopRequested,
                                       const Work::HandOver& handOver) {
                    const auto index = PictureIndex::open(path);
                    if (!index) {
                        return; // the program works without it, by names only
                    }
                    // Each folder's prompts as soon as it is done, so the
                    // reference folder lists by them before a large second
                    // folder is through; cut into tags here, so that a
                    // listing only looks them up.
                    for (const Text& folder : folders) {
                        index->refreshFolder(folder, stopRequested);
                        if (stopRequested()) {
                            return;
                        }
                        handOver({folder, std::make_shared<const EmbeddedPrompts>(
                                              tagsOfPrompts(index->prompts(folder)))});
                    }
                };
            },
            [this](FolderPrompts read) { picturePromptsRead(read.folder, read.prompts); });
        // A cache: nobody waits for it, and listing and display go first.
        pictureIndexWork_->setLowestPriority();
    }
    pictureIndexWork_->start();
}

bool MainWindow::pictureIndexingRuns() const {
    return pictureIndexWork_ != nullptr && pictureIndexWork_->isWorking();
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (std::exchange(indexPicturesOnFirstPaint_, false)) {
        // Once this paint is on the screen.
        QTimer::singleShot(0, this, [this] {
            startPictureIndexing();
            startIndexing();
        });
    }
}

const EmbeddedPrompts* MainWindow::embeddedPrompts(const Text& folder) const {
    const auto found = embeddedPrompts_.find(folder);
    return found == embeddedPrompts_.end() ? nullptr : found->second.get();
}

void MainWindow::picturePromptsRead(const Text& folder,
                                    const std::shared_ptr<const EmbeddedPrompts>& prompts) {
    const EmbeddedPrompts* before = embeddedPrompts(folder);
    // The same prompts list the same pictures (none are as good as no index):
    // listing a large folder again would only cost time and memory.
    const bool same = before == nullptr ? prompts->empty() : *before == *prompts;
    embeddedPrompts_[folder] = prompts;
    if (!same) {
        showChange(browsing_.picturePromptsRead(folder));
    }
}

} // namespace dedidore
