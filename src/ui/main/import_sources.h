// The files a drop brings that an import takes, for the window and for its
// edit boxes.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <string_view>

class QMimeData;

namespace dedidore {

// Whether 导入… offers the file and a drop takes it, by its extension
// (*.csv *.tsv *.txt *.json *.yaml *.yml).
bool isImportable(const QString& path);

// The local files of a drop that can be imported; a picture or a folder
// among them is left out, and text is no file at all.
QStringList importableFiles(const QMimeData* mime);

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
