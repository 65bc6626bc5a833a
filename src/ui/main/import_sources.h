// What an import takes besides the file's bytes: the Chinese names of the
// loaded dictionaries, asked from the reading's thread, and the files a drop
// brings, for the window and for its edit boxes.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "search/tag_dictionaries.h"
#include "text/text.h"

class QMimeData;

namespace dedidore {

// Whether 导入… offers the file and a drop takes it, by its extension
// (*.csv *.tsv *.txt *.json *.yaml *.yml).
bool isImportable(const QString& path);

// The local files of a drop that can be imported; a picture or a folder
// among them is left out, and text is no file at all.
QStringList importableFiles(const QMimeData* mime);

// The Chinese names the dictionaries give, by name as their files write it
// ("long_hair"; the same name with blanks, or with underscores, found too),
// for the reading's thread: the dictionaries are shared and never changed,
// and the table is made there, at the first name asked, the dictionaries not
// loaded yet read then.
class DictionaryNames {
public:
    DictionaryNames(Text runDirectory, std::vector<LoadedDictionary> loaded);

    Text chineseOf(std::string_view name, const std::function<bool()>& stopRequested);

private:
    void make(const std::function<bool()>& stopRequested);

    Text runDirectory_;
    std::vector<LoadedDictionary> loaded_;
    bool made_ = false;
    std::unordered_map<std::string_view, std::string_view> names_; // into loaded_
};

// Hands the file drops the window imports over to it instead of letting an
// edit box insert their paths; every other drop goes on as before. One
// filter on every edit box of the window, the panels' and the tag set's
// included, keeps that one rule in one place.
class FileDropRedirect : public QObject {
public:
    FileDropRedirect(QObject* parent, std::function<void(const QStringList&)> drop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QStringList&)> drop_;
};

} // namespace dedidore
