// The tag catalog's side of MainWindow: the databases and the dictionaries
// of 词典 are read and merged as background work, after the first paint,
// when a dictionary is added, changed or removed, when the window is
// activated again, when the search panel opens and after each change of the
// library. Only files that changed are read again; a run that finds nothing
// changed hands over nothing. The window keeps answering from the catalog
// it has until the new one arrives.
#include <QEvent>
#include <QFileSystemWatcher>
#include <functional>
#include <optional>

#include "search/tag_catalog.h"
#include "ui/main/main_window.h"
#include "ui/widgets/background_work.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

struct CatalogUpdate {
    std::shared_ptr<const TagIndex> index;
    std::vector<LoadedDictionary> dictionaries;
    std::shared_ptr<const TagCatalog> catalog;
};

} // namespace

void MainWindow::startIndexing() {
    if (indexWork_ == nullptr) {
        using Work = BackgroundWork<CatalogUpdate>;
        indexWork_ = std::make_unique<Work>(
            // Each run starts from what the window has then, so a run while
            // another is on reads again only what changed since.
            [this]() -> Work::Job {
                // The catalog's own databases tell what changed since it was
                // made: index_ may be fresher (the unknown-tags check reads it
                // again on the window thread).
                return [previous = index_, dictionaries = dictionaries_,
                        catalogIndex = catalog_ ? catalog_->sharedDatabases()
                                                : std::shared_ptr<const TagIndex>(),
                        hadCatalog = catalog_ != nullptr,
                        folder = runDirectory_](const std::function<bool()>& stopRequested,
                                                const Work::HandOver& handOver) {
                    std::optional<TagIndex> fresh = previous
                                                        ? previous->refreshed(stopRequested)
                                                        : TagIndex::build(folder, stopRequested);
                    if (!fresh) {
                        return;
                    }
                    const bool sameDatabases = catalogIndex && fresh->sameFilesAs(*catalogIndex);
                    const bool sameDictionaries =
                        hadCatalog && dictionariesUnchanged(folder, dictionaries);
                    if (hadCatalog && sameDatabases && sameDictionaries) {
                        return;
                    }
                    CatalogUpdate update;
                    update.index = sameDatabases
                                       ? catalogIndex
                                       : std::make_shared<const TagIndex>(std::move(*fresh));
                    if (sameDictionaries) {
                        update.dictionaries = dictionaries;
                    } else if (auto loaded =
                                   loadDictionaries(folder, dictionaries, stopRequested)) {
                        update.dictionaries = std::move(*loaded);
                    } else {
                        return;
                    }
                    auto catalog =
                        TagCatalog::build(update.index, update.dictionaries, stopRequested);
                    if (!catalog) {
                        return;
                    }
                    update.catalog = std::make_shared<const TagCatalog>(std::move(*catalog));
                    handOver(std::move(update));
                };
            },
            [this](CatalogUpdate update) {
                index_ = std::move(update.index);
                dictionaries_ = std::move(update.dictionaries);
                catalog_ = std::move(update.catalog);
                watchDictionaries();
                runSearch();
            });
    }
    indexWork_->start();
}

void MainWindow::watchDictionaries() {
    // A dictionary added, changed or removed while the window is in use is
    // read again at once: the folder tells of files coming and going, each
    // file of its changes.
    if (dictionaryWatcher_ == nullptr) {
        dictionaryWatcher_ = new QFileSystemWatcher(this);
        connect(dictionaryWatcher_, &QFileSystemWatcher::directoryChanged, this,
                [this] { startIndexing(); });
        connect(dictionaryWatcher_, &QFileSystemWatcher::fileChanged, this,
                [this] { startIndexing(); });
    }
    const Text folder = joinTexts(runDirectory_, kPathSeparator, kDictionaryFolder);
    QStringList paths{toQt(folder)};
    for (const LoadedDictionary& dictionary : dictionaries_) {
        paths.append(toQt(joinTexts(folder, kPathSeparator, dictionary.fileName)));
    }
    QStringList watched = dictionaryWatcher_->files() + dictionaryWatcher_->directories();
    watched.sort();
    paths.sort();
    if (watched != paths) {
        if (!watched.isEmpty()) {
            dictionaryWatcher_->removePaths(watched);
        }
        // A folder that is not there is not watched: it is looked for again
        // when the window is activated.
        dictionaryWatcher_->addPaths(paths);
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Not before the first run, which the first paint starts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && catalog_) {
        startIndexing();
    }
}

} // namespace dedidore
