// The index of what the reference pictures carry inside: a worker thread
// refreshes it for the reference folder and the second folder, and hands each
// folder's embedded prompts to the window, which lists by them too. Listing
// never waits for it; a folder the current list came from is listed again
// when its prompts arrive, with the same picture kept selected.
#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include "pictures/picture_index.h"
#include "store/image_listing.h"
#include "ui/main/main_window.h"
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

} // namespace

void MainWindow::startPictureIndexing() {
    if (pictureIndexer_ != nullptr) {
        pictureIndexAgain_ = true; // the folders changed while it ran
        return;
    }
    const Text path = pictureIndexPath();
    if (path.empty()) {
        return;
    }
    std::vector<Text> folders = {referenceFolder(runDirectory_)};
    if (secondFolderInUse(secondFolder())) {
        folders.push_back(secondFolder());
    }
    pictureIndexStop_ = std::make_shared<std::atomic<bool>>(false);
    pictureIndexer_ = QThread::create([this, path, folders, stop = pictureIndexStop_] {
        const auto index = PictureIndex::open(path);
        if (!index) {
            return; // the program works without it, by names only
        }
        for (const Text& folder : folders) {
            if (*stop) {
                return;
            }
            index->refreshFolder(folder, stop.get());
            auto prompts = std::make_shared<const EmbeddedPrompts>(index->prompts(folder));
            // Delivered on the window's thread; dropped if the window is gone.
            QMetaObject::invokeMethod(
                this, [this, folder, prompts] { picturePromptsRead(folder, prompts); },
                Qt::QueuedConnection);
        }
    });
    pictureIndexer_->setParent(this);
    connect(pictureIndexer_, &QThread::finished, this, [this] {
        pictureIndexer_->deleteLater();
        pictureIndexer_ = nullptr;
        if (pictureIndexAgain_) {
            pictureIndexAgain_ = false;
            startPictureIndexing();
        }
    });
    pictureIndexer_->start(QThread::LowPriority);
}

void MainWindow::stopPictureIndexing() {
    if (pictureIndexer_ != nullptr) {
        *pictureIndexStop_ = true;
        pictureIndexer_->wait();
    }
}

const EmbeddedPrompts* MainWindow::embeddedPrompts(const Text& folder) const {
    const auto found = embeddedPrompts_.find(folder);
    return found == embeddedPrompts_.end() ? nullptr : found->second.get();
}

void MainWindow::picturePromptsRead(const Text& folder,
                                    const std::shared_ptr<const EmbeddedPrompts>& prompts) {
    embeddedPrompts_[folder] = prompts;
    showChange(browsing_.picturePromptsRead(folder));
}

} // namespace dedidore
