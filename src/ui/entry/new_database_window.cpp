#include "ui/entry/new_database_window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "store/library_edits.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/screen.h"

namespace dedidore {

NewDatabaseWindow::NewDatabaseWindow(Text runDirectory, Dialogs& dialogs,
                                     std::function<void()> refreshDatabaseList, QWidget* parent)
    : NewDatabaseWindow(*new LibraryEditor(runDirectory), dialogs, std::move(refreshDatabaseList),
                        parent) {
    ownEditor_.reset(&editor_);
}

NewDatabaseWindow::~NewDatabaseWindow() = default;

NewDatabaseWindow::NewDatabaseWindow(LibraryEditor& editor, Dialogs& dialogs,
                                     std::function<void()> refreshDatabaseList, QWidget* parent)
    : QDialog(parent), editor_(editor), dialogs_(dialogs),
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

    // Not a default button: Enter creates only through the name box's key
    // handling, and must not create a second time through the dialog's.
    okButton_ = makeButton(this, "按钮1", QStringLiteral("确定"), {280, 8, 80, 32});
    okButton_->setDefault(false);

    connect(okButton_, &QPushButton::clicked, this, &NewDatabaseWindow::create);
}

void NewDatabaseWindow::create() {
    // The name is used as typed; ".ini" is added to it.
    switch (editor_.createDatabase(fromQt(nameBox_->text()))) {
    case EditOutcome::NameEmpty:
        dialogs_.messageBox(fromQt(QStringLiteral("请输入数据库名称！")), MessageStyle::Ok);
        return;
    case EditOutcome::BadDatabaseName:
        // The name becomes a path: it must not lead out of the program folder,
        // nor be a pattern that the existence test would match against others.
        dialogs_.messageBox(
            fromQt(QStringLiteral("数据库名称不能是“.”或“..”，也不能包含以下字符：\\ / : * ? \" "
                                  "< > | 及控制字符！")),
            MessageStyle::Ok);
        return;
    case EditOutcome::NameTaken:
        dialogs_.messageBox(fromQt(QStringLiteral("已存在相同数据库！")), MessageStyle::Ok);
        return;
    default:
        // A file that cannot be created is not reported: the refreshed list
        // shows what the folder holds.
        break;
    }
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
