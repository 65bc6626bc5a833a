/*
 * Picks the files of a drop that can be imported and keeps such drops away from the widget that
 * receives them. importableFiles filters the drop's URLs through isImportable and
 * QFileInfo::isFile. FileDropRedirect, installed as an event filter, accepts drag and drop events
 * only when that list is not empty, and passes the files to drop_.
 */
#include "ui/main/import_sources.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace dedidore {

bool isImportable(const QString& path) {
    static const QStringList kSuffixes = {QStringLiteral("csv"),  QStringLiteral("tsv"),
                                          QStringLiteral("txt"),  QStringLiteral("json"),
                                          QStringLiteral("yaml"), QStringLiteral("yml")};
    // The suffix is the part after the last dot, compared in lower case. "a.CSV" matches; a name
    // without a dot yields an empty suffix and fails.
    return kSuffixes.contains(QFileInfo(path).suffix().toLower());
}

QStringList importableFiles(const QMimeData* mime) {
    QStringList files;
    if (mime == nullptr || !mime->hasUrls()) {
        return files;
    }
    for (const QUrl& url : mime->urls()) {
        const QString path = url.toLocalFile();
        // toLocalFile is empty for non-file URLs, and isFile drops folders and missing paths.
        if (!path.isEmpty() && isImportable(path) && QFileInfo(path).isFile()) {
            files.push_back(path);
        }
    }
    return files;
}

FileDropRedirect::FileDropRedirect(QObject* parent, std::function<void(const QStringList&)> drop)
    : QObject(parent), drop_(std::move(drop)) {}

bool FileDropRedirect::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (importableFiles(drag->mimeData()).isEmpty()) {
            break;
        }
        drag->acceptProposedAction();
        // Returning true keeps the event from the watched widget, so an edit box never inserts the
        // paths.
        return true;
    }
    case QEvent::Drop: {
        auto* dropped = static_cast<QDropEvent*>(event);
        const QStringList files = importableFiles(dropped->mimeData());
        if (files.isEmpty()) {
            break;
        }
        dropped->acceptProposedAction();
        drop_(files);
        return true;
    }
    default:
        break;
    }
    // Any other event, and any drop without importable files, goes on to the base filter.
    return QObject::eventFilter(watched, event);
}

} // namespace dedidore
