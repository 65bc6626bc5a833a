#include "ui/main/import_sources.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "search/tag_dictionary.h"

namespace dedidore {

bool isImportable(const QString& path) {
    static const QStringList kSuffixes = {QStringLiteral("csv"),  QStringLiteral("tsv"),
                                          QStringLiteral("txt"),  QStringLiteral("json"),
                                          QStringLiteral("yaml"), QStringLiteral("yml")};
    return kSuffixes.contains(QFileInfo(path).suffix().toLower());
}

QStringList importableFiles(const QMimeData* mime) {
    QStringList files;
    if (mime == nullptr || !mime->hasUrls()) {
        return files;
    }
    for (const QUrl& url : mime->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && isImportable(path) && QFileInfo(path).isFile()) {
            files.push_back(path);
        }
    }
    return files;
}

namespace {

Text swapped(std::string_view name, char from, char to) {
    Text text(name);
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

} // namespace

DictionaryNames::DictionaryNames(Text runDirectory, std::vector<LoadedDictionary> loaded)
    : runDirectory_(std::move(runDirectory)), loaded_(std::move(loaded)) {}

Text DictionaryNames::chineseOf(std::string_view name, const std::function<bool()>& stopRequested) {
    if (!made_) {
        make(stopRequested);
    }
    for (const Text& spelling : {Text(name), swapped(name, '_', ' '), swapped(name, ' ', '_')}) {
        const auto found = names_.find(spelling);
        if (found != names_.end()) {
            return Text(found->second);
        }
    }
    return {};
}

void DictionaryNames::make(const std::function<bool()>& stopRequested) {
    made_ = true;
    // The ones loaded already are taken over; any not loaded yet are read.
    if (auto current = loadDictionaries(runDirectory_, loaded_, stopRequested)) {
        loaded_ = std::move(*current);
    }
    for (const LoadedDictionary& loaded : loaded_) {
        if (!loaded.dictionary) {
            continue;
        }
        const TagDictionary& dictionary = *loaded.dictionary;
        names_.reserve(names_.size() + dictionary.entries.size());
        for (const DictionaryEntry& entry : dictionary.entries) {
            const std::string_view chinese = dictionary.chinese(entry);
            if (!chinese.empty()) {
                names_.emplace(dictionary.name(entry), chinese); // the first list wins
            }
        }
    }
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
    return QObject::eventFilter(watched, event);
}

} // namespace dedidore
