#include "ui/entry/new_database_window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "store/tag_database.h"
#include "text/file_search.h"
#include "text/files.h"
#include "ui/runtime/dialogs.h"
#include "ui/runtime/qt_text.h"
#include "ui/runtime/screen.h"

namespace dedidore {

bool isAcceptableDatabaseName(std::string_view name) {
    if (name == "." || name == "..") {
        return false;
    }
    // Walk by characters: the second byte of a GBK character may equal "\" or
    // "|" and is part of a Chinese character, not a separator.
    std::size_t pos = 0;
    while (pos < name.size()) {
        const std::size_t step = characterLength(name, pos);
        if (step == 1) {
            const auto byte = static_cast<unsigned char>(name[pos]);
            if (byte < 0x20 ||
                std::string_view("\\/<>:\"|?*").find(name[pos]) != std::string_view::npos) {
                return false;
            }
        }
        pos += step;
    }
    return true;
}

NewDatabaseWindow::NewDatabaseWindow(Text runDirectory, Dialogs& dialogs,
                                     std::function<void()> refreshDatabaseList, QWidget* parent)
    : QDialog(parent), runDirectory_(std::move(runDirectory)), dialogs_(dialogs),
      refreshDatabaseList_(std::move(refreshDatabaseList)) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The caption bar shows no text. An empty title would not do: Qt then
    // tells the window system the program's name instead. A space is a title
    // to Qt and shows as nothing in caption bars and task bars.
    setWindowTitle(QStringLiteral(" "));
    setFixedSize(kClientWidth, kClientHeight);
    centreOnPrimaryScreen(*this, {kOuterWidth, kOuterHeight});

    nameBox_ = new QLineEdit(this);
    nameBox_->setObjectName(QStringLiteral("编辑框1"));
    nameBox_->setGeometry(8, 8, 272, 32);
    nameBox_->installEventFilter(this);

    okButton_ = new QPushButton(QStringLiteral("确定"), this);
    okButton_->setObjectName(QStringLiteral("按钮1"));
    okButton_->setGeometry(280, 8, 80, 32);
    // Not a default button: Enter creates only through the name box's key
    // handling, and must not create a second time through the dialog's.
    okButton_->setAutoDefault(false);
    okButton_->setDefault(false);

    connect(okButton_, &QPushButton::clicked, this, &NewDatabaseWindow::create);
}

void NewDatabaseWindow::create() {
    const Text name = fromQt(nameBox_->text());
    if (name.empty()) {
        dialogs_.messageBox(fromQt(QStringLiteral("请输入数据库名称！")), MessageStyle::Ok);
        return;
    }
    // The name becomes a path: it must not lead out of the program folder, nor
    // be a pattern that the existence test below would match against others.
    if (!isAcceptableDatabaseName(name)) {
        dialogs_.messageBox(
            fromQt(QStringLiteral("数据库名称不能是“.”或“..”，也不能包含以下字符：\\ / : * ? \" "
                                  "< > | 及控制字符！")),
            MessageStyle::Ok);
        return;
    }
    const Text path = joinTexts(runDirectory_, kPathSeparator, name, ".ini");
    {
        FileSearch search;
        const bool exists = !findFile(path, SearchFilter::Files, search).empty();
        closeSearch(search);
        if (exists) {
            dialogs_.messageBox(fromQt(QStringLiteral("已存在相同数据库！")), MessageStyle::Ok);
            return;
        }
    }
    // A file that cannot be created is not reported: the refreshed list shows
    // what the folder holds.
    createDatabase(runDirectory_, name);
    if (refreshDatabaseList_) {
        refreshDatabaseList_();
    }
    accept();
}

bool NewDatabaseWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == nameBox_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Taken here so the dialog's own Enter handling never sees it.
            create();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dedidore
